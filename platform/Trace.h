#pragma once

#include <functional>
#include <string_view>

// The diagnostic trace: short lines for a developer, never shown to a player.
// Off by default; ZELVORA_TRACE=1 in the environment sends it to standard
// error, and a sink set here (a test, the simulator) takes it instead.
namespace trace {

using Sink = std::function<void(std::string_view)>;

// Formats like printf and hands the text, unchanged, to the sink.
[[gnu::format(printf, 1, 2)]] void Write(const char* format, ...);

// Replaces the sink; an empty one restores the default for the environment.
void SetSink(Sink sink);

// A sink that writes to standard error.
Sink StandardError();

} // namespace trace
