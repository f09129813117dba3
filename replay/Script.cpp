#include "Script.h"

#include "platform/Printable.h"

#include <array>
#include <charconv>
#include <system_error>

namespace script {
namespace {

constexpr std::size_t kQuotedBytes = 40;
constexpr std::size_t kDigestDigits = 16;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The words of a line. No command takes more than four, so only the first
// five are kept; the count goes on, so that a line of too many still says
// how many it has. Kept on the stack: a script has millions of lines.
struct Words {
    static constexpr std::size_t kKept = 5;
    std::array<std::string_view, kKept> word;
    std::size_t count = 0;

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::string_view operator[](std::size_t index) const { return word[index]; }
};

Words SplitWords(std::string_view line)
{
    Words words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        if (at > start) {
            if (words.count < Words::kKept)
                words.word[words.count] = line.substr(start, at - start);
            ++words.count;
        }
    }
    return words;
}

template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view word, int base = 10)
{
    Integer value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ParseFlags(std::string_view word)
{
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        return ParseInteger<std::uint32_t>(word.substr(2), 16);
    return ParseInteger<std::uint32_t>(word);
}

std::optional<std::uint64_t> ParseDigest(std::string_view word)
{
    if (word.size() != kDigestDigits)
        return std::nullopt;
    for (const char c : word)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    return ParseInteger<std::uint64_t>(word, 16);
}

std::string Expected(const char* usage)
{
    return std::string("expected '") + usage + "'";
}

// Either the command of a line or the reason it is malformed. `steps` is the
// number of steps asked for before this line.
std::variant<Command, std::string> ParseCommand(const Words& words, std::uint64_t steps)
{
    const std::string_view name = words[0];
    const std::size_t arguments = words.size() - 1;

    if (name == "clock") {
        if (arguments != 1)
            return Expected("clock T");
        const auto seconds = ParseInteger<std::int64_t>(words[1]);
        if (!seconds)
            return "clock " + Quoted(words[1]) + " is not a whole number of seconds from " +
                   std::to_string(std::numeric_limits<std::int64_t>::min()) + " to " +
                   std::to_string(std::numeric_limits<std::int64_t>::max());
        return SetClock{*seconds};
    }
    if (name == "move" || name == "press") {
        const bool press = name == "press";
        if (arguments != (press ? 3u : 2u))
            return Expected(press ? "press X Y F" : "move X Y");
        const auto x = ParseInteger<std::int32_t>(words[1]);
        const auto y = ParseInteger<std::int32_t>(words[2]);
        if (!x || !y) {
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
            return Expected("step [N]");
        if (arguments == 0)
            return Steps{1};
        const auto count = ParseInteger<std::uint64_t>(words[1]);
        if (!count)
            return "step count " + Quoted(words[1]) + " is not a non-negative whole number";
        return Steps{*count};
    }
    if (name == "paint") {
        if (arguments != 0)
            return Expected("paint");
        return Paint{};
    }
    if (name == "state") {
        if (arguments != 2)
            return Expected("state TICK DIGEST");
        const auto tick = ParseInteger<std::uint64_t>(words[1]);
        if (!tick || *tick == 0)
            return "state tick " + Quoted(words[1]) + " is not a step number from 1";
        if (*tick != steps)
            return "state tick " + std::to_string(*tick) + " does not match the " + std::to_string(steps) +
                   " steps so far";
        const auto digest = ParseDigest(words[2]);
        if (!digest)
            return "state digest " + Quoted(words[2]) + " is not 16 lowercase hex digits";
        return State{*tick, *digest};
    }
    return "unknown command " + Quoted(name) + " (expected clock, move, press, step, paint or state)";
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

} // namespace

std::string Quoted(std::string_view word)
{
    std::string quoted = "'";
    quoted += Printable(word.substr(0, kQuotedBytes));
    quoted += word.size() > kQuotedBytes ? "...'" : "'";
    return quoted;
}

Reader::Reader(std::istream& input) : m_input(input)
{
    m_buffer.resize(kMaxLineLength + 1);
    m_input.exceptions(std::ios::badbit);
}

const std::string& Reader::ReadError() const
{
    static const std::string kNone;
    return m_readError ? *m_readError : kNone;
}

std::optional<Command> Reader::Next(LineNumber lastLine)
{
    m_paused = false;
    while (!m_error && !m_readError && m_input.good()) {
        try {
            // Empty lines are counted straight from the stream's buffer, so
            // that even billions of them cost no more than reading their
            // bytes.
            std::streambuf* buffer = m_input.rdbuf();
            while (m_line < lastLine && buffer->sgetc() == '\n') {
                buffer->sbumpc();
                ++m_line;
            }
            if (m_line >= lastLine) {
                m_paused = true;
                break;
            }
            if (auto command = ReadLine())
                return command;
        } catch (const std::system_error& failure) {
            m_readError = failure.code().message();
        }
    }
    return std::nullopt;
}

// The command on the next line; nothing for a line without one and at the
// end of the script or its first malformed line.
std::optional<Command> Reader::ReadLine()
{
    // getline stops after kMaxLineLength bytes and sets failbit when the
    // line goes on, so a longer line is never held.
    m_input.getline(m_buffer.data(), std::streamsize(m_buffer.size()));
    const std::size_t read = std::size_t(m_input.gcount());
    if (read == 0 && m_input.eof())
        return std::nullopt;
    ++m_line;
    if (m_input.fail() && !m_input.eof()) {
        m_error = ParseError{m_line, "the line is longer than " + std::to_string(kMaxLineLength) + " bytes"};
        return std::nullopt;
    }
    // gcount counts the line break that getline took off, if there was one.
    std::string_view content(m_buffer.data(), m_input.eof() ? read : read - 1);
    if (const auto comment = content.find('#'); comment != std::string_view::npos)
        content = content.substr(0, comment);
    const Words words = SplitWords(content);
    if (words.empty())
        return std::nullopt;
    auto result = ParseCommand(words, m_steps);
    if (auto* message = std::get_if<std::string>(&result)) {
        m_error = ParseError{m_line, std::move(*message)};
        return std::nullopt;
    }
    const Command command = std::get<Command>(result);
    if (const auto* steps = std::get_if<Steps>(&command))
        m_steps = SaturatingAdd(m_steps, steps->count);
    return command;
}

} // namespace script
