#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A simulator script: one command a line, '#' starts a comment, blank lines
// are skipped.
//   clock T      the calendar clock reads T seconds from now on
//   move X Y     a pointer move to (X, Y)
//   press X Y F  a left-button press at (X, Y) with key-state flags F
//   step [N]     N game steps, one if N is left out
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
using Command = std::variant<SetClock, Pointer, Steps>;

struct ParseError {
    int line;
    std::string message;
};

struct Parsed {
    std::vector<Command> commands;
    std::optional<ParseError> error; // the first malformed line, where there is one
};

// Parses a whole script, stopping at the first malformed line.
Parsed Parse(std::istream& input);
Parsed Parse(const std::string& text);

} // namespace script
