/*
 * Scans the embedded files in order; the first exact name match wins, and an empty file still
 * counts as found.
 */
#include "EmbeddedFiles.h"

namespace resources {

std::optional<std::span<const std::uint8_t>> FindEmbedded(std::string_view name)
{
    for (const auto& file : EmbeddedFiles())
        if (file.name == name)
            return std::span(reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size());
    return std::nullopt;
}

} // namespace resources
