#pragma once

#include "PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The resources embedded in the executable, by the names the build gives
// them ("bitmap/132", "icon/128", "tables/menu.json", ...).
namespace resources {

// The bitmap resource `id`, decoded on first use and kept as it is for the
// life of the process, so that a load is a share and never a second decode.
// Null when there is no such resource or it cannot be decoded.
std::shared_ptr<const PixelBuffer> DecodedBitmap(int id);

// Starts decoding bitmap `id` on a thread of its own, so that a later
// DecodedBitmap finds it ready (or waits for the rest of it).
void DecodeAhead(int id);

// The first image of icon resource `id`, in 0xAARRGGBB pixels; nothing when
// there is no such resource or it cannot be decoded. Icons are small and
// read once, so nothing is kept.
std::optional<PixelBuffer> DecodedIcon(int id);

} // namespace resources
