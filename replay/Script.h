#pragma once

#include "platform/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A game script: one command a line, '#' starts a comment, blank lines are
// skipped. Scripts written by hand, the game's recordings and the tests all
// share it.
//   clock T             the calendar clock reads T seconds from now on
//                       (negative before 1970, as the clock may read)
//   move X Y            a pointer move to (X, Y)
//   press X Y F         a left-button press at (X, Y) with key-state flags F
//   step [N]            N game steps, one if N is left out
//   paint               a paint of the view that no step caused
//   state TICK DIGEST   after step TICK the state line hashed to DIGEST
namespace script {

struct SetClock {
    std::int64_t seconds;
};
struct Pointer {
    CPoint point;
    std::uint32_t flags;
};
struct Steps {
    std::uint64_t count;
};
struct Paint {};
struct State {
    std::uint64_t tick;
    std::uint64_t digest;
};
using Command = std::variant<SetClock, Pointer, Steps, Paint, State>;

// Line numbers count in 64 bits: a script read as a stream has no length
// limit, so no count of lines may wrap.
using LineNumber = std::uint64_t;
static_assert(std::numeric_limits<LineNumber>::digits >= 64);

struct ParseError {
    LineNumber line;
    std::string message;
};

// Where a player takes a script's commands from, one at a time.
class CommandSource {
public:
    static constexpr LineNumber kNoLineLimit = std::numeric_limits<LineNumber>::max();

    // The next command, or nothing: at the end of the script, at its first
    // malformed line (Error() says which), when the input fails (Failed()),
    // or when line `lastLine` has been read without a command (Paused()),
    // so that a caller can spread a long run of lines over several calls.
    virtual std::optional<Command> Next(LineNumber lastLine = kNoLineLimit) = 0;

    virtual const std::optional<ParseError>& Error() const = 0;
    virtual bool Failed() const = 0;
    // Why the input could not be read, once it failed.
    virtual const std::string& ReadError() const = 0;
    virtual bool Paused() const = 0;
    // The line of the command Next() returned last, or the last line read.
    virtual LineNumber Line() const = 0;

    virtual ~CommandSource() = default;
};

// Reads a script one command at a time through a buffer of its own, which
// holds at most one read of the stream and the line it ends in, so that any
// input, however long, takes bounded memory. A line longer than
// kMaxLineLength is malformed. Reading stops at the first malformed line.
// The reader takes the stream's bytes as they come: a read never waits for
// more than the stream has to give.
class Reader final : public CommandSource {
public:
    static constexpr std::size_t kMaxLineLength = 4096;

    // Reads `input`'s bytes from its buffer; a read that fails reaches the
    // reader as the std::system_error its buffer throws.
    explicit Reader(std::istream& input);

    std::optional<Command> Next(LineNumber lastLine = kNoLineLimit) override;
    const std::optional<ParseError>& Error() const override { return m_error; }
    bool Failed() const override { return m_readError.has_value(); }
    const std::string& ReadError() const override;
    bool Paused() const override { return m_paused; }
    LineNumber Line() const override { return m_line; }

private:
    std::optional<Command> ParseLine(std::string_view line);
    // Moves the unread bytes to the front and appends what the stream has;
    // false at the end of the stream.
    bool Refill();

    std::streambuf& m_input;
    std::string m_buffer;
    std::size_t m_begin = 0; // the unread bytes of m_buffer
    std::size_t m_end = 0;
    bool m_inputEnded = false;
    LineNumber m_line = 0;
    std::uint64_t m_steps = 0; // steps the script has asked for so far, for `state`
    std::optional<ParseError> m_error;
    std::optional<std::string> m_readError;
    bool m_paused = false;
};

// A word of the input as a message may show it: quoted, escaped as
// Printable() escapes it, and cut short when it is long.
std::string Quoted(std::string_view word);

} // namespace script
