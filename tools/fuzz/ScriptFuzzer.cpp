// libFuzzer target: any bytes given to the simulator's script reader must
// give commands or one clear error, never a crash or undefined behaviour.

#include "tools/sim/Script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const script::Parsed parsed = script::Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (parsed.error && (parsed.error->line < 1 || parsed.error->message.empty()))
        std::abort();
    for (const script::Command& command : parsed.commands) {
        if (const auto* clock = std::get_if<script::SetClock>(&command); clock && clock->seconds < 0)
            std::abort();
    }
    return 0;
}
