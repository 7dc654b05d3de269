/*
 * Tests the four-bar harmonic model control, which edits the detector's harmonic scale. A click or
 * drag sets the bar under the pointer from the pointer's row. Bars are drawn bevelled, with a fill
 * that turns cyan while the left button is held, and labels 1 to 4 stand left of the bars. The
 * row-to-value and bar-top rules are also checked on their own, including their limits and a
 * one-row height.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <array>

#include "ControlTestSupport.h"
#include "DetectorAccess.h"
#include "controls/CHarmonicModelCtrl.h"
#include "controls/DialogUnits.h"
#include "controls/HarmonicModelGeometry.h"

namespace reviv {
namespace {

using test::boundsOf;
using test::countColour;
using test::pixel;
using test::rgb;
using Scale = std::array<int32_t, 4>;

class HarmonicModelTest : public testing::Test {
protected:
    // gtest builds the fixture with no argument, so the control is 86 by 100 here.
    explicit HarmonicModelTest(QRect place = QRect(0, 0, 86, 100)) { model.setGeometry(place); }

    void click(QPoint p) {
        model.leftButtonDown(p, Qt::LeftButton);
        model.leftButtonUp(p, {});
    }

    test::DetectorAccess access;
    CHarmonicModelCtrl model{access};
};

TEST_F(HarmonicModelTest, AClickSetsTheBarUnderItFromItsRow) {
    struct Case {
        QPoint point;
        int bar;  // -1: nothing changes
        int32_t value;
    };
    // 100 pixels high: the top row gives 1010, the bottom row 10.
    const Case cases[] = {
        {{10, 0}, 0, 1010},  {{17, 99}, 0, 10},  {{29, 50}, 1, 505},  {{36, 0}, 1, 1010}, {{48, 99}, 2, 10},
        {{67, 10}, 3, 909},  {{74, 98}, 3, 20},  {{9, 0}, -1, 0},     {{18, 0}, -1, 0},   {{28, 0}, -1, 0},
        {{37, 0}, -1, 0},    {{75, 0}, -1, 0},   {{85, 0}, -1, 0},    {{10, 100}, -1, 0}, {{10, -1}, -1, 0},
        {{-1, 50}, -1, 0},
    };
    // The expected values fit (h - row) * 1000 / (h - 1), truncated: with h 100, row 0 gives 1010
    // and row 50 gives 505. Columns 10 to 17, 29 to 36, 48 and 67 to 74 hit bars. Columns 9, 18,
    // 28, 37, 75 and 85, and rows outside 0..99, hit none.
    for (const Case& c : cases) {
        const Scale before = access.harmonicScale();
        click(c.point);
        Scale expected = before;
        if (c.bar >= 0) expected[static_cast<size_t>(c.bar)] = c.value;
        EXPECT_EQ(access.harmonicScale(), expected) << c.point.x() << "," << c.point.y();
    }
}

TEST(HarmonicModelGeometry, TheFundamentalIsAtLeastOneAndNothingHasAnUpperLimit) {
    // Row 100 lies below the picture and gives 0, but bar 0 is held at 1 or more.
    EXPECT_EQ(harmonics::valueAtRow(0, 100, 100), 1);
    EXPECT_EQ(harmonics::valueAtRow(1, 100, 100), 0);
    EXPECT_EQ(harmonics::valueAtRow(2, 130, 100), 0);
    EXPECT_EQ(harmonics::valueAtRow(0, 130, 100), 1);
    // No upper limit: row -100 gives 200 * 1000 / 99 = 2020.
    EXPECT_EQ(harmonics::valueAtRow(3, -100, 100), 2020);
    EXPECT_FALSE(harmonics::valueAtRow(0, 0, 1).has_value());  // one row: no input scale
    // barTop maps values back: 1000 reaches row 0, 1010 and a huge value give -1, and 9 and -5
    // give the bottom row, 100.
    EXPECT_EQ(harmonics::barTop(1010, 100), -1);
    EXPECT_EQ(harmonics::barTop(1000, 100), 0);
    EXPECT_EQ(harmonics::barTop(505, 100), 50);
    EXPECT_EQ(harmonics::barTop(9, 100), 100);
    EXPECT_EQ(harmonics::barTop(-5, 100), 100);
    EXPECT_EQ(harmonics::barTop(2000000000, 100), -1);
}

TEST_F(HarmonicModelTest, DraggingSetsEachBarThePointerPassesOver) {
    model.leftButtonDown({12, 80}, Qt::LeftButton);
    for (int x = 12; x <= 80; x += 3) model.mouseMove({x, 80}, Qt::LeftButton);
    model.leftButtonUp({80, 80}, {});
    // Each pass over a bar at row 80 sets it to 20 * 1000 / 99 = 202; steps of 3 columns land on
    // every bar.
    const int32_t v = *harmonics::valueAtRow(0, 80, 100);
    EXPECT_EQ(access.harmonicScale(), (Scale{v, v, v, v}));
    model.mouseMove({12, 0}, Qt::LeftButton);  // released: nothing
    EXPECT_EQ(access.harmonicScale()[0], v);
}

TEST_F(HarmonicModelTest, BarsAreBevelledAndCyanWhileTheButtonIsHeld) {
    // 1200 rises above the top, and 0 leaves bar 2 empty.
    access.setHarmonicScale({500, 1000, 0, 1200});
    model.redrawAll();
    const QImage& image = model.image();
    const int H = 100;
    // The top row is white from x to x + 7 and the left edge white to the bottom. The right edge x
    // + 8 is black below the top row, and the 7 columns between hold the fill.
    auto checkBar = [&](int bar, int top, QRgb fill) {
        const int x = harmonics::barLeft(bar);
        for (int y = 0; y < top; ++y) ASSERT_EQ(pixel(image, x + 4, y), rgb(CHarmonicModelCtrl::Background)) << y;
        EXPECT_EQ(pixel(image, x, top), rgb(CHarmonicModelCtrl::White));
        EXPECT_EQ(pixel(image, x + 7, top), rgb(CHarmonicModelCtrl::White));
        EXPECT_EQ(pixel(image, x + 8, top), rgb(CHarmonicModelCtrl::Background));
        EXPECT_EQ(pixel(image, x, H - 1), rgb(CHarmonicModelCtrl::White));
        EXPECT_EQ(pixel(image, x + 8, top + 1), rgb(CHarmonicModelCtrl::Black));
        EXPECT_EQ(pixel(image, x + 8, H - 1), rgb(CHarmonicModelCtrl::Black));
        EXPECT_EQ(countColour(image, fill, QRect(x + 1, top + 1, 7, H - top - 1)), 7 * (H - top - 1));
    };
    checkBar(0, 50, CHarmonicModelCtrl::Fill);
    checkBar(1, 0, CHarmonicModelCtrl::Fill);
    // Empty bar: background all the way down.
    EXPECT_EQ(countColour(image, CHarmonicModelCtrl::Background, QRect(harmonics::barLeft(2), 0, 9, H)), 9 * H);
    // Over the top: no top edge inside, sides to the top row.
    EXPECT_EQ(pixel(image, harmonics::barLeft(3), 0), rgb(CHarmonicModelCtrl::White));
    EXPECT_EQ(pixel(image, harmonics::barLeft(3) + 8, 0), rgb(CHarmonicModelCtrl::Black));
    EXPECT_EQ(pixel(image, harmonics::barLeft(3) + 4, 0), rgb(CHarmonicModelCtrl::Fill));

    model.leftButtonDown({5, 5}, Qt::LeftButton);  // on no bar: the bars still turn cyan
    EXPECT_TRUE(model.dragging());
    checkBar(0, 50, CHarmonicModelCtrl::DragFill);
    checkBar(1, 0, CHarmonicModelCtrl::DragFill);
    // While dragging, every bar is redrawn, so no normal fill remains anywhere.
    EXPECT_EQ(countColour(model.image(), CHarmonicModelCtrl::Fill, model.image().rect()), 0);
    model.leftButtonUp({5, 5}, {});
    EXPECT_FALSE(model.dragging());
    checkBar(0, 50, CHarmonicModelCtrl::Fill);
    EXPECT_EQ(countColour(model.image(), CHarmonicModelCtrl::DragFill, model.image().rect()), 0);
}

TEST_F(HarmonicModelTest, LabelsOneToFourStandLeftOfTheirBars) {
    const QImage& image = model.image();
    for (int i = 0; i < 4; ++i) {
        // Labels sit in rows 85 to 96, between labelX and the bar's left edge; both black ink and
        // the white cell must show.
        const QRect label(harmonics::labelX(i), 100 - 15, harmonics::barLeft(i) - harmonics::labelX(i), 12);
        EXPECT_GT(countColour(image, qRgb(0, 0, 0), label), 3) << i;
        EXPECT_GT(countColour(image, qRgb(255, 255, 255), label), 10) << i;
    }
    // The digits differ: no two labels are the same picture.
    EXPECT_NE(image.copy(4, 85, 6, 12), image.copy(23, 85, 6, 12));
}

TEST_F(HarmonicModelTest, ResetRestoresTheModelAndRedraws) {
    click({12, 0});
    click({30, 99});
    model.reset();
    // Reset puts back the same scale the control starts with, as the popup test also shows.
    EXPECT_EQ(access.harmonicScale(), (Scale{900, 860, 500, 200}));
    // 900 gives a top at row 10, and bar 3's 200 gives row 80.
    EXPECT_EQ(pixel(model.image(), harmonics::barLeft(0), 10), rgb(CHarmonicModelCtrl::White));
    EXPECT_EQ(pixel(model.image(), harmonics::barLeft(0) + 4, 9), rgb(CHarmonicModelCtrl::Background));
    EXPECT_EQ(pixel(model.image(), harmonics::barLeft(3), 80), rgb(CHarmonicModelCtrl::White));
}

TEST_F(HarmonicModelTest, TheRightButtonAsksForThePopup) {
    QSignalSpy spy(&model, &CHarmonicModelCtrl::popupRequested);
    model.rightButtonDown({12, 40}, Qt::RightButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toPoint(), model.mapToGlobal(QPoint(12, 40)));
    // The right button leaves the starting scale untouched.
    EXPECT_EQ(access.harmonicScale(), (Scale{900, 860, 500, 200}));
}

TEST(HarmonicModelPlace, TheWindowsControlIs86By106) {
    test::DetectorAccess access;
    CHarmonicModelCtrl model{access};
    model.setGeometry(dlu::rect(284, 160, 57, 65));
    // The window's place in dialog units gives 86 by 106, not the 100 rows of the other tests.
    EXPECT_EQ(model.clientSize(), QSize(86, 106));
    // Row 0 of 106 rows: 106 * 1000 / 105 = 1009.5, truncated to 1009.
    model.leftButtonDown({12, 0}, Qt::LeftButton);
    EXPECT_EQ(access.harmonicScale()[0], 1009);  // 106 / 0.105
}

}  // namespace
}  // namespace reviv
