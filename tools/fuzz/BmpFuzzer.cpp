// libFuzzer target: any bytes given to the BMP decoder give a bitmap of the
// size its header names, or nothing; never a read outside the bytes.

#include "platform/BmpDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto decoded = DecodeBmp(std::span<const std::uint8_t>(data, size));
    if (decoded && (decoded->width <= 0 || decoded->height <= 0 ||
                    decoded->pixels.size() != std::size_t(decoded->width) * std::size_t(decoded->height)))
        std::abort();
    return 0;
}
