// zelvora-art: draws the game's bitmaps and icons into res/. Every run
// writes the same bytes, and the files it writes are committed, so a build
// never needs to run it.

#include "BmpWriter.h"
#include "platform/SystemFont.h"

#include <QBuffer>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QSvgGenerator>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace {

using art::Indexed;

// A silhouette: which pixels belong to the sprite. Masks and images are all
// cut from it, so they agree pixel for pixel.
QImage Silhouette(QSize size, const QPainterPath& shape)
{
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(shape, Qt::white);
    return mask;
}

bool Inside(const QImage& silhouette, int x, int y)
{
    return y < silhouette.height() && qRed(silhouette.pixel(x, y)) > 127;
}

// The image: `paint` draws the sprite's colours, which are kept inside the
// silhouette; outside it lies the plain ground.
QImage CutImage(QSize size, const QImage& silhouette, QRgb ground, const std::function<void(QPainter&)>& paint)
{
    QImage colours(size, QImage::Format_RGB32);
    colours.fill(ground);
    {
        QPainter painter(&colours);
        painter.setRenderHint(QPainter::Antialiasing, true);
        paint(painter);
    }
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (!Inside(silhouette, x, y))
                colours.setPixel(x, y, ground);
    return colours;
}

// Footprint (black inside) or cut-out (white inside) mask of `rows` rows.
Indexed Mask(const QImage& silhouette, int rows, bool whiteInside)
{
    Indexed mask{silhouette.width(), rows, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, {}};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < silhouette.width(); ++x)
            mask.indices.push_back(Inside(silhouette, x, y) == whiteInside ? 1 : 0);
    return mask;
}

// Pads a two-colour mask's palette out to the 256 entries of an 8-bit file.
Indexed AsEightBit(Indexed mask)
{
    mask.palette.resize(256, qRgb(0, 0, 0));
    return mask;
}

QPainterPath Fuselage()
{
    QPainterPath fuselage;
    fuselage.moveTo(25, 0);
    fuselage.cubicTo(28, 6, 29.5, 12, 29.5, 22);
    fuselage.lineTo(29.5, 64);
    fuselage.lineTo(20.5, 64);
    fuselage.lineTo(20.5, 22);
    fuselage.cubicTo(20.5, 12, 22, 6, 25, 0);
    return fuselage;
}

QPainterPath FighterShape()
{
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addPath(Fuselage());
    QPolygonF wings;
    wings << QPointF(25, 14) << QPointF(49.5, 48) << QPointF(49.5, 53) << QPointF(25, 50) << QPointF(0.5, 53)
          << QPointF(0.5, 48);
    shape.addPolygon(wings);
    for (const double side : {-1.0, 1.0}) {
        QPolygonF fin;
        fin << QPointF(25 + side * 4, 44) << QPointF(25 + side * 6.5, 44) << QPointF(25 + side * 10, 67)
            << QPointF(25 + side * 7, 67);
        shape.addPolygon(fin);
        QPolygonF stabiliser;
        stabiliser << QPointF(25 + side * 4, 56) << QPointF(25 + side * 15, 64) << QPointF(25 + side * 15, 67)
                   << QPointF(25 + side * 4, 65);
        shape.addPolygon(stabiliser);
    }
    shape.addRect(QRectF(22, 62, 6, 6));
    return shape.simplified();
}

