// libFuzzer target: any bytes given to the BMP or the icon decoder give a
// picture of the size its header names, or nothing; never a read outside
// the bytes.

#include "platform/BmpDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void CheckWhole(const std::optional<PixelBuffer>& decoded)
{
    if (decoded && (decoded->width <= 0 || decoded->height <= 0 ||
                    decoded->pixels.size() != std::size_t(decoded->width) * std::size_t(decoded->height)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    CheckWhole(DecodeBmp(bytes));
    CheckWhole(DecodeIcon(bytes));
    return 0;
}
