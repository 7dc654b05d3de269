#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "DetectorAccess.h"
#include "controls/CFilterCtrl.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/DialogUnits.h"

namespace reviv {
namespace {

using keyboard::KeyKind;
using test::countColour;
using test::pixel;
using test::rgb;
using Events = std::vector<std::string>;

const std::string Red = rgb(keyboard::OnColour);
const std::string BlackKey = rgb(keyboard::BlackKeyColour);
const std::string WhiteKey = rgb(keyboard::WhiteKeyColour);

class KeyboardTest : public testing::Test {
protected:
    KeyboardTest() {
        keys.setGeometry(dlu::rect(10, 128, 237, 20));
        filter.setGeometry(dlu::rect(10, 148, 237, 8));
    }
    keyboard::Geometry geo() const { return keys.geometry(); }
    // A point in the lower part of a white key, or the upper part of a black key.
    QPoint on(int note) const {
        return {4 * note + 2, keyboard::keyKind(note) == keyboard::Black ? 2 : geo().height - 3};
    }

    test::DetectorAccess access;
    CFilterCtrl filter{access};
    CKeyboardCtrl keys{access, filter};
    const Qt::MouseButtons held = Qt::LeftButton;
};

TEST(KeyboardGeometry, KeyKindsRunFromTheBFlatBelowTheFirstA) {
    // B flat, B, C, C sharp, D, D sharp, E, F, F sharp, G, G sharp, A.
    const KeyKind octave[12] = {keyboard::Black,     keyboard::WhiteLeft, keyboard::WhiteRight, keyboard::Black,
                                keyboard::WhiteBoth, keyboard::Black,     keyboard::WhiteLeft,  keyboard::WhiteRight,
                                keyboard::Black,     keyboard::WhiteBoth, keyboard::Black,      keyboard::WhiteBoth};
    for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(keyboard::keyKind(i), octave[i % 12]) << i;
    EXPECT_EQ(keyboard::keyKind(87), keyboard::Black);  // C sharp 8
    EXPECT_EQ(keyboard::keyKind(-1), keyboard::WhiteBoth);
}

TEST_F(KeyboardTest, GeometryOfTheWindowsKeyboard) {
    const keyboard::Geometry g = geo();
    EXPECT_EQ(g.width, 356);
    EXPECT_EQ(g.height, 33);
    EXPECT_EQ(g.bottomLineY, 32);
    EXPECT_EQ(g.blackHeight, 19);
    EXPECT_EQ(g.blackBottom, 18);
    EXPECT_EQ(g.lowerHeight, 13);
}

TEST_F(KeyboardTest, EachKeyKindIsDrawnWithItsSeparatorsAndOutline) {
    const QImage& image = keys.image();
    const keyboard::Geometry g = geo();
    // The bottom line, whole width.
    EXPECT_EQ(countColour(image, keyboard::BlackKeyColour, QRect(0, g.bottomLineY, g.width, 1)), g.width);
    // Note 3, C sharp, x = 14: outline at 12 and 16 down to row 18, body 13..15 over rows 0..17.
    for (int y = 0; y < g.blackBottom; ++y)
        for (int x = 12; x <= 16; ++x) ASSERT_EQ(pixel(image, x, y), BlackKey) << x << "," << y;
    EXPECT_EQ(countColour(image, keyboard::BlackKeyColour, QRect(12, g.blackBottom, 5, 1)), 5);
    EXPECT_EQ(pixel(image, 13, g.blackBottom + 1), WhiteKey);  // below: the white keys' lower parts
    // Note 2, C (kind 1), x = 10: separator at 8 (x - 2) full height, white 9..11 above, 9..13 below.
    for (int y = 0; y < g.bottomLineY; ++y) ASSERT_EQ(pixel(image, 8, y), BlackKey) << y;
    for (int x = 9; x <= 13; ++x) EXPECT_EQ(pixel(image, x, g.bottomLineY - 1), WhiteKey) << x;
    // Between C and D (note 4, kind 3, x = 18): the separator x + 4 = 14 of C, below the black key.
    for (int y = g.blackHeight; y < g.bottomLineY; ++y) ASSERT_EQ(pixel(image, 14, y), BlackKey) << y;
    // E (note 6, kind 4, x = 26) and F (note 7, kind 1, x = 30): one separator at 28.
    for (int y = 0; y < g.bottomLineY; ++y) ASSERT_EQ(pixel(image, 28, y), BlackKey) << y;
    EXPECT_EQ(pixel(image, 27, 5), WhiteKey);
    EXPECT_EQ(pixel(image, 29, 5), WhiteKey);
    // The right edge: C sharp 8 (note 87, x = 350) is the last key, its outline up to 352.
    EXPECT_EQ(pixel(image, 352, 3), BlackKey);
    EXPECT_EQ(pixel(image, 353, 3), WhiteKey);
}

TEST_F(KeyboardTest, TheHitTestFindsTheKeyUnderThePoint) {
    const keyboard::Geometry g = geo();
    const int upper = 5, lower = g.height - 5, lastUpper = g.blackBottom, firstLower = g.blackBottom + 1;
    struct Case {
        int x, y, key;
    };
    const Case cases[] = {
        {14, upper, 3},       {12, upper, 3},      {16, upper, 3},       {14, lastUpper, 3},  // C sharp's upper zone
        {14, firstLower, -1}, {13, lower, 2},      {12, lower, 2},       // below it: C's separator and lower part
        {15, lower, 4},       {16, lower, 4},      {17, lower, 4},       // D's lower part
        {10, upper, 2},       {11, upper, 2},      {9, upper, 2},        // C's narrow upper part
        {8, upper, -1},       {8, lower, -1},      {14, g.height - 2, -1},  // separators
        {28, lower, -1},      {27, lower, 6},      {29, lower, 7},       // E | F
        {2, upper, 0},        {0, upper, 0},       {4, upper, 0},        // B flat 0 at the left edge
        {5, lower, 1},        {3, lower, 1},       {5, upper, 1},        {7, lower, 1},
        {350, upper, 87},     {352, upper, 87},    {353, upper, -1},     {350, lower, -1},
        {-1, upper, -1},      {10, -1, -1},        {10, g.height, -1},   {400, upper, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(keyboard::keyAt(g, c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST_F(KeyboardTest, DraggingPlaysOneKeyAtATime) {
    keys.leftButtonDown(on(38), held);
    EXPECT_EQ(keys.heldKey(), 38);
    EXPECT_TRUE(access.keyboardOn(38));
    EXPECT_EQ(pixel(keys.image(), on(38).x(), on(38).y()), Red);
    keys.mouseMove(on(38) + QPoint(1, 0), held);  // the same key: nothing
    keys.mouseMove(on(39), held);
    keys.mouseMove(on(40), held);
    EXPECT_EQ(pixel(keys.image(), on(38).x(), on(38).y()), WhiteKey);
    EXPECT_EQ(pixel(keys.image(), on(39).x(), on(39).y()), BlackKey);
    EXPECT_EQ(pixel(keys.image(), on(40).x(), on(40).y()), Red);
    // A separator releases the held key and plays nothing.
    keys.mouseMove({4 * 40 + 6, geo().height - 3}, held);
    EXPECT_EQ(keys.heldKey(), -1);
    keys.mouseMove(on(41), held);
    // Off the control: released.
    keys.mouseMove({on(41).x(), -5}, held);
    keys.leftButtonUp({0, -5}, {});
    EXPECT_EQ(access.output.events, (Events{"key on 38", "key off 38", "key on 39", "key off 39", "key on 40",
                                            "key off 40", "key on 41", "key off 41"}));
    for (int i = 0; i < NoteCount; ++i) EXPECT_FALSE(access.keyboardOn(i)) << i;
    keys.mouseMove(on(42), held);  // no capture after the release
    EXPECT_EQ(access.output.events.size(), 8u);
}

TEST_F(KeyboardTest, AKeyAlreadyOnIsNotPlayedAgain) {
    access.keyboardNoteOn(50);  // held by someone else
    keys.leftButtonDown(on(50), held);
    EXPECT_EQ(keys.heldKey(), -1);
    keys.leftButtonUp(on(50), {});
    EXPECT_EQ(access.output.events, Events{"key on 50"});
}

TEST_F(KeyboardTest, ADoubleClickPlaysLikeAPress) {
    keys.leftButtonDown(on(20), held);
    keys.leftButtonUp(on(20), {});
    keys.leftButtonDoubleClick(on(20), held);
    EXPECT_EQ(keys.heldKey(), 20);
    keys.leftButtonUp(on(20), {});
    EXPECT_EQ(access.output.events, (Events{"key on 20", "key off 20", "key on 20", "key off 20"}));
}

TEST_F(KeyboardTest, TheRightButtonSwitchesEveryOctaveOfTheNote) {
    const std::set<int> allC{2, 14, 26, 38, 50, 62, 74, 86};
    auto mutedNotes = [&] {
        std::set<int> m;
        for (int i = 0; i < NoteCount; ++i)
            if (!access.notMuted(i)) m.insert(i);
        return m;
    };
    keys.rightButtonDown(on(38), Qt::RightButton);
    EXPECT_EQ(mutedNotes(), allC);
    // The filter's lamps follow.
    EXPECT_EQ(pixel(filter.image(), CFilterCtrl::lampOrigin(2, 13).x(), 5), rgb(CFilterCtrl::Gray));
    keys.rightButtonDoubleClick(on(38), Qt::RightButton);
    EXPECT_TRUE(mutedNotes().empty());
    // A note muted on its own: the click enables it and with it all its octaves stay enabled.
    filter.muteNote(40);
    keys.rightButtonDown(on(16), Qt::RightButton);
    EXPECT_EQ(mutedNotes(), (std::set<int>{4, 16, 28, 40, 52, 64, 76}));
    keys.rightButtonDown(on(40), Qt::RightButton);
    EXPECT_TRUE(mutedNotes().empty());
    keys.rightButtonDown({8, 5}, Qt::RightButton);  // a separator: nothing
    EXPECT_TRUE(mutedNotes().empty());
    EXPECT_TRUE(access.output.events.empty());
}

TEST_F(KeyboardTest, TheTimerRedrawsKeysWhoseStateChanged) {
    NoteSnapshot notes{};
    notes[3].detectedOn = 1;   // black
    notes[4].keyboardOn = 1;   // white
    keys.updateKeys(notes);
    EXPECT_EQ(pixel(keys.image(), 14, 5), Red);
    EXPECT_EQ(pixel(keys.image(), 18, geo().height - 3), Red);
    EXPECT_TRUE(keys.shownOn(3));
    // A drawing done behind the control's back is not repeated while nothing changes.
    keys.drawKey(keyboard::Black, 14, keyboard::BlackKeyColour);
    keys.updateKeys(notes);
    EXPECT_EQ(pixel(keys.image(), 14, 5), BlackKey);
    notes[3].detectedOn = 0;
    keys.updateKeys(notes);
    EXPECT_FALSE(keys.shownOn(3));
    EXPECT_EQ(pixel(keys.image(), 14, 5), BlackKey);
}

TEST_F(KeyboardTest, AKeyReleasedWhileDetectedTurnsRedAgainAtTheNextTick) {
    access.setDetected(47, true);
    keys.leftButtonDown(on(47), held);
    keys.leftButtonUp(on(47), {});
    EXPECT_EQ(pixel(keys.image(), on(47).x(), on(47).y()), WhiteKey);
    NoteSnapshot notes{};
    access.snapshot(notes);
    keys.updateKeys(notes);
    EXPECT_EQ(pixel(keys.image(), on(47).x(), on(47).y()), Red);
}

TEST_F(KeyboardTest, RedrawFillsEveryKeyInItsCurrentState) {
    access.setDetected(10, true);
    keys.redraw();
    EXPECT_EQ(pixel(keys.image(), on(10).x(), on(10).y()), Red);
    EXPECT_TRUE(keys.shownOn(10));
    keys.releaseKey();  // nothing held: nothing sent
    EXPECT_TRUE(access.output.events.empty());
}

}  // namespace
}  // namespace reviv