void PaintFighter(QPainter& painter)
{
    // Light falls from the upper left: the left wing is lit, the right in shade.
    QLinearGradient wingLight(QPointF(0, 30), QPointF(50, 50));
    wingLight.setColorAt(0, QColor(0xC8, 0xCC, 0xD2));
    wingLight.setColorAt(0.5, QColor(0x96, 0x9C, 0xA4));
    wingLight.setColorAt(1, QColor(0x5A, 0x60, 0x68));
    painter.fillPath(FighterShape(), wingLight);

    QPainterPath wingEdge;
    wingEdge.moveTo(25, 50);
    wingEdge.lineTo(0.5, 53);
    wingEdge.moveTo(25, 50);
    wingEdge.lineTo(49.5, 53);
    painter.setPen(QPen(QColor(0x48, 0x4C, 0x54), 1.2));
    painter.drawPath(wingEdge);

    QLinearGradient body(QPointF(20, 0), QPointF(30, 0));
    body.setColorAt(0, QColor(0xDA, 0xDE, 0xE2));
    body.setColorAt(0.45, QColor(0xB4, 0xB8, 0xBE));
    body.setColorAt(1, QColor(0x64, 0x6A, 0x72));
    painter.setPen(Qt::NoPen);
    painter.fillPath(Fuselage(), body);

    // Twin fins stand up from the tail, so from above they are dark slivers.
    painter.setBrush(QColor(0x4A, 0x50, 0x58));
    for (const double side : {-1.0, 1.0}) {
        QPolygonF fin;
        fin << QPointF(25 + side * 4.5, 45) << QPointF(25 + side * 6, 45) << QPointF(25 + side * 9.5, 66.5)
            << QPointF(25 + side * 7.5, 66.5);
        painter.drawPolygon(fin);
    }

    QRadialGradient canopy(QPointF(24, 12), 7);
    canopy.setColorAt(0, QColor(0x8C, 0xC8, 0xF0));
    canopy.setColorAt(0.6, QColor(0x3C, 0x6E, 0xA0));
    canopy.setColorAt(1, QColor(0x1E, 0x34, 0x50));
    painter.setBrush(canopy);
    painter.drawEllipse(QRectF(22.2, 7, 5.6, 13));

    painter.setBrush(QColor(0x30, 0x32, 0x36));
    painter.drawRect(QRectF(22, 63, 6, 5));
    painter.setBrush(QColor(0xE8, 0x8C, 0x30));
    painter.drawRect(QRectF(23, 67, 4, 1));

    // Wing-tip markings.
    painter.setBrush(QColor(0xC0, 0x30, 0x30));
    painter.drawRect(QRectF(1, 48.5, 3, 3.5));
    painter.drawRect(QRectF(46, 48.5, 3, 3.5));
}

std::vector<QRgb> FighterPalette()
{
    return {qRgb(0xF4, 0xF6, 0xF8), qRgb(0x30, 0x32, 0x36), qRgb(0x48, 0x4C, 0x54), qRgb(0x5A, 0x60, 0x68),
            qRgb(0x6C, 0x72, 0x7A), qRgb(0x7E, 0x84, 0x8C), qRgb(0x90, 0x96, 0x9E), qRgb(0xA2, 0xA8, 0xB0),
            qRgb(0xB4, 0xB8, 0xBE), qRgb(0xC6, 0xCA, 0xD0), qRgb(0xDA, 0xDE, 0xE2), qRgb(0x1E, 0x34, 0x50),
            qRgb(0x3C, 0x6E, 0xA0), qRgb(0x8C, 0xC8, 0xF0), qRgb(0xC0, 0x30, 0x30), qRgb(0xE8, 0x8C, 0x30)};
}

QPainterPath MissileShape()
{
    QPainterPath shape;
    shape.addEllipse(QRectF(4.5, 1, 16, 33));
    return shape;
}

void PaintMissile(QPainter& painter)
{
    QRadialGradient shade(QPointF(9, 9), 28, QPointF(9, 8));
    shade.setColorAt(0, QColor(0xF0, 0xF0, 0xF0));
    shade.setColorAt(0.45, QColor(0xA0, 0xA0, 0xA4));
    shade.setColorAt(1, QColor(0x38, 0x38, 0x3C));
    painter.fillPath(MissileShape(), shade);
}

std::vector<QRgb> GreyPalette()
{
    std::vector<QRgb> palette{qRgb(255, 255, 255)};
    for (int i = 0; i < 15; ++i) {
        const int level = 0x30 + i * (0xF0 - 0x30) / 14;
        palette.push_back(qRgb(level, level, level + 2 > 255 ? 255 : level + 2));
    }
    return palette;
}

// An egg, narrower at the top.
QPainterPath Egg()
{
    QPainterPath egg;
    egg.moveTo(20, 6);
    egg.cubicTo(29, 6, 34, 20, 34, 27);
    egg.cubicTo(34, 34.5, 27.5, 39.5, 20, 39.5);
    egg.cubicTo(12.5, 39.5, 6, 34.5, 6, 27);
    egg.cubicTo(6, 20, 11, 6, 20, 6);
    return egg;
}

QPainterPath EnemyShape()
{
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addPath(Egg());
    shape.addEllipse(QPointF(8.5, 11), 8, 8);
    shape.addEllipse(QPointF(31.5, 11), 8, 8);
    return shape.simplified();
}

