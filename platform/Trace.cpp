/*
 * Formats trace messages in a fixed buffer and hands them to a sink; the standard error sink
 * flushes after each one.
 */
#include "Trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace trace {

Sink StandardError()
{
    return [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    };
}

void Write(const Sink& sink, const char* format, ...)
{
    if (!sink)
        return;
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    // vsnprintf returns the untruncated length, so a 300-character message is cut to its first
    // 255.
    sink(std::string_view(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1)));
}

} // namespace trace
