#include "Resources.h"

#include "BmpDecoder.h"

#include <QResource>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <mutex>
#include <unordered_map>

namespace resources {
namespace {

using Decoded = std::shared_future<std::shared_ptr<const PixelBuffer>>;

// Decoded, a bitmap's file is never read again, so the whole pages it fills
// in the executable need not stay in this process's memory: about a
// megabyte for the sky. Were they read, they would come back from the file.
void ReleasePages(std::span<const std::uint8_t> bytes)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(bytes.data()) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(bytes.data()) + bytes.size()) & ~(page - 1);
    if (first < end)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

// The build stores resources as they are, so they are decoded where they
// lie in the executable, without a copy; `inflated` holds the bytes of one
// that was compressed all the same.
std::span<const std::uint8_t> StoredBytes(const QResource& resource, QByteArray& inflated)
{
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return std::span(resource.data(), std::size_t(resource.size()));
    inflated = resource.uncompressedData();
    return std::span(reinterpret_cast<const std::uint8_t*>(inflated.constData()), std::size_t(inflated.size()));
}

std::shared_ptr<const PixelBuffer> Decode(int id)
{
    const QResource resource(QStringLiteral(":/bitmap/%1").arg(id));
    if (!resource.isValid())
        return nullptr;
    QByteArray inflated;
    const std::span<const std::uint8_t> file = StoredBytes(resource, inflated);
    auto buffer = DecodeBmp(file);
    if (buffer && inflated.isEmpty())
        ReleasePages(file);
    return buffer ? std::make_shared<const PixelBuffer>(std::move(*buffer)) : nullptr;
}

// Each bitmap is decoded once, here or ahead on a thread of its own.
Decoded Entry(int id, std::launch how)
{
    static std::mutex mutex;
    static std::unordered_map<int, Decoded> decoded;
    const std::lock_guard lock(mutex);
    if (const auto found = decoded.find(id); found != decoded.end())
        return found->second;
    return decoded.emplace(id, std::async(how, Decode, id).share()).first->second;
}

} // namespace

std::shared_ptr<const PixelBuffer> DecodedBitmap(int id)
{
    return Entry(id, std::launch::deferred).get();
}

void DecodeAhead(int id)
{
    Entry(id, std::launch::async);
}

std::optional<PixelBuffer> DecodedIcon(int id)
{
    const QResource resource(QStringLiteral(":/icon/%1").arg(id));
    if (!resource.isValid())
        return std::nullopt;
    QByteArray inflated;
    return DecodeIcon(StoredBytes(resource, inflated));
}

} // namespace resources
