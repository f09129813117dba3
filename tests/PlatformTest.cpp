/*
 * Pins down the small tools the game rests on: the random generator, trace lines, the pointer list
 * and the escaping of text for messages. The generator keeps its state between calls, so each test
 * that draws from it seeds it first; the others work on local data.
 */
#include "platform/PointerList.h"
#include "platform/Printable.h"
#include "platform/Random.h"
#include "platform/Trace.h"

#include <string>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RuntimeRandom, FollowsTheCRuntimeFormula)
{
    // The C runtime's first draws after srand(1) and srand(0).
    runtime_random::Seed(1);
    // The state becomes state * 214013 + 2531011, and bits 16 to 30 are the draw. From seed 1 the
    // state is 2745024, and dividing by 65536 gives 41.
    EXPECT_EQ(runtime_random::Next(), 41);
    EXPECT_EQ(runtime_random::Next(), 18467);
    EXPECT_EQ(runtime_random::Next(), 6334);
    runtime_random::Seed(0);
    EXPECT_EQ(runtime_random::Next(), 38);
    EXPECT_EQ(runtime_random::Next(), 7719);
}

TEST(RuntimeRandom, DrawsStayWithinZeroTo32767)
{
    runtime_random::Seed(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i) {
        const int draw = runtime_random::Next();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
    }
}

TEST(Trace, FormatsIntoItsSinkAndAnEmptySinkDropsTheLine)
{
    std::string written;
    const trace::Sink sink = [&written](std::string_view text) { written += text; };
    trace::Write(sink, "free enemy!");
    trace::Write(sink, "missilePos(%d,%d)\n", 3, -4);
    EXPECT_EQ(written, "free enemy!missilePos(3,-4)\n");
    // A default-made std::function is empty and throws when called, so Write has to test the sink
    // before using it.
    trace::Write(trace::Sink(), "fire!\n");
    EXPECT_EQ(written, "free enemy!missilePos(3,-4)\n");
}

std::vector<int> Contents(const PointerList<int>& list)
{
    std::vector<int> out;
    list.ForEach([&](int* element) { out.push_back(*element); });
    return out;
}

TEST(PointerList, KeepsOrderThroughAppendFindAndRemove)
{
    // The list stores addresses, not copies, so the array has to outlive it and elements are
    // compared by address.
    int values[] = {0, 1, 2, 3, 4};
    PointerList<int> list(2);
    EXPECT_TRUE(list.IsEmpty());
    for (int& value : values)
        list.AddTail(&value);
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetAt(list.FindIndex(3)), &values[3]);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);

    list.RemoveAt(list.FindIndex(0));
    // Indexes start at 0 and count what is left: after the first removal the list is 1, 2, 3, 4,
    // so index 3 is the value 4.
    list.RemoveAt(list.FindIndex(3));
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3}));

    list.AddTail(&values[0]);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3, 0}));
    PointerList<int>::Position position = list.GetHeadPosition();
    // GetNext returns the element at the position and then moves the position on, which is why
    // GetAt gives the following one.
    EXPECT_EQ(list.GetNext(position), &values[1]);
    EXPECT_EQ(list.GetAt(position), &values[2]);
}

TEST(PointerList, RemoveIfTakesNeighboursInOnePassAndKeepsTheRestInOrder)
{
    int values[] = {0, 1, 2, 3, 4, 5, 6};
    PointerList<int> list;
    for (int& value : values)
        list.AddTail(&value);
    std::vector<int> removed;
    // The first function chooses and the second receives each element taken out. The neighbours 2
    // and 3 show that the pass keeps its place after a removal, and 6 covers the tail.
    list.RemoveIf([](int* element) { return *element == 2 || *element == 3 || *element == 6; },
                  [&](int* element) { removed.push_back(*element); });
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(removed, (std::vector<int>{2, 3, 6}));
}

// What a message may show of outside bytes: text passes, and whatever a
// terminal would act on, or would show as something it is not, is escaped.
TEST(Printable, EscapesWhatATerminalWouldActOnAndKeepsText)
{
    // The views carry a length, so a zero byte can stand inside a case. Literals are split after a
    // hex escape where the next character is itself a hex digit, which the escape would otherwise
    // swallow.
    const struct {
        std::string_view bytes;
        std::string_view shown;
    } cases[] = {
        {"game.zrec", "game.zrec"},
        {"it's a name with spaces", "it's a name with spaces"},
        {"\xe9\x81\x8a\xe6\x88\xb2.zel", "\xe9\x81\x8a\xe6\x88\xb2.zel"}, // 遊戲.zel
        {"\x1b]0;OWNED\x07\x1b[2J", "\\x1b]0;OWNED\\x07\\x1b[2J"},
        {"a\nfake line\r\tand\x7f", "a\\x0afake line\\x0d\\x09and\\x7f"},
        {std::string_view("nul\0here", 8), "nul\\x00here"},
        {"back\\slash", "back\\x5cslash"},
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},           // U+009B, a CSI to some terminals
        {"\x9b" "2J", "\\x9b2J"},                       // the same byte alone, not UTF-8
        {"\xe2\x80\xae" "cod.exe", "\\xe2\\x80\\xaecod.exe"}, // right-to-left override
        {"\xe2\x80\xa8", "\\xe2\\x80\\xa8"},             // line separator
        {"\xc0\xaf", "\\xc0\\xaf"},                     // an overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},             // a surrogate
        {"cut \xe9\x81", "cut \\xe9\\x81"},               // a sequence cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(Printable(c.bytes), c.shown) << c.shown;
}

} // namespace
