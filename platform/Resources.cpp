#include "Resources.h"

#include "BmpDecoder.h"
#include "res/EmbeddedFiles.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace resources {

// tools/pixels wrote the width and the height, then the pixels, all as
// 32-bit words of this machine; the embedded files start 16-byte aligned.
std::optional<StoredBitmap> Bitmap(int id)
{
    const auto file = FindEmbedded("pixels/" + std::to_string(id));
    std::uint32_t size[2];
    if (!file || file->size() < sizeof size)
        return std::nullopt;
    std::memcpy(size, file->data(), sizeof size);
    if (file->size() != sizeof size + std::size_t(size[0]) * size[1] * sizeof(Pixel))
        return std::nullopt;
    return StoredBitmap{reinterpret_cast<const Pixel*>(file->data() + sizeof size), int(size[0]), int(size[1])};
}

std::optional<PixelBuffer> DecodedIcon(int id)
{
    const auto file = FindEmbedded("icon/" + std::to_string(id));
    if (!file)
        return std::nullopt;
    return DecodeIcon(*file);
}

} // namespace resources
