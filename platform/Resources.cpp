#include "Resources.h"

#include "BmpDecoder.h"

#include <QFile>

#include <unordered_map>

namespace resources {

std::optional<std::vector<std::uint8_t>> Bytes(const std::string& name)
{
    QFile file(QStringLiteral(":/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::shared_ptr<const PixelBuffer> DecodedBitmap(int id)
{
    static std::unordered_map<int, std::shared_ptr<const PixelBuffer>> decoded;
    if (auto found = decoded.find(id); found != decoded.end())
        return found->second;
    std::shared_ptr<const PixelBuffer> bitmap;
    if (const auto file = Bytes("bitmap/" + std::to_string(id))) {
        if (auto buffer = DecodeBmp(*file))
            bitmap = std::make_shared<const PixelBuffer>(std::move(*buffer));
    }
    decoded.emplace(id, bitmap);
    return bitmap;
}

} // namespace resources
