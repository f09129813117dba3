#pragma once

#include <functional>
#include <string_view>

// The diagnostic trace: short lines for a developer, never shown to a
// player. Whoever runs a game decides where its lines go; an empty sink
// drops them.
namespace trace {

using Sink = std::function<void(std::string_view)>;

// A sink that writes to standard error.
Sink StandardError();

// Formats like printf and hands the text, unchanged, to `sink`; nothing
// when the sink is empty.
[[gnu::format(printf, 2, 3)]] void Write(const Sink& sink, const char* format, ...);

} // namespace trace
