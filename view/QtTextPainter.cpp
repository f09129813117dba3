#include "QtTextPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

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

// How much each pixel of a text's box is covered by its glyphs, 0 to 255.
struct Coverage {
    QString text;
    QImage alpha; // Format_Alpha8
};

// The score line is the same text paint after paint: its glyphs are laid
// out once, and a paint only blends them in.
const Coverage& CoverageOf(const QString& text)
{
    static Coverage last;
    if (last.text != text || last.alpha.isNull()) {
        const QFontMetrics metrics(DefaultFont());
        QImage alpha(std::max(1, metrics.horizontalAdvance(text)), metrics.height(), QImage::Format_Alpha8);
        alpha.fill(Qt::transparent);
        QPainter painter(&alpha);
        painter.setFont(DefaultFont());
        painter.setPen(Qt::black);
        painter.drawText(QPoint(0, metrics.ascent()), text);
        painter.end();
        last = Coverage{text, std::move(alpha)};
    }
    return last;
}

} // namespace

void CQtTextPainter::Paint(CBitmap& target, CPoint topLeft, std::string_view text, bool opaque) const
{
    if (!qGuiApp)
        return;
    const Coverage& coverage = CoverageOf(QString::fromUtf8(text.data(), qsizetype(text.size())));
    const int first = std::max(0, -topLeft.x);
    const int last = std::min(coverage.alpha.width(), target.Width() - topLeft.x);
    const int top = std::max(0, -topLeft.y);
    const int bottom = std::min(coverage.alpha.height(), target.Height() - topLeft.y);
    for (int y = top; y < bottom; ++y) {
        const uchar* alpha = coverage.alpha.constScanLine(y);
        Pixel* row = target.MutableRow(topLeft.y + y) + topLeft.x;
        for (int x = first; x < last; ++x) {
            // Black glyphs over the pixel, or over the white box of an opaque text.
            const Pixel under = opaque ? kWhite : row[x];
            const unsigned keep = 255u - alpha[x];
            const unsigned red = ((under >> 16) & 0xFF) * keep / 255;
            const unsigned green = ((under >> 8) & 0xFF) * keep / 255;
            const unsigned blue = (under & 0xFF) * keep / 255;
            row[x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
}
