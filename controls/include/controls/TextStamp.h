#pragma once
// Text for the controls' images, drawn glyph by glyph at whole-pixel advances
// from glyphs rendered once, without antialiasing. Sizes are given as the
// height of the character cell (ascent plus descent), as the window's layout
// gives them for "Arial"; the family used is its metric-compatible
// "Liberation Sans". Drawing allocates nothing, so the timer's time display
// can use it.
#include <QFont>
#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace reviv {

class TextStamp {
public:
    static constexpr const char* DefaultFamily = "Liberation Sans";

    // Printable ASCII only; any other character is drawn as '?'.
    explicit TextStamp(int cellHeight, QFont::Weight weight = QFont::Normal,
                       const char* family = DefaultFamily);

    int cellHeight() const { return cellHeight_; }
    // Pixel size of the font's em square for a cell height.
    static int emPixels(int cellHeight);
    // Row of the baseline in the cell.
    static int baseline(int cellHeight);
    const QFont& font() const { return font_; }

    // Width of the text: the sum of its characters' advances.
    int width(std::string_view text) const;
    // Draws the text with the top left corner of its cell at (x, y) in
    // `colour`; with a background, the cell box (width x cellHeight) is
    // filled with it first.
    void draw(QImage& image, int x, int y, std::string_view text, QRgb colour,
              std::optional<QRgb> background = std::nullopt) const;

private:
    static constexpr int First = 32, Last = 126;
    struct InkPixel {
        int16_t dx;
        int16_t dy;
    };
    struct Glyph {
        int advance = 0;
        uint32_t first = 0;  // into ink_
        uint32_t count = 0;
    };
    const Glyph& glyph(char c) const;

    int cellHeight_;
    QFont font_;
    std::array<Glyph, Last - First + 1> glyphs_{};
    std::vector<InkPixel> ink_;
};

}  // namespace reviv