void PaintEnemy(QPainter& painter)
{
    QRadialGradient body(QPointF(16, 18), 26, QPointF(15, 16));
    body.setColorAt(0, QColor(0xF4, 0xFA, 0xCC));
    body.setColorAt(0.5, QColor(0xD6, 0xE6, 0x96));
    body.setColorAt(1, QColor(0x8E, 0xA4, 0x50));
    painter.fillPath(Egg(), body);

    std::uint32_t speckle = 0x2545F491u;
    auto next = [&speckle] {
        speckle ^= speckle << 13;
        speckle ^= speckle >> 17;
        speckle ^= speckle << 5;
        return speckle;
    };
    for (const QPointF centre : {QPointF(8.5, 11), QPointF(31.5, 11)}) {
        QRadialGradient disc(centre - QPointF(2, 2), 10);
        disc.setColorAt(0, QColor(0xD8, 0xC0, 0x5A));
        disc.setColorAt(0.6, QColor(0xA8, 0x92, 0x30));
        disc.setColorAt(1, QColor(0x6E, 0x62, 0x1C));
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(centre, 8, 8);
        for (int i = 0; i < 22; ++i) {
            const double angle = (next() % 6283) / 1000.0;
            const double radius = (next() % 700) / 100.0;
            const bool dark = next() % 3 != 0;
            painter.setBrush(dark ? QColor(0x5A, 0x50, 0x14) : QColor(0xF0, 0xDC, 0x80));
            painter.drawEllipse(centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius), 0.7, 0.7);
        }
    }
    // A dark slit of a sensor low on the body.
    painter.setBrush(QColor(0x4E, 0x5C, 0x24));
    painter.drawEllipse(QPointF(20, 30), 5, 2);
}

