/*
 * Tests TextStamp, a fixed-cell text drawer: its em size and baseline per cell height, its width
 * as the sum of whole-pixel advances, and its drawing. The drawing must match QPainter drawing
 * each glyph at the same integer pen positions. reference() builds that expected image, and the
 * drawing tests compare whole images and, through test::boundsOf, where each colour lies.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <string>

#include "ControlTestSupport.h"
#include "controls/TextStamp.h"

namespace reviv {
namespace {

using test::boundsOf;

constexpr QRgb Ink = qRgb(255, 0, 0);
constexpr QRgb Back = qRgb(192, 192, 192);
constexpr QRgb Box = qRgb(255, 255, 255);

TEST(TextStamp, CellHeightsBecomeTheFamilysEmSizeAndBaseline) {
    struct Case {
        int cell, em, baseline;
    };
    // For a 12-pixel cell the font is 11 pixels with the baseline 10 pixels below the cell's top;
    // 13 gives 12 and 11, and 16 gives 14 and 13.
    for (Case c : {Case{12, 11, 10}, Case{13, 12, 11}, Case{16, 14, 13}}) {
        EXPECT_EQ(TextStamp::emPixels(c.cell), c.em) << c.cell;
        EXPECT_EQ(TextStamp::baseline(c.cell), c.baseline) << c.cell;
    }
    const TextStamp stamp(12);
    EXPECT_EQ(stamp.font().family(), QString("Liberation Sans"));
    // QFontInfo reports the font actually resolved, so this fails when another font stands in for
    // the requested family.
    EXPECT_EQ(QFontInfo(stamp.font()).family(), QString("Liberation Sans")) << "fonts-liberation is not installed";
}

TEST(TextStamp, WidthIsTheSumOfWholePixelAdvances) {
    const TextStamp stamp(12);
    const QFontMetrics metrics(stamp.font());
    const std::string text = "01:02:03.004";
    int sum = 0;
    // Advances are summed one character at a time, so the expected width takes no account of pairs
    // of characters.
    for (char c : text) sum += metrics.horizontalAdvance(QChar(c));
    EXPECT_EQ(stamp.width(text), sum);
    EXPECT_EQ(stamp.width(""), 0);
    // Characters outside printable ASCII stand as '?'.
    EXPECT_EQ(stamp.width("\x01\xe9"), 2 * metrics.horizontalAdvance(QChar('?')));
}

// The reference: each character drawn by QPainter at the same whole-pixel pen positions.
QImage reference(const TextStamp& stamp, const std::string& text, QPoint at) {
    QImage image(160, 30, QImage::Format_RGB32);
    image.fill(Back);
    QPainter painter(&image);
    painter.setFont(stamp.font());
    painter.setPen(QColor::fromRgb(Ink));
    painter.fillRect(QRect(at.x(), at.y(), stamp.width(text), stamp.cellHeight()), QColor::fromRgb(Box));
    const QFontMetrics metrics(stamp.font());
    int x = at.x();
    for (char c : text) {
        // drawText takes the baseline's y, so this is the cell's top plus the baseline offset.
        painter.drawText(x, at.y() + TextStamp::baseline(stamp.cellHeight()), QString(QChar(c)));
        x += metrics.horizontalAdvance(QChar(c));
    }
    return image;
}

TEST(TextStamp, DrawsWhatQPainterDrawsGlyphByGlyphOnAnOpaqueCell) {
    for (int cell : {12, 13, 16}) {
        const TextStamp stamp(cell);
        for (std::string text : {"01:02:03.004", " 27.5 Hz", "waveIn: Stopped", "4"}) {
            QImage image(160, 30, QImage::Format_RGB32);
            image.fill(Back);
            stamp.draw(image, 3, 4, text, Ink, Box);
            EXPECT_EQ(image, reference(stamp, text, {3, 4})) << cell << " '" << text << "'";
            // Only the two colours inside the cell, and nothing outside it but ink overhang.
            const QRect cellBox(3, 4, stamp.width(text), cell);
            // The union of the box and ink rectangles must equal the cell exactly.
            EXPECT_EQ(boundsOf(image, Box) | boundsOf(image, Ink), cellBox) << text;
        }
    }
}

TEST(TextStamp, WithoutBackgroundOnlyTheInkChanges) {
    const TextStamp stamp(12);
    QImage image(160, 30, QImage::Format_RGB32);
    image.fill(Back);
    stamp.draw(image, 2, 5, "88", Ink);
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != Back && image.pixel(x, y) != Ink) ++other;
    // Any blend of ink and grey would be a third colour; counting none shows the glyphs use the
    // ink alone and nothing else is painted.
    EXPECT_EQ(other, 0);
    const QRect ink = boundsOf(image, Ink);
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(QRect(2, 5, stamp.width("88"), 12).contains(ink));
}

}  // namespace
}  // namespace reviv
