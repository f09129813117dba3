#include "platform/PointerList.h"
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
    list.RemoveAt(list.FindIndex(3));
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3}));

    list.AddTail(&values[0]);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3, 0}));
    PointerList<int>::Position position = list.GetHeadPosition();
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
    list.RemoveIf([](int* element) { return *element == 2 || *element == 3 || *element == 6; },
                  [&](int* element) { removed.push_back(*element); });
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(removed, (std::vector<int>{2, 3, 6}));
}

} // namespace
