/*
 * Turns script text into a list of typed commands, line by line. Each line loses its comment, is
 * split into words and goes to ParseCommand, which hands back either a command or a message. The
 * first message ends the reading and is stored with its line number, beside the commands gathered
 * so far. The words are views into a line buffer that the next read overwrites, so whatever
 * outlives the line is copied out as a number or a string.
 */
#include "Script.h"

#include <charconv>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

namespace script {
namespace {

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        // A carriage return counts as a blank, so lines ending in CR LF parse like the others.
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
            ++at;
        // After trailing blanks `at` equals `start`, and no empty word may be added.
        if (at > start)
            words.push_back(line.substr(start, at - start));
    }
    return words;
}

template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view word, int base = 10)
{
    Integer value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // from_chars stops at the first character it cannot use, so the end is checked too: 12x would
    // otherwise pass as 12. A value too large for Integer comes back as an error.
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ParseFlags(std::string_view word)
{
    // 0x1F goes on as 1F in base 16 and gives 31. A bare 0x falls through to decimal, which stops
    // at the x and is refused.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        return ParseInteger<std::uint32_t>(word.substr(2), 16);
    return ParseInteger<std::uint32_t>(word);
}

std::string Quoted(std::string_view word)
{
    std::string quoted;
    quoted.reserve(word.size() + 2);
    quoted += '\'';
    quoted += word;
    quoted += '\'';
    return quoted;
}

// Either the command of a line or the reason it is malformed.
std::variant<Command, std::string> ParseCommand(const std::vector<std::string_view>& words)
{
    // Needs at least one word; Parse skips lines that have none.
    const std::string_view name = words[0];
    const std::size_t arguments = words.size() - 1;
    auto wrongCount = [&](const char* usage) { return std::string("expected '") + usage + "'"; };

    if (name == "clock") {
        if (arguments != 1)
            return wrongCount("clock T");
        const auto seconds = ParseInteger<std::int64_t>(words[1]);
        if (!seconds || *seconds < 0)
            return "clock " + Quoted(words[1]) + " is not a whole number of seconds from 0 to " +
                   std::to_string(std::numeric_limits<std::int64_t>::max());
        return SetClock{*seconds};
    }
    if (name == "move" || name == "press") {
        const bool press = name == "press";
        if (arguments != (press ? 3u : 2u))
            return wrongCount(press ? "press X Y F" : "move X Y");
        const auto x = ParseInteger<std::int32_t>(words[1]);
        const auto y = ParseInteger<std::int32_t>(words[2]);
        if (!x || !y) {
            // When both coordinates are bad, the message names X.
            const std::string_view bad = x ? words[2] : words[1];
            return "coordinate " + Quoted(bad) + " is not an integer from -2147483648 to 2147483647";
        }
        std::uint32_t flags = 0;
        if (press) {
            const auto parsed = ParseFlags(words[3]);
            if (!parsed)
                return "flags " + Quoted(words[3]) + " are not a number from 0 to 4294967295 (decimal or 0x hex)";
            flags = *parsed;
        }
        return Pointer{CPoint{*x, *y}, flags};
    }
    if (name == "step") {
        if (arguments > 1)
            return wrongCount("step [N]");
        if (arguments == 0)
            return Steps{1};
        const auto count = ParseInteger<std::uint64_t>(words[1]);
        if (!count)
            return "step count " + Quoted(words[1]) + " is not a non-negative whole number";
        return Steps{*count};
    }
    return "unknown command " + Quoted(name) + " (expected clock, move, press or step)";
}

} // namespace

Parsed Parse(std::istream& input)
{
    Parsed parsed;
    std::string line;
    int number = 0;
    while (std::getline(input, line)) {
        // Counted before blank lines are skipped, so an error gives the line's place in the whole
        // script.
        ++number;
        std::string_view content = line;
        // The cut falls even inside a word: step 3#x is read as step 3.
        if (const auto comment = content.find('#'); comment != std::string_view::npos)
            content = content.substr(0, comment);
        const auto words = Words(content);
        if (words.empty())
            continue;
        auto result = ParseCommand(words);
        if (auto* message = std::get_if<std::string>(&result)) {
            parsed.error = ParseError{number, std::move(*message)};
            break;
        }
        parsed.commands.push_back(std::get<Command>(result));
    }
    return parsed;
}

Parsed Parse(const std::string& text)
{
    std::istringstream input(text);
    return Parse(input);
}

} // namespace script
