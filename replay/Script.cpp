#include "Script.h"

#include "platform/Printable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <system_error>

namespace script {
namespace {

constexpr std::size_t kQuotedBytes = 40;
constexpr std::size_t kDigestDigits = 16;
// What one refill of the reader's buffer takes from its stream at most.
constexpr std::size_t kReadBytes = 64 * 1024;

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

// The words of a line up to its comment, if it has one.
Words SplitWords(std::string_view line)
{
    Words words;
    const char* at = line.data();
    const char* const end = at + line.size();
    while (at < end) {
        while (at < end && IsBlank(*at))
            ++at;
        const char* const start = at;
        while (at < end && !IsBlank(*at) && *at != '#')
            ++at;
        if (at > start) {
            if (words.count < Words::kKept)
                words.word[words.count] = std::string_view(start, std::size_t(at - start));
            ++words.count;
        }
        if (at < end && *at == '#')
            break;
    }
    return words;
}

// A whole word as a number, as std::from_chars reads one: a '-' only
// before a signed number, digits only, and nothing out of the type's range.
template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view word, int base = 10)
{
    Integer value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// ParseInteger's decimal form for the words of coordinates, which a
// recording holds eight of a step, read without from_chars' generality.
std::optional<std::int32_t> ParseCoordinate(std::string_view word)
{
    const bool negative = !word.empty() && word[0] == '-';
    const std::string_view digits = word.substr(negative ? 1 : 0);
    if (digits.empty())
        return std::nullopt;
    constexpr std::int64_t kLargest = std::int64_t(1) << 31;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kLargest)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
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
        const auto x = ParseCoordinate(words[1]);
        const auto y = ParseCoordinate(words[2]);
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

// The lines a recording is made of, as the recorder writes them ("move X Y",
// "step", "state TICK DIGEST" after `steps` steps), read straight; nothing
// for any other form of a line, or one in error, which the words' parse
// reads, with its messages.
std::optional<Command> ParseRecordedLine(std::string_view line, std::uint64_t steps)
{
    if (line == "step")
        return Steps{1};
    constexpr std::string_view kState = "state ";
    if (line.size() > kState.size() + 1 + kDigestDigits && line.substr(0, kState.size()) == kState &&
        line[line.size() - kDigestDigits - 1] == ' ') {
        const auto tick =
            ParseInteger<std::uint64_t>(line.substr(kState.size(), line.size() - kDigestDigits - 1 - kState.size()));
        const auto digest = ParseDigest(line.substr(line.size() - kDigestDigits));
        if (!tick || *tick == 0 || *tick != steps || !digest)
            return std::nullopt;
        return State{*tick, *digest};
    }
    constexpr std::string_view kMove = "move ";
    if (line.size() <= kMove.size() || line.substr(0, kMove.size()) != kMove)
        return std::nullopt;
    const std::string_view coordinates = line.substr(kMove.size());
    const std::size_t space = coordinates.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const auto x = ParseCoordinate(coordinates.substr(0, space));
    const auto y = ParseCoordinate(coordinates.substr(space + 1));
    if (!x || !y)
        return std::nullopt;
    return Pointer{CPoint{*x, *y}, 0};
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

Reader::Reader(std::istream& input) : m_input(*input.rdbuf())
{
    m_buffer.resize(kReadBytes + kMaxLineLength + 1);
}

const std::string& Reader::ReadError() const
{
    static const std::string kNone;
    return m_readError ? *m_readError : kNone;
}

bool Reader::Refill()
{
    const std::size_t unread = m_end - m_begin;
    std::memmove(m_buffer.data(), m_buffer.data() + m_begin, unread);
    m_begin = 0;
    m_end = unread;
    // One read of the underlying file at most: a pipe's writer is not
    // waited for beyond what it has written.
    if (m_input.sgetc() == std::streambuf::traits_type::eof()) {
        m_inputEnded = true;
        return false;
    }
    const std::streamsize room = std::streamsize(m_buffer.size() - m_end);
    const std::streamsize ready = std::clamp<std::streamsize>(m_input.in_avail(), 1, room);
    m_end += std::size_t(m_input.sgetn(m_buffer.data() + m_end, ready));
    return true;
}

std::optional<Command> Reader::Next(LineNumber lastLine)
{
    m_paused = false;
    while (!m_error && !m_readError) {
        try {
            // Empty lines are counted straight from the buffer, so that even
            // billions of them cost no more than reading their bytes.
            while (m_begin < m_end && m_line < lastLine && m_buffer[m_begin] == '\n') {
                ++m_begin;
                ++m_line;
            }
            if (m_line >= lastLine) {
                m_paused = true;
                return std::nullopt;
            }
            const char* begin = m_buffer.data() + m_begin;
            const std::size_t unread = m_end - m_begin;
            const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', unread));
            std::string_view line;
            if (newline != nullptr) {
                line = std::string_view(begin, std::size_t(newline - begin));
                m_begin += line.size() + 1;
            } else if (unread <= kMaxLineLength && !m_inputEnded) {
                Refill();
                continue;
            } else if (unread == 0) {
                return std::nullopt;
            } else {
                // The last line, without its line break, or a line that
                // goes on past the limit.
                line = std::string_view(begin, unread);
                m_begin = m_end;
            }
            ++m_line;
            if (line.size() > kMaxLineLength) {
                m_error = ParseError{m_line, "the line is longer than " + std::to_string(kMaxLineLength) + " bytes"};
                return std::nullopt;
            }
            if (auto command = ParseLine(line))
                return command;
        } catch (const std::system_error& failure) {
            m_readError = failure.code().message();
        }
    }
    return std::nullopt;
}

// The command on a line; nothing for a line without one, or a malformed one.
std::optional<Command> Reader::ParseLine(std::string_view line)
{
    if (const auto command = ParseRecordedLine(line, m_steps)) {
        if (const auto* steps = std::get_if<Steps>(&*command))
            m_steps = SaturatingAdd(m_steps, steps->count);
        return command;
    }
    const Words words = SplitWords(line);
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
