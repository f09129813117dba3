#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The resource files built into the program: the bitmaps' pixels, decoded
// by the build, as "pixels/<id>", icons as "icon/<id>" and tables as
// "tables/<name>". They live in the executable's read-only data, so reading
// one copies nothing.
namespace resources {

struct EmbeddedFile {
    std::string_view name;
    std::string_view bytes;
};

// Every embedded file, in the order the build listed them.
std::span<const EmbeddedFile> EmbeddedFiles();

// The bytes of the file called `name`; nothing when there is none.
std::optional<std::span<const std::uint8_t>> FindEmbedded(std::string_view name);

} // namespace resources
