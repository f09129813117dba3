#include "desktop/Icons.h"
#include "res/EmbeddedFiles.h"
#include "res/ResourceIds.h"
#include "view/QtTextPainter.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// The icons decode to what Qt's own icon reader makes of them, pixel for
// pixel once transparent pixels are taken as transparent whatever colour
// they hold: the 24-bit window icon and the 4-bit, two-image document icon.
TEST(IconFiles, DecodeAsQtsIconReaderDoes)
{
    for (const int id : {IDR_MAINFRAME, 129}) {
        SCOPED_TRACE(id);
        const auto file = resources::FindEmbedded("icon/" + std::to_string(id));
        ASSERT_TRUE(file.has_value());
        QByteArray bytes(reinterpret_cast<const char*>(file->data()), qsizetype(file->size()));
        QBuffer buffer(&bytes);
        const QImage qts = QImageReader(&buffer, "ico").read();
        const QImage ours = IconImage(id);
        ASSERT_FALSE(qts.isNull());
        ASSERT_EQ(ours.size(), qts.size());
        EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  qts.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_TRUE(ours.hasAlphaChannel());
    }
    EXPECT_TRUE(IconImage(IDB_FIGHTER).isNull());
}

// Qt's glyphs land black at the text's corner, over the sky or over a white
// box, and nothing outside the text's box changes.
TEST(QtTextPainter, DrawsBlackGlyphsInsideTheTextsBox)
{
    const Pixel sky = Rgb(0x60, 0x90, 0xD0);
    const CQtTextPainter painter;
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque);
        CBitmap target;
        target.Create(200, 60, sky);
        painter.Paint(target, CPoint{10, 10}, "SCORE: 0", opaque);
        int black = 0;
        int white = 0;
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x) {
                const Pixel pixel = target.At(x, y);
                if (pixel == sky)
                    continue;
                EXPECT_TRUE(x >= 10 && y >= 10 && y < 40) << x << ", " << y;
                black += pixel == kBlack;
                white += pixel == kWhite;
            }
        EXPECT_GT(black, 20);
        EXPECT_EQ(white > 0, opaque);
    }
}

} // namespace
