/*
 * Tests the filter strip of 88 lamps, one per 4-pixel note column, each toggling whether its note
 * is muted. Clicks, drags and double clicks act on the flags held by DetectorAccess. A change on a
 * note the detector has on also logs a note on or off. The lamp pattern is checked pixel by pixel
 * in both states, along with the drag rules and the reset and clear commands.
 */
#include <gtest/gtest.h>

#include <QPalette>
#include <QSignalSpy>
#include <set>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "DetectorAccess.h"
#include "controls/CFilterCtrl.h"
#include "controls/DialogUnits.h"

namespace reviv {
namespace {

using test::pixel;
using test::rgb;

class FilterTest : public testing::Test {
protected:
    // The control's place in the window, in dialog units, which gives a client 13 pixels high.
    FilterTest() { filter.setGeometry(dlu::rect(10, 148, 237, 8)); }

    std::set<int> muted() const {
        std::set<int> notes;
        for (int i = 0; i < NoteCount; ++i)
            if (!access.notMuted(i)) notes.insert(i);
        return notes;
    }
    // Centre column of a note's lamp; lampOrigin is one column to its left.
    static int column(int note) { return 4 * note + 2; }
    void click(int x) {
        filter.leftButtonDown({x, 5}, Qt::LeftButton);
        filter.leftButtonUp({x, 5}, {});
    }

