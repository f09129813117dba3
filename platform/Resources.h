#pragma once

#include "PixelBuffer.h"

#include <memory>
#include <optional>

// The bitmaps and icons embedded in the program, by resource id.
namespace resources {

// The bitmap resource `id`, decoded on first use and kept as it is for the
// life of the process, so that a load is a share and never a second decode.
// Null when there is no such resource or it cannot be decoded.
std::shared_ptr<const PixelBuffer> DecodedBitmap(int id);

// What becomes of a bitmap file's bytes in memory once it is decoded.
enum class StoredPages {
    Keep,
    // Handed back to the kernel: the file is never read again, and were it
    // read, its pages would come back from the executable.
    Release,
};

// Starts decoding bitmap `id` on a thread of its own, so that a later
// DecodedBitmap finds it ready (or waits for the rest of it).
void DecodeAhead(int id, StoredPages pages = StoredPages::Keep);

// The first image of icon resource `id`, in 0xAARRGGBB pixels; nothing when
// there is no such resource or it cannot be decoded. Icons are small and
// read once, so nothing is kept.
std::optional<PixelBuffer> DecodedIcon(int id);

} // namespace resources
