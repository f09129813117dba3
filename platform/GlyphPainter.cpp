#include "GlyphPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace glyphs {
namespace {

// The screen's default font is a bold sans-serif face about 16 pixels tall.
const QFont& DefaultFont()
{
    static const QFont font = [] {
        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setStyleHint(QFont::SansSerif);
        chosen.setBold(true);
        chosen.setPixelSize(13);
        return chosen;
    }();
    return font;
}

} // namespace

void Paint(CBitmap& target, CPoint topLeft, std::string_view text, bool opaque)
{
    if (!qGuiApp)
        return;
    // The image shares the bitmap's pixels, so the glyphs land in place.
    QImage image(reinterpret_cast<uchar*>(target.MutableRow(0)), target.Width(), target.Height(),
                 target.Width() * int(sizeof(Pixel)), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(DefaultFont());
    const QString string = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QFontMetrics metrics(DefaultFont());
    if (opaque)
        painter.fillRect(QRect(topLeft.x, topLeft.y, metrics.horizontalAdvance(string), metrics.height()), Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(topLeft.x, topLeft.y + metrics.ascent()), string);
}

} // namespace glyphs