// Smooth value noise for the clouds.
double Hash(int x, int y)
{
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Noise(double x, double y)
{
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double top = Hash(x0, y0) + (Hash(x0 + 1, y0) - Hash(x0, y0)) * sx;
    const double bottom = Hash(x0, y0 + 1) + (Hash(x0 + 1, y0 + 1) - Hash(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

double Clouds(double x, double y)
{
    double sum = 0;
    double amplitude = 0.55;
    double scale = 1.0 / 180;
    for (int octave = 0; octave < 6; ++octave) {
        // Stretched sideways, as clouds seen from above drift in bands.
        sum += amplitude * Noise(x * scale, y * scale * 1.6);
        amplitude *= 0.5;
        scale *= 2.03;
    }
    return sum;
}

// The sky: 32 shades of blue from top to bottom, each in 8 steps toward
// cloud white. The palette index of a pixel is shade * 8 + step.
constexpr int kSkyShades = 32;
constexpr double kSkyTone = 0.45;  // from deep (0) to pale (1) blue
constexpr double kSkySwell = 0.08;
constexpr double kWrapRow = 690;
constexpr int kCloudSteps = 8;

QRgb SkyShade(double t)
{
    const double red = 0x2E + (0x86 - 0x2E) * t;
    const double green = 0x6C + (0xBE - 0x6C) * t;
    const double blue = 0xC8 + (0xF0 - 0xC8) * t;
    return qRgb(int(red), int(green), int(blue));
}

QRgb CloudMix(QRgb sky, double amount)
{
    auto mix = [amount](int from, int to) { return int(from + (to - from) * amount + 0.5); };
    return qRgb(mix(qRed(sky), 0xFB), mix(qGreen(sky), 0xFC), mix(qBlue(sky), 0xFF));
}

Indexed Background()
{
    constexpr int kWidth = 800;
    constexpr int kHeight = 1300;
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Indexed sky{kWidth, kHeight, {}, {}};
    for (int shade = 0; shade < kSkyShades; ++shade)
        for (int step = 0; step < kCloudSteps; ++step)
            sky.palette.push_back(CloudMix(SkyShade(shade / double(kSkyShades - 1)), step / double(kCloudSteps - 1)));
    sky.indices.resize(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double threshold = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
            // The view wraps from row 690 back to row 0, so the tone swells
            // gently with that period instead of running from one end to the
            // other: the wrap brings new clouds, never a change of light.
            const double tone = kSkyTone + kSkySwell * std::cos(2 * M_PI * y / kWrapRow);
            const double t = tone * (kSkyShades - 1);
            const int shade = std::min(kSkyShades - 1, int(t + threshold));
            const double density = std::clamp((Clouds(x, y) - 0.52) / 0.30, 0.0, 1.0);
            const double soft = density * density * (3 - 2 * density);
            const int step = std::min(kCloudSteps - 1, int(soft * (kCloudSteps - 1) + threshold));
            sky.indices[std::size_t(y) * kWidth + x] = std::uint8_t(shade * kCloudSteps + step);
        }
    }
    return sky;
}

constexpr QRgb kIconGround = qRgb(0x30, 0xC0, 0xC0);
constexpr int kIconDesign = 32; // the size the icon is drawn for

// Half size, centred on a 32 x 32 icon, turned to fly toward the upper right.
void TurnTowardUpperRight(QPainter& painter)
{
    painter.translate(16, 16);
    painter.rotate(45);
    painter.scale(0.5, 0.5);
    painter.translate(-25, -34);
}

// The jet on its turquoise ground, drawn afresh at `size` pixels.
QImage MainIcon(int size)
{
    const double scale = size / double(kIconDesign);
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(kIconGround);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
    TurnTowardUpperRight(painter);
    PaintFighter(painter);
    painter.end();
    // Outside the jet the ground stays turquoise.
    QImage shape(size, size, QImage::Format_RGB32);
    shape.fill(Qt::black);
    QPainter mask(&shape);
    mask.scale(scale, scale);
    TurnTowardUpperRight(mask);
    mask.fillPath(FighterShape(), Qt::white);
    mask.end();
    QImage out(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out.setPixel(x, y, qRed(shape.pixel(x, y)) > 60 ? icon.pixel(x, y) : kIconGround);
    return out;
}

// The same icon as a drawing that scales to any size.
QByteArray ScalableIcon()
{
    QByteArray svg;
    QBuffer buffer(&svg);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(kIconDesign, kIconDesign));
    generator.setViewBox(QRect(0, 0, kIconDesign, kIconDesign));
    generator.setTitle(QStringLiteral("Zelvora"));
    QPainter painter(&generator);
    painter.fillRect(QRect(0, 0, kIconDesign, kIconDesign), QColor(kIconGround));
    TurnTowardUpperRight(painter);
    PaintFighter(painter);
    painter.end();
    return svg;
}

std::vector<QRgb> VgaPalette()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// A sheet of paper with its lower right corner turned down.
QImage DocumentIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    const double unit = size / 32.0;
    painter.scale(unit, unit);
    const double fold = 8;
    QPolygonF sheet;
    sheet << QPointF(5, 2) << QPointF(27, 2) << QPointF(27, 30 - fold) << QPointF(27 - fold, 30) << QPointF(5, 30);
    painter.setPen(QPen(Qt::black, 1.0 / unit < 1 ? 1 : 1.0 / unit));
    painter.setBrush(Qt::white);
    painter.drawPolygon(sheet);
    QPolygonF corner;
    corner << QPointF(27, 30 - fold) << QPointF(27 - fold, 30 - fold) << QPointF(27 - fold, 30);
    painter.setBrush(QColor(192, 192, 192));
    painter.drawPolygon(corner);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawRect(QRectF(8, 5, 5, 3));
    painter.drawRect(QRectF(14, 5, 3, 3));
    painter.drawRect(QRectF(18, 5, 6, 3));
    painter.setBrush(QColor(128, 128, 128));
    for (double y = 11; y < 27; y += 3)
        painter.drawRect(QRectF(8, y, y > 20 ? 10 : 16, 1));
    painter.end();
    // Icons of 16 colours are either opaque or clear, nothing between.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (qAlpha(icon.pixel(x, y)) < 128)
                icon.setPixel(x, y, qRgba(0, 0, 0, 0));
            else
                icon.setPixel(x, y, icon.pixel(x, y) | 0xFF000000u);
    return icon;
}

// The system font's glyph strip: DejaVu Sans Bold, 13 pixels, drawn without
// anti-aliasing into cells as wide as each character's advance. The top
// row marks where each cell starts; black ink on white below it. Nothing a
// glyph draws may leave its cell, or the strip would cut it.
std::optional<Indexed> SystemFontStrip()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    if (!QFontInfo(font).exactMatch() && QFontInfo(font).family() != QStringLiteral("DejaVu Sans")) {
        std::fprintf(stderr, "zelvora-art: the font DejaVu Sans is not installed (fonts-dejavu-core)\n");
        return std::nullopt;
    }
    const QFontMetrics metrics(font);
    const int height = metrics.height();
    int width = 0;
    for (const char character : CSystemFont::kCharacters)
        width += metrics.horizontalAdvance(QLatin1Char(character));

    Indexed strip{width, 1 + height, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, {}};
    strip.indices.assign(std::size_t(width) * std::size_t(1 + height), 1);
    int left = 0;
    for (const char character : CSystemFont::kCharacters) {
        const int advance = metrics.horizontalAdvance(QLatin1Char(character));
        // Drawn on a canvas wider than the cell, so that ink outside it shows.
        QImage glyph(advance + 2 * height, height, QImage::Format_RGB32);
        glyph.fill(Qt::white);
        {
            QPainter painter(&glyph);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPoint(height, metrics.ascent()), QString(QLatin1Char(character)));
        }
        strip.indices[std::size_t(left)] = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < glyph.width(); ++x) {
                if (qRed(glyph.pixel(x, y)) > 127)
                    continue;
                const int column = x - height;
                if (column < 0 || column >= advance) {
                    std::fprintf(stderr, "zelvora-art: the glyph '%c' leaves its cell\n", character);
                    return std::nullopt;
                }
                strip.indices[std::size_t(1 + y) * std::size_t(width) + std::size_t(left + column)] = 0;
            }
        left += advance;
    }
    return strip;
}

