/*
 * Tests timeText's formatting and CTimeCtrl, the two-line time panel: the position line at row 5
 * and the length line at row 20, their colours, the recording colour, and the panel's size at its
 * place in the window. TimeTest cuts each line's cell from the control's image and compares it
 * with what the control's font draws in the expected colour on the panel's Background grey.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ControlTestSupport.h"
#include "controls/CTimeCtrl.h"
#include "controls/DialogUnits.h"
#include "controls/TimeText.h"

namespace reviv {
namespace {

using test::boundsOf;
using test::countColour;

TEST(TimeText, HoursMinutesSecondsAndMilliseconds) {
    struct Case {
        uint32_t ms;
        const char* text;
    };
    // 3723004 ms is 1 h 2 min 3 s 4 ms. Hours are not wrapped, so 360000000 ms gives 100 h and the
    // largest uint32, 4294967295, gives 1193 h.
    for (Case c : {Case{0, "00:00:00.000"}, Case{3723004, "01:02:03.004"}, Case{4294967295u, "1193:02:47.295"},
                   Case{59999, "00:00:59.999"}, Case{360000000, "100:00:00.000"}, Case{999, "00:00:00.999"}})
        EXPECT_EQ(timeText(c.ms).view(), c.text) << c.ms;
}

class TimeTest : public testing::Test {
protected:
    // Wider than the window's place (59 x 37), so that the longest text fits whole.
    TimeTest() { time.setGeometry(0, 0, 100, 37); }

    // The line's picture: the cell at (2, y) of the given text's width.
    QImage line(int y, const std::string& text) {
        return time.image().copy(CTimeCtrl::TextX, y, time.font().width(text), time.font().cellHeight());
    }
    // What the font draws for the text in that colour, on the panel's grey.
    QImage expected(const std::string& text, QRgb colour) {
        QImage image(time.font().width(text), time.font().cellHeight(), QImage::Format_RGB32);
        image.fill(CTimeCtrl::Background);
        // No background colour is passed, so the expected image is bare glyphs on Background, as
        // the panel draws them.
        time.font().draw(image, 0, 0, text, colour);
        return image;
    }

    CTimeCtrl time;
};

TEST_F(TimeTest, BothLinesShowTheirTimeInTheirColours) {
    EXPECT_EQ(line(5, "00:00:00.000"), expected("00:00:00.000", CTimeCtrl::PositionColour));
    EXPECT_EQ(line(20, "00:00:00.000"), expected("00:00:00.000", CTimeCtrl::LengthColour));
    time.showLength(3723004);
    time.showPosition(4294967295u, false);
    EXPECT_EQ(line(20, "01:02:03.004"), expected("01:02:03.004", CTimeCtrl::LengthColour));
    EXPECT_EQ(line(5, "1193:02:47.295"), expected("1193:02:47.295", CTimeCtrl::PositionColour));
    // The texts lie where they belong: upper from row 5, lower from row 20, from column 2.
    const QRect upper = boundsOf(time.image(), CTimeCtrl::PositionColour);
    EXPECT_GE(upper.top(), 5);
    // A 12-pixel cell starting at row 5 ends before row 17.
    EXPECT_LT(upper.bottom(), 5 + 12);
    EXPECT_GE(upper.left(), 2);
    const QRect lower = boundsOf(time.image(), CTimeCtrl::LengthColour);
    EXPECT_GE(lower.top(), 20);
    EXPECT_LT(lower.bottom(), 20 + 12);
}

TEST(TimePlace, TheWindowsTimeDisplayIs59By37) {
    CTimeCtrl time;
    time.setGeometry(dlu::rect(284, 252, 39, 23));
    // The dialog-unit rectangle of 39 x 23 becomes 59 x 37 pixels, and the image matches the
    // client area.
    EXPECT_EQ(time.clientSize(), QSize(59, 37));
    EXPECT_EQ(time.image().size(), QSize(59, 37));
}

TEST_F(TimeTest, TheUpperLineIsRedWhileRecording) {
    time.showPosition(3723004, true);
    EXPECT_EQ(line(5, "01:02:03.004"), expected("01:02:03.004", CTimeCtrl::RecordingColour));
    EXPECT_EQ(countColour(time.image(), CTimeCtrl::PositionColour, time.image().rect()), 0);
    time.setRecording(false);
    // setRecording is followed by drawPosition, which redraws the stored time in the plain
    // position colour.
    time.drawPosition();
    EXPECT_EQ(countColour(time.image(), CTimeCtrl::RecordingColour, time.image().rect()), 0);
    EXPECT_EQ(line(5, "01:02:03.004"), expected("01:02:03.004", CTimeCtrl::PositionColour));
}

TEST_F(TimeTest, AShorterTextLeavesTheTailOfTheLongerOneUntilTheNextPaint) {
    time.showPosition(4294967295u, false);
    const int longWidth = time.font().width("1193:02:47.295");
    const int shortWidth = time.font().width("00:00:01.000");
    const QRect tail(CTimeCtrl::TextX + shortWidth, 5, longWidth - shortWidth, 12);
    // The long text's columns past the short text's width hold ink; after the shorter text is
    // shown they must hold exactly as much.
    const int tailInk = countColour(time.image(), CTimeCtrl::PositionColour, tail);
    ASSERT_GT(tailInk, 0);
    time.showPosition(1000, false);
    EXPECT_EQ(countColour(time.image(), CTimeCtrl::PositionColour, tail), tailInk);
    // A repaint (here: a new size) clears it.
    time.resize(time.width() + 1, time.height());
    EXPECT_EQ(countColour(time.image(), CTimeCtrl::PositionColour, tail), 0);
    EXPECT_EQ(line(5, "00:00:01.000"), expected("00:00:01.000", CTimeCtrl::PositionColour));
}

}  // namespace
}  // namespace reviv
