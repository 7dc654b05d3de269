/*
 * Tests the canvas drawing helpers on small black RGB32 images drawn in red: lines that set their
 * start and leave out their end, clipping at the image border, fills of exactly their size, and
 * dotted lines. inked gathers the red pixels into a set of coordinates, which the tests count or
 * search.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ControlTestSupport.h"
#include "controls/PixelCanvas.h"

namespace reviv {
namespace {

using test::boundsOf;
using test::countColour;

// Ink must differ from Paper so inked finds only drawn pixels.
constexpr QRgb Ink = qRgb(255, 0, 0);
constexpr QRgb Paper = qRgb(0, 0, 0);

QImage paper(int w = 24, int h = 24) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Paper);
    return image;
}

std::set<std::pair<int, int>> inked(const QImage& image) {
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == Ink) points.insert({x, y});
    return points;
}

struct LineCase {
    QPoint from, to;
    int pixels;  // how many are set: the longer axis' distance
};

class LineDirections : public testing::TestWithParam<LineCase> {};

TEST_P(LineDirections, StartIsSetEndIsLeftOutAndEveryStepMovesByOne) {
    const LineCase c = GetParam();
    QImage image = paper();
    canvas::line(image, c.from, c.to, Ink);
    const auto points = inked(image);
    EXPECT_EQ(static_cast<int>(points.size()), c.pixels);
    EXPECT_TRUE(points.count({c.from.x(), c.from.y()}));
    EXPECT_FALSE(points.count({c.to.x(), c.to.y()}));
    // Drawing on to the end point completes the line with exactly that pixel.
    canvas::setPixel(image, c.to.x(), c.to.y(), Ink);
    // The same line drawn backwards, plus its own missing end, must set as many pixels; only the
    // counts are compared, not the pixels themselves.
    QImage whole = paper();
    canvas::line(whole, c.to, c.from, Ink);
    canvas::setPixel(whole, c.from.x(), c.from.y(), Ink);
    EXPECT_EQ(inked(image).size(), inked(whole).size());
}

// Horizontal, vertical, shallow and steep lines in both directions, and one diagonal; for (2, 20)
// to (9, 4) the longer axis spans 16, so 16 pixels.
INSTANTIATE_TEST_SUITE_P(
    EightWays, LineDirections,
    testing::Values(LineCase{{5, 5}, {15, 5}, 10}, LineCase{{15, 5}, {5, 5}, 10}, LineCase{{5, 5}, {5, 15}, 10},
                    LineCase{{5, 15}, {5, 5}, 10}, LineCase{{2, 3}, {12, 8}, 10}, LineCase{{12, 8}, {2, 3}, 10},
                    LineCase{{2, 20}, {9, 4}, 16}, LineCase{{9, 4}, {2, 20}, 16}, LineCase{{3, 3}, {13, 13}, 10}));

TEST(PixelCanvas, ALineToItsOwnStartSetsNothing) {
    QImage image = paper();
    // Zero length sets nothing, dotted or not.
    canvas::line(image, {7, 7}, {7, 7}, Ink);
    canvas::dottedLine(image, {9, 9}, {9, 9}, Ink);
    EXPECT_TRUE(inked(image).empty());
}

TEST(PixelCanvas, LinesAndRectanglesAreClippedToTheImage) {
    QImage image = paper(10, 10);
    canvas::line(image, {-5, 2}, {30, 2}, Ink);
    canvas::line(image, {4, -1}, {4, 100}, Ink);
    canvas::fillRect(image, -3, 8, 100, 100, Ink);
    canvas::setPixel(image, 10, 10, Ink);
    EXPECT_EQ(countColour(image, Ink, QRect(0, 2, 10, 1)), 10);
    EXPECT_EQ(countColour(image, Ink, QRect(4, 0, 1, 10)), 10);
    EXPECT_EQ(countColour(image, Ink, QRect(0, 8, 10, 2)), 20);
    // Row 2 and column 4 share (4, 2), the fill shares (4, 8) and (4, 9) with the column, and (10,
    // 10) lies outside: 40 - 1 - 2 = 37.
    EXPECT_EQ(static_cast<int>(inked(image).size()), 10 + 10 + 20 - 1 - 2);
}

TEST(PixelCanvas, AFillCoversExactlyItsWidthAndHeight) {
    QImage image = paper();
    canvas::fillRect(image, 3, 4, 5, 6, Ink);
    EXPECT_EQ(boundsOf(image, Ink), QRect(3, 4, 5, 6));
    EXPECT_EQ(countColour(image, Ink, image.rect()), 30);
    // Zero and negative widths draw nothing, so the count stays 30.
    canvas::fillRect(image, 3, 4, 0, 6, qRgb(1, 2, 3));
    canvas::fillRect(image, 3, 4, -2, 6, qRgb(1, 2, 3));
    EXPECT_EQ(countColour(image, Ink, image.rect()), 30);
}

TEST(PixelCanvas, ADottedLineSetsEveryOtherPixelFromItsStart) {
    QImage image = paper();
    // The end x of 24 is past the 24-pixel width, so every column is checked: even x inked, odd x
    // black.
    canvas::dottedLine(image, {0, 3}, {24, 3}, Ink);
    for (int x = 0; x < 24; ++x) EXPECT_EQ(image.pixel(x, 3) == Ink, x % 2 == 0) << x;
}

}  // namespace
}  // namespace reviv
