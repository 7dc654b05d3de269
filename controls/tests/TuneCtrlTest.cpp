#include <gtest/gtest.h>

#include <QPalette>
#include <algorithm>
#include <string>

#include "ControlTestSupport.h"
#include "controls/CTuneCtrl.h"
#include "controls/DialogUnits.h"
#include "controls/TuneGeometry.h"

namespace reviv {
namespace {

using test::countColour;
using test::pixel;
using test::rgb;

TEST(TuneGeometry, MarksLabelTheNoteAOfEveryOctave) {
    const char* labels[] = {" 27.5 Hz", " 55 Hz", " 110 Hz", " 220 Hz", " 440 Hz", " 880 Hz", " 1760 Hz", " 3520 Hz"};
    const int xs[] = {-2, 46, 94, 142, 190, 238, 286, 334};
    for (size_t k = 0; k < tune::MarkNotes.size(); ++k) {
        const int p = tune::MarkNotes[k];
        EXPECT_EQ(tune::markX(p), xs[k]);
        EXPECT_EQ(tune::labelText(tune::markFrequency(p), true), labels[k]);
    }
    EXPECT_EQ(tune::labelText(3520, false), " 3520");
    EXPECT_EQ(tune::markLineX(-1), -1);
    EXPECT_EQ(tune::markLineX(11), 46);
}

class TuneTest : public testing::Test {
protected:
    // The labels' text pixels in the columns from x to x + width.
    int textPixels(int x, int width) {
        return countColour(ruler.image(), CTuneCtrl::TextColour, QRect(x, 0, width, ruler.clientSize().height()));
    }
    int labelWidth(const std::string& text) { return ruler.labelFont().width(text); }

    CTuneCtrl ruler;
};

TEST_F(TuneTest, TheWindowsRulerLabelsUpTo1760HzAndMarksEveryA) {
    ruler.setGeometry(dlu::rect(10, 156, 237, 10));
    ASSERT_EQ(ruler.clientSize(), QSize(356, 16));
    const QImage& image = ruler.image();
    const int h = 16;
    for (int x : {46, 94, 142, 190, 238, 286, 334})
        EXPECT_EQ(countColour(image, CTuneCtrl::LineColour, QRect(x, 0, 1, h)), h) << x;
    // The mark of p = -1 is out of sight; column 0 holds part of the first label's cell.
    EXPECT_EQ(countColour(image, CTuneCtrl::LineColour, QRect(0, 0, 1, h)), 0);
    EXPECT_GT(textPixels(0, 46), 5);
    // Each label is its frequency's text on the text background, the mark line over its first column.
    for (int p : {11, 23, 35, 47, 59, 71}) {
        const int x = tune::markX(p);
        const std::string text = tune::labelText(tune::markFrequency(p), true);
        QImage expected(labelWidth(text), ruler.labelFont().cellHeight(), QImage::Format_RGB32);
        ruler.labelFont().draw(expected, 0, 0, text, CTuneCtrl::TextColour, CTuneCtrl::TextBackground);
        // ... up to the next mark's line, drawn after it.
        const int columns = std::min(expected.width(), tune::markX(p + 12) - x) - 1;
        EXPECT_EQ(image.copy(x + 1, 0, columns, expected.height()), expected.copy(1, 0, columns, expected.height()))
            << text;
    }
    // " 3520 Hz" and " 3520" at x = 334 do not fit: no label, only the mark line.
    ASSERT_GE(334 + labelWidth(" 3520"), 356);
    EXPECT_EQ(textPixels(335, 21), 0);
    // Text sits on its own grey background, over the window's.
    EXPECT_EQ(pixel(image, 47, 0), rgb(CTuneCtrl::TextBackground));
    EXPECT_EQ(pixel(image, 47, 15), rgb(ruler.palette().color(QPalette::Window).rgb()));
}

TEST_F(TuneTest, TheLastLabelLosesItsUnitWhereOnlyTheNumberFitsAndGoesWhereNothingFits) {
    const int full = labelWidth(" 3520 Hz"), shortWidth = labelWidth(" 3520");
    struct Case {
        int width;
        int expectedTextWidth;  // 0 = no label
    };
    for (Case c : {Case{334 + full + 1, full}, Case{334 + full, shortWidth}, Case{334 + shortWidth + 1, shortWidth},
                   Case{334 + shortWidth, 0}}) {
        ruler.setGeometry(0, 0, c.width, 16);
        EXPECT_EQ(countColour(ruler.image(), CTuneCtrl::TextBackground, QRect(335, 0, c.width, 1)),
                  std::max(0, c.expectedTextWidth - 1))
            << c.width;  // the cell's first column is under the mark line
        EXPECT_EQ(countColour(ruler.image(), CTuneCtrl::LineColour, QRect(334, 0, 1, 16)), 16);
    }
}

}  // namespace
}  // namespace reviv
