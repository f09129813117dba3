#include "Resources.h"

#include "BmpDecoder.h"
#include "res/EmbeddedFiles.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace resources {

// tools/pixels wrote the width and the height, then the pixels, all as
// 32-bit words of this machine.
std::optional<StoredBitmap> Bitmap(int id)
{
    const auto file = FindEmbedded("pixels/" + std::to_string(id));
    std::uint32_t size[2];
    if (!file || file->size() < kStoredPixelsHeaderBytes)
        return std::nullopt;
    std::memcpy(size, file->data(), sizeof size);
    if (file->size() != kStoredPixelsHeaderBytes + std::size_t(size[0]) * size[1] * sizeof(Pixel))
        return std::nullopt;
    return StoredBitmap{reinterpret_cast<const Pixel*>(file->data() + kStoredPixelsHeaderBytes), int(size[0]),
                        int(size[1])};
}

std::optional<PixelBuffer> DecodedIcon(int id)
{
    const auto file = FindEmbedded("icon/" + std::to_string(id));
    if (!file)
        return std::nullopt;
    return DecodeIcon(*file);
}

} // namespace resources
