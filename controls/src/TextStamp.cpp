/*
 * Renders each character from First to Last once, with antialiasing off, and keeps only its dark
 * pixels as offsets in one shared ink list. Each glyph records where its run in that list starts,
 * how long it is, and its advance. draw stamps text by setting those pixels, clipped, at
 * successive advances, optionally over a background box one cell high. The font's pixel size and
 * baseline come from the cell height through the family's fixed vertical metrics.
 */
#include "controls/TextStamp.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "controls/PixelCanvas.h"

namespace reviv {

namespace {
// Vertical metrics of the family in font units: ascent 1854 and descent 434
// of a 2048-unit em.
constexpr double UnitsPerEm = 2048;
constexpr double AscentUnits = 1854;
constexpr double CellUnits = 1854 + 434;
// Room around a glyph's advance for ink that overhangs it.
constexpr int Margin = 3;
}  // namespace

int TextStamp::emPixels(int cellHeight) {
    // A 12-pixel cell: 12 * 2048 / 2288 = 10.74, rounded to an 11-pixel em.
    return static_cast<int>(std::lround(cellHeight * UnitsPerEm / CellUnits));
}

int TextStamp::baseline(int cellHeight) {
    // A 12-pixel cell: 12 * 1854 / 2288 = 9.72, a baseline at row 10 of the cell.
    return static_cast<int>(std::lround(cellHeight * AscentUnits / CellUnits));
}

TextStamp::TextStamp(int cellHeight, QFont::Weight weight, const char* family)
    : cellHeight_(cellHeight), font_(QString::fromLatin1(family)) {
    // At least 1 pixel, so a tiny cell still gives a valid pixel size.
    font_.setPixelSize(std::max(1, emPixels(cellHeight)));
    font_.setWeight(weight);
    font_.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font_);
    const int base = baseline(cellHeight);
    for (int c = First; c <= Last; ++c) {
        Glyph& g = glyphs_[static_cast<size_t>(c - First)];
        const QChar ch(static_cast<char16_t>(c));
        g.advance = metrics.horizontalAdvance(ch);
        g.first = static_cast<uint32_t>(ink_.size());
        // The margin on every side keeps ink that overhangs the advance or the cell inside the
        // rendered image.
        QImage cell(g.advance + 2 * Margin, cellHeight + 2 * Margin, QImage::Format_RGB32);
        cell.fill(Qt::white);
        {
            // Scoped so the painter ends before the pixels are read.
            QPainter painter(&cell);
            painter.setFont(font_);
            painter.setPen(Qt::black);
            painter.drawText(Margin, Margin + base, QString(ch));
        }
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < cell.width(); ++x) {
                // Pixels darker than mid grey count as ink. They are stored relative to the cell's
                // top-left, so an offset can be negative by up to Margin.
                if (qGray(cell.pixel(x, y)) < 128)
                    ink_.push_back({static_cast<int16_t>(x - Margin), static_cast<int16_t>(y - Margin)});
            }
        }
        g.count = static_cast<uint32_t>(ink_.size()) - g.first;
    }
}

const TextStamp::Glyph& TextStamp::glyph(char c) const {
    // Read as unsigned so bytes above 127 are not negative; codes outside the range use the '?'
    // glyph.
    const int code = static_cast<unsigned char>(c);
    return glyphs_[static_cast<size_t>((code >= First && code <= Last ? code : '?') - First)];
}

int TextStamp::width(std::string_view text) const {
    int w = 0;
    // A plain sum of advances; ink that overhangs either end is not counted.
    for (char c : text) w += glyph(c).advance;
    return w;
}

void TextStamp::draw(QImage& image, int x, int y, std::string_view text, QRgb colour,
                     std::optional<QRgb> background) const {
    // x, y is the top-left of the cell, not the baseline.
    if (background) canvas::fillRect(image, x, y, width(text), cellHeight_, *background);
    for (char c : text) {
        const Glyph& g = glyph(c);
        for (uint32_t k = g.first; k < g.first + g.count; ++k)
            canvas::setPixel(image, x + ink_[k].dx, y + ink_[k].dy, colour);
        x += g.advance;
    }
}

}  // namespace reviv