struct Output {
    std::string folder;
    bool ok = true;

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = folder + "/" + name;
        if (!art::WriteFile(path, bytes)) {
            std::fprintf(stderr, "zelvora-art: cannot write '%s'\n", path.c_str());
            ok = false;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelvora-art RES_FOLDER\n");
        return 2;
    }

    Output bitmaps{std::string(argv[1]) + "/bitmaps"};
    Output icons{std::string(argv[1]) + "/icons"};

    const QImage fighterShape = Silhouette(QSize(50, 71), FighterShape());
    const QImage fighter = CutImage(QSize(50, 70), fighterShape, FighterPalette()[0], PaintFighter);
    bitmaps.Write("132-fighter.bmp", art::IndexedBmp(art::Quantize(fighter, FighterPalette()), 4));
    bitmaps.Write("133-fighter-cutout.bmp", art::IndexedBmp(Mask(fighterShape, 71, true), 1));
    bitmaps.Write("134-fighter-footprint.bmp", art::IndexedBmp(AsEightBit(Mask(fighterShape, 71, false)), 8));

    const QImage missileShape = Silhouette(QSize(25, 35), MissileShape());
    const QImage missile = CutImage(QSize(25, 35), missileShape, qRgb(255, 255, 255), PaintMissile);
    bitmaps.Write("135-missile.bmp", art::IndexedBmp(art::Quantize(missile, GreyPalette()), 4));
    bitmaps.Write("136-missile-footprint.bmp", art::IndexedBmp(AsEightBit(Mask(missileShape, 35, false)), 8));
    bitmaps.Write("137-missile-cutout.bmp", art::IndexedBmp(AsEightBit(Mask(missileShape, 35, true)), 8));

    const QImage enemyShape = Silhouette(QSize(40, 40), EnemyShape());
    bitmaps.Write("138-enemy.bmp",
                  art::TrueColourBmp(CutImage(QSize(40, 40), enemyShape, qRgb(255, 255, 255), PaintEnemy)));
    bitmaps.Write("139-enemy-cutout.bmp", art::IndexedBmp(AsEightBit(Mask(enemyShape, 40, true)), 8));
    bitmaps.Write("140-enemy-footprint.bmp", art::IndexedBmp(AsEightBit(Mask(enemyShape, 40, false)), 8));

    bitmaps.Write("143-background.bmp", art::IndexedBmp(Background(), 8));

    icons.Write("128-zelvora.ico", art::IconFile({{MainIcon(kIconDesign), {}}}));
    icons.Write("129-document.ico", art::IconFile({{DocumentIcon(32), VgaPalette()}, {DocumentIcon(16), VgaPalette()}}));

    // The desktop's icons, one drawing per size a launcher asks for.
    Output desktop{std::string(argv[1]) + "/icons/hicolor"};
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QByteArray png;
        QBuffer buffer(&png);
        MainIcon(size).save(&buffer, "PNG");
        desktop.Write(std::to_string(size) + ".png", std::vector<std::uint8_t>(png.begin(), png.end()));
    }
    const QByteArray svg = ScalableIcon();
    desktop.Write("scalable.svg", std::vector<std::uint8_t>(svg.begin(), svg.end()));

    // Text needs Qt's font database, which needs the application object;
    // made last, as its default font would find its way into the SVG.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<Indexed> font = SystemFontStrip();
    if (!font)
        return 1;
    bitmaps.Write("144-system-font.bmp", art::IndexedBmp(*font, 1));
    return bitmaps.ok && icons.ok && desktop.ok ? 0 : 1;
}
