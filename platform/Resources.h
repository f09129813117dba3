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

std::optional<std::vector<std::uint8_t>> Bytes(const std::string& name);

// The bitmap resource `id`, decoded on first use and kept as it is for the
// life of the process, so that a load is a share and never a second decode.
// Null when there is no such resource or it cannot be decoded.
std::shared_ptr<const PixelBuffer> DecodedBitmap(int id);

} // namespace resources
