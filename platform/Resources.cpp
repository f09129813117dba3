#include "Resources.h"

#include "BmpDecoder.h"
#include "res/EmbeddedFiles.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <unordered_map>

namespace resources {
namespace {

using Decoded = std::shared_future<std::shared_ptr<const PixelBuffer>>;

// Only the whole pages that the bytes fill are released: a page shared with
// the next file stays.
void ReleasePages(std::span<const std::uint8_t> bytes)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(bytes.data()) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(bytes.data()) + bytes.size()) & ~(page - 1);
    if (first < end)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

std::shared_ptr<const PixelBuffer> Decode(int id, StoredPages pages)
{
    const auto file = FindEmbedded("bitmap/" + std::to_string(id));
    if (!file)
        return nullptr;
    auto buffer = DecodeBmp(*file);
    if (buffer && pages == StoredPages::Release)
        ReleasePages(*file);
    return buffer ? std::make_shared<const PixelBuffer>(std::move(*buffer)) : nullptr;
}

// Each bitmap is decoded once, here or ahead on a thread of its own.
Decoded Entry(int id, std::launch how, StoredPages pages)
{
    static std::mutex mutex;
    static std::unordered_map<int, Decoded> decoded;
    const std::lock_guard lock(mutex);
    if (const auto found = decoded.find(id); found != decoded.end())
        return found->second;
    return decoded.emplace(id, std::async(how, Decode, id, pages).share()).first->second;
}

} // namespace

std::shared_ptr<const PixelBuffer> DecodedBitmap(int id)
{
    return Entry(id, std::launch::deferred, StoredPages::Keep).get();
}

void DecodeAhead(int id, StoredPages pages)
{
    Entry(id, std::launch::async, pages);
}

std::optional<PixelBuffer> DecodedIcon(int id)
{
    const auto file = FindEmbedded("icon/" + std::to_string(id));
    if (!file)
        return std::nullopt;
    return DecodeIcon(*file);
}

} // namespace resources
