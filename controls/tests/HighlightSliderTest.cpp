/*
 * Checks that CHighlightSlider emits beginCurveHighlight when a left-button press or a navigation
 * key starts an adjustment, and endCurveHighlight when it finishes; other buttons and keys emit
 * nothing. The fixture builds a slider at 500 in a 0..1000 range, and two spies count the
 * emissions. The spies are declared after the slider, so they are built after it and can connect
 * to it. Key events go through the key helper, so each test sets the auto-repeat flag itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "controls/CHighlightSlider.h"

namespace reviv {
namespace {

class HighlightSliderTest : public testing::Test {
protected:
    HighlightSliderTest() {
        slider.setRange(0, 1000);
        slider.setValue(500);
        // A 20 by 150 widget, so the mouse tests' point (10, 75) lies in its middle.
        slider.setGeometry(0, 0, 20, 150);
    }
    // sendEvent delivers synchronously, so the spies already count the effect when the call
    // returns.
    void key(QEvent::Type type, int code, bool autoRepeat = false) {
        QKeyEvent event(type, code, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(&slider, &event);
    }

    CHighlightSlider slider;
    QSignalSpy begins{&slider, &CHighlightSlider::beginCurveHighlight};
    QSignalSpy ends{&slider, &CHighlightSlider::endCurveHighlight};
};

TEST_F(HighlightSliderTest, PressingAndReleasingTheMouseHighlightsAndEnds) {
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, 75));
    EXPECT_EQ(begins.count(), 1);
    EXPECT_EQ(ends.count(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, 75));
    EXPECT_EQ(begins.count(), 1);
    EXPECT_EQ(ends.count(), 1);
    // The right button neither begins nor ends a highlight.
    QTest::mousePress(&slider, Qt::RightButton, Qt::NoModifier, QPoint(10, 75));
    QTest::mouseRelease(&slider, Qt::RightButton, Qt::NoModifier, QPoint(10, 75));
    EXPECT_EQ(begins.count(), 1);
    EXPECT_EQ(ends.count(), 1);
}

TEST_F(HighlightSliderTest, AHeldNavigationKeyHighlightsOnceAndEndsAtItsRelease) {
    key(QEvent::KeyPress, Qt::Key_Down);
    key(QEvent::KeyRelease, Qt::Key_Down, true);  // repeats come as release and press pairs
    key(QEvent::KeyPress, Qt::Key_Down, true);
    key(QEvent::KeyRelease, Qt::Key_Down, true);
    key(QEvent::KeyPress, Qt::Key_Down, true);
    EXPECT_EQ(begins.count(), 1);
    EXPECT_EQ(ends.count(), 0);
    key(QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_NE(slider.value(), 500);  // the slider still moves as usual
}

TEST_F(HighlightSliderTest, OnlyTheEightNavigationKeysHighlight) {
    const int navigation[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End,   Qt::Key_Home,
                              Qt::Key_Left,   Qt::Key_Up,       Qt::Key_Right, Qt::Key_Down};
    for (int code : navigation) {
        key(QEvent::KeyPress, code);
        key(QEvent::KeyRelease, code);
    }
    EXPECT_EQ(begins.count(), 8);
    EXPECT_EQ(ends.count(), 8);
    // Ordinary keys leave both counts at eight.
    for (int code : {Qt::Key_A, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Escape}) {
        key(QEvent::KeyPress, code);
        key(QEvent::KeyRelease, code);
    }
    EXPECT_EQ(begins.count(), 8);
    EXPECT_EQ(ends.count(), 8);
}

}  // namespace
}  // namespace reviv
