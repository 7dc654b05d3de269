/*
 * Tests the equalizer strip over a real detector. Each note owns a 4-pixel column with its bar
 * centred at 4 * note + 2, and height maps to a value from 0 to 2000. Presses, drags and releases
 * are driven directly; values are read back through the access and pixels from the control's
 * image. The reset value 970 puts the marker one row below the middle line. Fast drags interpolate
 * the notes they skip, smooth applies a weighted five-point average, and the right button only
 * asks for a popup.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <array>

#include "ControlTestSupport.h"
#include "DetectorAccess.h"
#include "controls/CEqualizerCtrl.h"
#include "controls/DialogUnits.h"
#include "controls/EqualizerGeometry.h"

namespace reviv {
namespace {

using test::pixel;
using test::rgb;

class EqualizerTest : public testing::Test {
protected:
    // The control's place in the window, in dialog units, which comes out 135 pixels high.
    EqualizerTest() { eq.setGeometry(dlu::rect(10, 166, 237, 83)); }

    std::array<int32_t, NoteCount> values() const {
        std::array<int32_t, NoteCount> v{};
        for (int i = 0; i < NoteCount; ++i) v[static_cast<size_t>(i)] = access.equalizerPos(i);
        return v;
    }
    // Recomputed from the current client height, so rowOf follows the control's real size.
    equalizer::Geometry g() { return equalizer::geometry(eq.clientSize().height()); }
    int rowOf(int32_t value) { return equalizer::markerRow(g(), value); }

    test::DetectorAccess access;
    CEqualizerCtrl eq{access};
    const Qt::MouseButtons held = Qt::LeftButton;
};

TEST_F(EqualizerTest, GeometryOfTheWindowsStrip) {
    // The row figures below all follow from this height.
    ASSERT_EQ(eq.clientSize().height(), 135);
    const equalizer::Geometry geo = g();
    EXPECT_EQ(geo.h, 134);
    EXPECT_EQ(geo.middleRow, 67);
    EXPECT_EQ(geo.barBottom, 132);
    EXPECT_FLOAT_EQ(geo.scale, 132.0f / 2000.0f);
    EXPECT_EQ(rowOf(2000), 1);
    EXPECT_EQ(rowOf(0), 132);
    EXPECT_EQ(rowOf(970), 68);  // just below the middle line
}

TEST_F(EqualizerTest, AClickSetsTheValueOfItsRow) {
    struct Case {
        int row;
        int32_t value;
    };
    // Rows 0 and 1 give 2000; the lowest rows 0 (values are limited to 0..2000).
    for (Case c : {Case{0, 2000}, Case{1, 2000}, Case{2, 1985}, Case{68, 985}, Case{131, 31}, Case{132, 16},
                   Case{133, 0}, Case{134, 0}, Case{-20, 2000}, Case{400, 0}}) {
        // x 121 lies inside note 30's column; each case presses and releases at the same point.
        eq.leftButtonDown({4 * 30 + 1, c.row}, held);
        eq.leftButtonUp({4 * 30 + 1, c.row}, {});
        EXPECT_EQ(access.equalizerPos(30), c.value) << "row " << c.row;
    }
    // The engine has the gain of the position at once.
    std::lock_guard lock(access.detector.mutex());
    // The last case set position 0, so the gain must be the one for 0, read under the detector's
    // lock.
    EXPECT_FLOAT_EQ(access.detector.note(30).equalizerGain, static_cast<float>(NoteDetector::equalizerGainFor(0)));
}

TEST_F(EqualizerTest, ClicksPickTheNoteOfTheirColumnAndIgnoreColumnsPastTheLast) {
    eq.leftButtonDown({0, 1}, held);  // the gap column left of bar 0 still is note 0
    eq.leftButtonUp({0, 1}, {});
    // 351 is the last column of note 87.
    eq.leftButtonDown({351, 1}, held);
    eq.leftButtonUp({351, 1}, {});
    const auto before = values();
    eq.leftButtonDown({352, 1}, held);  // note 88
    // A press past the keyboard takes no capture, so neither the move nor the release changes any
    // value.
    EXPECT_FALSE(eq.hasCapture());
    eq.mouseMove({340, 1}, held);  // no drag runs
    eq.leftButtonUp({352, 1}, {});
    EXPECT_EQ(values(), before);
    // The clicks at row 1 gave notes 0 and 87 the value 2000; untouched notes keep the starting
    // 970.
    EXPECT_EQ(before[0], 2000);
    EXPECT_EQ(before[87], 2000);
    EXPECT_EQ(before[1], 970);
}

TEST_F(EqualizerTest, AFastDragFillsTheSkippedNotesOnAStraightLine) {
    // Press on note 10 at value 2000, then jump straight to note 20 at value 0.
    eq.leftButtonDown({4 * 10 + 2, rowOf(2000)}, held);
    eq.mouseMove({4 * 20 + 2, 133}, held);  // value 0, ten notes on
    const auto v = values();
    // The ten notes after the start fall by 200 each: note 15 is 1000 and note 20 is 0.
    for (int k = 11; k <= 20; ++k) EXPECT_EQ(v[static_cast<size_t>(k)], 2000 - 200 * (k - 10)) << k;
    EXPECT_EQ(v[10], 2000);
    EXPECT_EQ(v[9], 970);
    EXPECT_EQ(v[21], 970);
    // On back down to note 16: one step at a time below two notes sets the note alone.
    eq.mouseMove({4 * 19 + 2, rowOf(1500)}, held);
    // A move one note back sets note 19 alone; note 20 keeps the 0 from the first move.
    EXPECT_EQ(access.equalizerPos(19), 1500);
    EXPECT_EQ(access.equalizerPos(20), 0);
    eq.leftButtonUp({4 * 19 + 2, 0}, {});
    // The release ends the drag, and lastNote reports -1.
    EXPECT_EQ(eq.lastNote(), -1);
    eq.mouseMove({4 * 40 + 2, 0}, held);  // after the release, moves change nothing
    EXPECT_EQ(access.equalizerPos(40), 970);
}

TEST_F(EqualizerTest, ADragLeavingSidewaysSkipsNotesOutsideTheKeyboard) {
    eq.leftButtonDown({4 * 3 + 2, 1}, held);
    // -30 / 4 rounded down is note -8, and the drag line runs from note 3 to note -8.
    eq.mouseMove({-30, 133}, held);  // note -8
    auto v = values();
    EXPECT_EQ(v[3], 2000);
    // Only notes 0 to 2, inside the keyboard, are set, each to the line's value at that note.
    for (int k = 0; k <= 2; ++k) EXPECT_EQ(v[static_cast<size_t>(k)], equalizer::dragLine(3, 2000, -8, 0).at(k)) << k;
    EXPECT_EQ(v[0], 1454);  // 2000 - 3 * 2000 / 11
    EXPECT_EQ(v[4], 970);
    eq.leftButtonUp({-30, 133}, {});

    // The second drag goes the other way, from note 85 at 0 out to note 100 at 2000.
    eq.leftButtonDown({4 * 85 + 2, 133}, held);
    eq.mouseMove({4 * 100 + 2, 1}, held);
    v = values();
    EXPECT_EQ(v[85], 0);
    EXPECT_EQ(v[86], equalizer::dragLine(85, 0, 100, 2000).at(86));
    EXPECT_EQ(v[87], equalizer::dragLine(85, 0, 100, 2000).at(87));
    EXPECT_GT(v[87], v[86]);
    // Coming back in from beyond the last note fills from the edge again.
    eq.mouseMove({4 * 86 + 2, 133}, held);
    // The line now starts at the last point outside the keyboard, note 100 at 2000, so note 87
    // takes its value on the way to note 86.
    EXPECT_EQ(access.equalizerPos(87), equalizer::dragLine(100, 2000, 86, 0).at(87));
    EXPECT_EQ(access.equalizerPos(86), 0);
}

TEST_F(EqualizerTest, MovesAlongTheGapColumnsChangeNothing) {
    // Press at row 60 on note 10, then move only over gap columns, which are the multiples of 4,
    // including 0 and 348.
    eq.leftButtonDown({4 * 10 + 2, 60}, held);
    const auto before = values();
    for (int x : {44, 48, 60, 80, 0, 348}) eq.mouseMove({x, 5}, held);
    EXPECT_EQ(values(), before);
    // lastNote stays 10 because no bar column was reached.
    EXPECT_EQ(eq.lastNote(), 10);
}

TEST_F(EqualizerTest, SmoothAveragesFivePointsFromTheValuesBefore) {
    // With every note 0 and note 40 at 2000, the expected 222, 444 and 666 fit weights 1, 2, 3, 2,
    // 1 over 9, applied to the values from before smoothing.
    for (int i = 0; i < NoteCount; ++i) eq.setNoteValue(i, 0);
    eq.setNoteValue(40, 2000);
    eq.smooth();
    const auto v = values();
    const std::array<int32_t, 7> expected{0, 222, 444, 666, 444, 222, 0};
    for (int k = 37; k <= 43; ++k) EXPECT_EQ(v[static_cast<size_t>(k)], expected[static_cast<size_t>(k - 37)]) << k;

    // The ends: notes 0 and 87 stay, notes 1 and 86 take three points.
    for (int i = 0; i < NoteCount; ++i) eq.setNoteValue(i, 0);
    // Note 1 gets 2000 / 4 = 500 from weights 1, 2, 1 over 4; note 2 gets the five-point 222; note
    // 86 gets 1000 / 4 = 250.
    eq.setNoteValue(0, 2000);
    eq.setNoteValue(87, 1000);
    eq.smooth();
    EXPECT_EQ(access.equalizerPos(0), 2000);
    EXPECT_EQ(access.equalizerPos(1), 500);
    EXPECT_EQ(access.equalizerPos(2), 222);
    EXPECT_EQ(access.equalizerPos(86), 250);
    EXPECT_EQ(access.equalizerPos(87), 1000);

    // A flat curve stays flat because the weights add up to their divisor.
    for (int i = 0; i < NoteCount; ++i) eq.setNoteValue(i, 1234);
    eq.smooth();
    for (int32_t x : values()) EXPECT_EQ(x, 1234);
}

TEST_F(EqualizerTest, BarsShowTheirMarkerAndResetDrawsThemAllJustBelowTheMiddle) {
    eq.setNoteValue(7, 2000);
    eq.reset();
    for (int32_t x : values()) EXPECT_EQ(x, 970);
    const QImage& image = eq.image();
    const int h = g().h, y = rowOf(970), mid = g().middleRow;
    // The marker rows are 67, 68 and 69, so in bar columns the marker covers the middle line row.
    ASSERT_EQ(y, mid + 1);
    const std::string gray = rgb(CEqualizerCtrl::Gray), black = rgb(CEqualizerCtrl::Black),
                      brown = rgb(CEqualizerCtrl::Brown), white = rgb(CEqualizerCtrl::White),
                      azure = rgb(CEqualizerCtrl::Azure), yellow = rgb(CEqualizerCtrl::Yellow);
    // Checks the first note, a note changed and then reset, and the last note.
    for (int i : {0, 7, 87}) {
        const int x0 = 4 * i + 2;
        // A bar's side columns are background everywhere except the three marker rows.
        for (int x : {x0 - 1, x0 + 1}) {
            EXPECT_EQ(pixel(image, x, 0), gray);
            EXPECT_EQ(pixel(image, x, y - 2), gray);
            EXPECT_EQ(pixel(image, x, y + 2), gray);
            EXPECT_EQ(pixel(image, x, h - 1), gray);
        }
        // In the bar column: gray top row, black above the marker, brown below it, and a gray last
        // row.
        EXPECT_EQ(pixel(image, x0, 0), gray);
        EXPECT_EQ(pixel(image, x0, 1), black);
        EXPECT_EQ(pixel(image, x0, y - 2), black);
        EXPECT_EQ(pixel(image, x0, y + 2), brown);
        EXPECT_EQ(pixel(image, x0, h - 2), brown);
        EXPECT_EQ(pixel(image, x0, h - 1), gray);
        for (int x = x0 - 1; x <= x0 + 1; ++x) {
            EXPECT_EQ(pixel(image, x, y - 1), white);
            EXPECT_EQ(pixel(image, x, y), azure);
            EXPECT_EQ(pixel(image, x, y + 1), black);
        }
        // The middle line shows in the gap column only; the last row is the background.
        EXPECT_EQ(pixel(image, 4 * i, mid), yellow);
        EXPECT_EQ(pixel(image, 4 * i, mid + 1), gray);
        EXPECT_EQ(pixel(image, x0, h), gray);
    }
    // 353 lies past note 87's columns, where the middle line still shows.
    EXPECT_EQ(pixel(image, 353, mid), yellow);
}

TEST_F(EqualizerTest, MarkersAtTheEndsOfTheScaleOverwriteTheBarsEnds) {
    eq.setNoteValue(5, 2000);
    eq.setNoteValue(6, 0);
    const QImage& image = eq.image();
    const int h = g().h;
    // Value 2000 puts note 5's marker at row 1, so its white row lands on row 0 over the bar's
    // gray end.
    EXPECT_EQ(pixel(image, 22, 0), rgb(CEqualizerCtrl::White));  // row y - 1 = 0
    EXPECT_EQ(pixel(image, 22, 1), rgb(CEqualizerCtrl::Azure));
    // Value 0 puts note 6's marker at row 132, which is h - 2; above it, note 6's bar is black
    // from row 1.
    EXPECT_EQ(pixel(image, 26, h - 1), rgb(CEqualizerCtrl::Black));  // row y + 1 = h - 1
    EXPECT_EQ(pixel(image, 26, h - 2), rgb(CEqualizerCtrl::Azure));
    EXPECT_EQ(pixel(image, 26, 1), rgb(CEqualizerCtrl::Black));
}

TEST_F(EqualizerTest, TheRightButtonAsksForThePopupAtTheScreenPoint) {
    QSignalSpy spy(&eq, &CEqualizerCtrl::popupRequested);
    eq.rightButtonDown({50, 20}, Qt::RightButton);
    ASSERT_EQ(spy.count(), 1);
    // The popup point is the click mapped to screen coordinates; note 12, under the click, keeps
    // 970.
    EXPECT_EQ(spy.at(0).at(0).toPoint(), eq.mapToGlobal(QPoint(50, 20)));
    EXPECT_EQ(values()[12], 970);
}

}  // namespace
}  // namespace reviv
