#pragma once

#include "PixelBuffer.h"

#include <cstdint>
#include <optional>
#include <span>

// Decodes an uncompressed device-independent bitmap file (1, 4, 8, 24 or 32
// bits per pixel, bottom-up or top-down) into 0xFFRRGGBB pixels. Anything
// else, and anything truncated or inconsistent, gives nothing.
std::optional<PixelBuffer> DecodeBmp(std::span<const std::uint8_t> file);

// Decodes the first image of an icon file, an uncompressed device-independent
// bitmap of the same depths followed by its transparency mask, into
// 0xAARRGGBB pixels: transparent where the mask is set, opaque elsewhere.
// Anything else, and anything truncated or inconsistent, gives nothing.
std::optional<PixelBuffer> DecodeIcon(std::span<const std::uint8_t> file);
