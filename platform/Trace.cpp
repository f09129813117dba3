#include "Trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace trace {
namespace {

Sink DefaultSink()
{
    const char* setting = std::getenv("ZELVORA_TRACE");
    if (setting && std::strcmp(setting, "1") == 0)
        return StandardError();
    return {};
}

Sink& CurrentSink()
{
    static Sink sink = DefaultSink();
    return sink;
}

} // namespace

void Write(const char* format, ...)
{
    const Sink& sink = CurrentSink();
    if (!sink)
        return;
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    sink(std::string_view(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1)));
}

void SetSink(Sink sink)
{
    CurrentSink() = sink ? std::move(sink) : DefaultSink();
}

Sink StandardError()
{
    return [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    };
}

} // namespace trace