    test::DetectorAccess access;
    CFilterCtrl filter{access};
    const Qt::MouseButtons held = Qt::LeftButton;
};

TEST_F(FilterTest, LampsAreLitWhenEnabledAndDarkWhenMuted) {
    ASSERT_EQ(filter.clientSize().height(), 13);
    // Mutes note 21 directly so that both lamp states show in one image.
    filter.muteNote(21);
    const QImage& image = filter.image();
    const QRgb background = filter.palette().color(QPalette::Window).rgb();
    struct Case {
        int note;
        QRgb first, second;
    };
    for (Case c : {Case{20, CFilterCtrl::Orange, CFilterCtrl::Magenta}, Case{21, CFilterCtrl::Gray, CFilterCtrl::Black},
                   Case{0, CFilterCtrl::Orange, CFilterCtrl::Magenta}, Case{87, CFilterCtrl::Orange, CFilterCtrl::Magenta}}) {
        const QPoint o = CFilterCtrl::lampOrigin(c.note, 13);
        // A lamp's origin is at x 4 * note + 1, row 5, in a 13-pixel client.
        ASSERT_EQ(o, QPoint(4 * c.note + 1, 5));
        const int x0 = o.x(), y0 = o.y();
        // Row by row, from x0 - 1 to x0 + 2 and y0 - 1 to y0 + 2.
        const QRgb W = CFilterCtrl::White, B = CFilterCtrl::Black, F = c.first, S = c.second, _ = background;
        // A white highlight on the top and left, the two state colours in a 2x2 block, and a black
        // shadow on the right and bottom.
        const QRgb expected[4][4] = {{_, W, _, _}, {W, F, S, B}, {_, S, S, B}, {_, B, B, B}};
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx) {
                if (x0 - 1 + dx < 0) continue;
                EXPECT_EQ(pixel(image, x0 - 1 + dx, y0 - 1 + dy), rgb(expected[dy][dx]))
                    << "note " << c.note << " at " << dx - 1 << "," << dy - 1;
            }
        // Nothing else in the note's column band.
        for (int y = 0; y < 13; ++y) {
            if (y < y0 - 1 || y > y0 + 2) {
                EXPECT_EQ(pixel(image, x0, y), rgb(background)) << y;
            }
        }
    }
}

TEST_F(FilterTest, AClickTogglesItsNoteAndSoundsOrSilencesADetectedNote) {
    access.setDetected(40, true);
    click(column(40));
    EXPECT_EQ(muted(), std::set<int>{40});
    // 161 is note 40's lamp origin, which now shows the muted first colour.
    EXPECT_EQ(pixel(filter.image(), 161, 5), rgb(CFilterCtrl::Gray));
    // column(40) + 1 is still note 40, so this click unmutes it and sends a note on.
    click(column(40) + 1);
    EXPECT_TRUE(muted().empty());
    EXPECT_EQ(pixel(filter.image(), 161, 5), rgb(CFilterCtrl::Orange));
    click(column(41));  // not detected: nothing is sent
    // Only detected note 40 produced events: off when muted, then on.
    EXPECT_EQ(access.output.events, (std::vector<std::string>{"off 40", "on 40"}));
}

TEST_F(FilterTest, AClickAtNote88OrBeyondDoesNothing) {
    for (int x : {352, 355, 400}) {
        // 352 is the first column past note 87.
        click(x);
        filter.mouseMove({300, 5}, held);
    }
    EXPECT_TRUE(muted().empty());
    // No capture was taken, so the moves to x 300 toggled nothing.
    EXPECT_FALSE(filter.hasCapture());
}

TEST_F(FilterTest, DraggingTogglesEachNoteCrossedAndBackAgainWhenTheDragTurns) {
    struct Case {
        const char* name;
        int start;
        std::vector<int> moves;  // notes, each reached at its centre column
        std::set<int> result;
    };
    // The expected sets show that every note from the start to the pointer is toggled. A turn
    // toggles again every note from the turning point back to the new one, both included. Notes
    // outside 0..87 are skipped.
    const Case cases[] = {
        {"out to 14", 10, {14}, {10, 11, 12, 13, 14}},
        {"out and back to 12", 10, {14, 12}, {10, 11}},
        {"step by step and back", 10, {11, 12, 13, 14, 13, 12}, {10, 11}},
        {"back past the start", 10, {12, 8}, {8, 9}},
        {"down to 6", 10, {6}, {6, 7, 8, 9, 10}},
        {"out past the end and back", 84, {90, 85}, {84}},
        {"out past note 0", 2, {-3}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        // Each case starts with every note enabled.
        filter.reset();
        filter.leftButtonDown({column(c.start), 5}, held);
        for (int n : c.moves) filter.mouseMove({column(n), 5}, held);
        filter.leftButtonUp({column(c.moves.back()), 5}, {});
        EXPECT_EQ(muted(), c.result) << c.name;
    }
}

TEST_F(FilterTest, MovesAlongTheGapColumnsAndOnTheSameNoteChangeNothing) {
    filter.leftButtonDown({column(10), 5}, held);
    // 44 to 52, 40 and 0 are gap columns, so no move over them toggles a note.
    for (int x : {44, 48, 52, 40, 0}) filter.mouseMove({x, 5}, held);
    // column(10) + 1 is still note 10, which the press has already toggled once.
    filter.mouseMove({column(10) + 1, 5}, held);
    EXPECT_EQ(muted(), std::set<int>{10});
    filter.leftButtonUp({0, 0}, {});
    filter.mouseMove({column(20), 5}, held);  // no drag after the release
    EXPECT_EQ(muted(), std::set<int>{10});
}

TEST_F(FilterTest, ADoubleClickGivesEveryOctaveTheNotesNewState) {
    // The first click of a double click toggles; the double click copies.
    filter.leftButtonDown({column(40), 5}, held);
    filter.leftButtonUp({column(40), 5}, {});
    filter.leftButtonDoubleClick({column(40), 5}, held);
    filter.leftButtonUp({column(40), 5}, {});
    // Every note 12 apart from note 40, from 4 up to 76, takes its muted state.
    EXPECT_EQ(muted(), (std::set<int>{4, 16, 28, 40, 52, 64, 76}));
    // Again: all enabled.
    filter.leftButtonDown({column(40), 5}, held);
    filter.leftButtonUp({column(40), 5}, {});
    filter.leftButtonDoubleClick({column(40), 5}, held);
    EXPECT_TRUE(muted().empty());
    // A double click on a gap column copies nothing.
    filter.leftButtonDown({160, 5}, held);
    filter.leftButtonUp({160, 5}, {});
    filter.leftButtonDoubleClick({160, 5}, held);
    // The press on 160 picked note 40 and muted it, but the double click on the gap column copied
    // nothing.
    EXPECT_EQ(muted(), std::set<int>{40});
}

TEST_F(FilterTest, ResetSendsNothingOnAnEnabledFilterAndClearEndsSoundingNotes) {
    access.setDetected(3, true);
    access.setDetected(50, true);
    // Every note is already enabled, so reset changes no flag and sends nothing.
    filter.reset();
    EXPECT_TRUE(access.output.events.empty());
    filter.clear();
    EXPECT_EQ(muted().size(), 88u);
    // Clear mutes all 88 notes and ends only the two detected ones, 3 before 50.
    EXPECT_EQ(access.output.events, (std::vector<std::string>{"off 3", "off 50"}));
    filter.reset();
    EXPECT_TRUE(muted().empty());
    // Reset enables every note again and sounds the detected notes, logged after the off events.
    EXPECT_EQ(access.output.events, (std::vector<std::string>{"off 3", "off 50", "on 3", "on 50"}));
}

TEST_F(FilterTest, TheRightButtonAsksForThePopup) {
    QSignalSpy spy(&filter, &CFilterCtrl::popupRequested);
    filter.rightButtonDown({column(7), 5}, Qt::RightButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toPoint(), filter.mapToGlobal(QPoint(column(7), 5)));
    // The right button toggles nothing.
    EXPECT_TRUE(muted().empty());
}

}  // namespace
}  // namespace reviv
