#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ControlTestSupport.h"
#include "DetectorAccess.h"
#include "controls/CResponseCurveCtrl.h"
#include "controls/DialogUnits.h"
#include "controls/ResponseCurveGeometry.h"

namespace reviv {
namespace {

using test::countColour;
using test::pixel;
using test::rgb;

class ResponseCurveTest : public testing::Test {
protected:
    ResponseCurveTest() { curveCtrl.setGeometry(dlu::rect(284, 38, 98, 90)); }
    int w() { return curveCtrl.clientSize().width(); }
    int h() { return curveCtrl.clientSize().height(); }
    // Rows of the curve's pixels in a column.
    std::vector<int> curveRows(int x) {
        std::vector<int> rows;
        for (int y = 0; y < h(); ++y)
            if (curveCtrl.image().pixel(x, y) == CResponseCurveCtrl::CurveColour) rows.push_back(y);
        return rows;
    }

    test::DetectorAccess access;
    CResponseCurveCtrl curveCtrl{access};
};

TEST_F(ResponseCurveTest, TheAxisSpansTwoSemitonesEitherSide) {
    EXPECT_DOUBLE_EQ(curve::ratioAt(0, 147), std::pow(2.0, -1.0 / 6));
    EXPECT_NEAR(curve::ratioAt(147, 147), std::pow(2.0, 1.0 / 6), 1e-12);
    EXPECT_NEAR(curve::ratioAt(50, 100), 1.0, 1e-15);
    EXPECT_EQ(curve::responseRow(50, 100, 146, 0.017), 0);
    EXPECT_EQ(curve::levelRow(146, 1.0f), 0);
    EXPECT_EQ(curve::levelRow(146, 0.0f), 146);
    EXPECT_EQ(curve::levelRow(146, 0.5f), 73);
}

TEST_F(ResponseCurveTest, TheCurvePeaksAtTheNoteAndMeetsTheNeighbourLevelAtTheUpperMark) {
    ASSERT_EQ(curveCtrl.clientSize(), QSize(147, 146));
    for (int selectivity : {0, 250, 500, 750, 1000}) {
        ASSERT_TRUE(access.detector.setSelectivityPosition(selectivity) || selectivity == 500);
        access.detector.computeSharpness();
        curveCtrl.redraw();
        const CurveValues v = access.curveValues();
        const int yn = curve::levelRow(h(), v.neighbourLeak);
        // The curve runs through the row of the response in every column, where
        // no line drawn after it (grid, peak, levels) covers it.
        const QImage& image = curveCtrl.image();
        int shown = 0;
        for (int x = 0; x < w(); ++x) {
            const QRgb c = image.pixel(x, curve::responseRow(x, w(), h(), v.bandwidth));
            if (c == CResponseCurveCtrl::CurveColour)
                ++shown;
            else
                EXPECT_TRUE(c == CResponseCurveCtrl::GridColour || c == CResponseCurveCtrl::SharpnessColour) << x;
        }
        EXPECT_GT(shown, w() * 3 / 4) << selectivity;
        // At the upper mark the curve passes through the lower dotted line,
        // up to the rounding of the column; at the lower mark it lies a little above it.
        EXPECT_NEAR(curve::responseRow(curve::upperMark(w()), w(), h(), v.bandwidth), yn, 1) << selectivity;
        EXPECT_LE(curve::responseRow(curve::lowerMark(w()), w(), h(), v.bandwidth), yn) << selectivity;
        // Beside the upper mark's grid line the curve is drawn near that row.
        for (int x : {curve::upperMark(w()) - 1, curve::upperMark(w()) + 1}) {
            const auto rows = curveRows(x);
            ASSERT_FALSE(rows.empty()) << x;
            EXPECT_LE(rows.front(), yn + 3);
            EXPECT_GE(rows.back(), yn - 3);
        }
    }
}

TEST_F(ResponseCurveTest, GridPeakAndDottedLevels) {
    const QImage& image = curveCtrl.image();
    const CurveValues v = access.curveValues();
    const int ys = curve::levelRow(h(), v.sharpnessLeak), yn = curve::levelRow(h(), v.neighbourLeak);
    // Grid lines at the marks; the peak's tip covers the note's line in row 0.
    for (int q : {36, 73, 110})
        EXPECT_EQ(countColour(image, CResponseCurveCtrl::GridColour, QRect(q, 1, 1, h() - 1)), h() - 1) << q;
    EXPECT_EQ(pixel(image, 73, 0), rgb(CResponseCurveCtrl::SharpnessColour));
    EXPECT_EQ(pixel(image, 36, 0), rgb(CResponseCurveCtrl::GridColour));
    // The peak from the lower mark's foot up to the top of the note's line and down again.
    EXPECT_EQ(pixel(image, 37, ys) == rgb(CResponseCurveCtrl::SharpnessColour) ||
                  pixel(image, 37, ys - 1) == rgb(CResponseCurveCtrl::SharpnessColour),
              true);
    EXPECT_GT(countColour(image, CResponseCurveCtrl::SharpnessColour, QRect(37, 0, 36, h())), 30);
    EXPECT_GT(countColour(image, CResponseCurveCtrl::SharpnessColour, QRect(74, 0, 36, h())), 30);
    // Dotted: every other pixel of the level rows, away from the curve and the grid.
    for (int y : {ys, yn})
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(pixel(image, x, y), rgb(x % 2 == 0 ? CResponseCurveCtrl::LevelColour : CResponseCurveCtrl::Background))
                << x << "," << y;
}

TEST_F(ResponseCurveTest, SharpnessAtTheEndsMovesTheUpperLevel) {
    ASSERT_TRUE(access.detector.setSharpnessPosition(1000));
    curveCtrl.redraw();
    CurveValues v = access.curveValues();
    EXPECT_FLOAT_EQ(v.sharpnessLeak, v.neighbourLeak);
    EXPECT_EQ(curve::levelRow(h(), v.sharpnessLeak), curve::levelRow(h(), v.neighbourLeak));

    ASSERT_TRUE(access.detector.setSharpnessPosition(0));
    curveCtrl.redraw();
    v = access.curveValues();
    EXPECT_FLOAT_EQ(v.sharpnessLeak, 1.0f);
    // The peak degenerates into a line along the top row, under the dotted level line.
    const QRect top(36, 0, 110 - 36, 1);
    EXPECT_EQ(countColour(curveCtrl.image(), CResponseCurveCtrl::SharpnessColour, top) +
                  countColour(curveCtrl.image(), CResponseCurveCtrl::LevelColour, top),
              top.width());
    EXPECT_EQ(countColour(curveCtrl.image(), CResponseCurveCtrl::SharpnessColour, top), top.width() / 2);
    EXPECT_EQ(countColour(curveCtrl.image(), CResponseCurveCtrl::SharpnessColour, QRect(0, 1, w(), h() - 1)), 0);
}

TEST_F(ResponseCurveTest, TheHighlightLightensTheBackground) {
    const QRect corner(1, h() - 3, 3, 2);  // below every line
    EXPECT_EQ(countColour(curveCtrl.image(), CResponseCurveCtrl::Background, corner), 6);
    curveCtrl.setHighlight(true);
    EXPECT_TRUE(curveCtrl.highlight());
    EXPECT_EQ(countColour(curveCtrl.image(), CResponseCurveCtrl::HighlightBackground, corner), 6);
    curveCtrl.setHighlight(false);
    EXPECT_EQ(countColour(curveCtrl.image(), CResponseCurveCtrl::Background, corner), 6);
}

}  // namespace
}  // namespace reviv
