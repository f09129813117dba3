#include "Resources.h"

#include "BmpDecoder.h"

#include <QResource>

#include <future>
#include <mutex>
#include <unordered_map>

namespace resources {
namespace {

using Decoded = std::shared_future<std::shared_ptr<const PixelBuffer>>;

std::shared_ptr<const PixelBuffer> Decode(int id)
{
    const QResource resource(QStringLiteral(":/bitmap/%1").arg(id));
    if (!resource.isValid())
        return nullptr;
    // The build stores bitmaps as they are, so they are decoded where they
    // lie in the executable, without a copy.
    const QByteArray inflated =
        resource.compressionAlgorithm() == QResource::NoCompression ? QByteArray() : resource.uncompressedData();
    const std::span<const std::uint8_t> file =
        inflated.isEmpty() ? std::span(resource.data(), std::size_t(resource.size()))
                           : std::span(reinterpret_cast<const std::uint8_t*>(inflated.constData()),
                                       std::size_t(inflated.size()));
    auto buffer = DecodeBmp(file);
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

} // namespace resources
