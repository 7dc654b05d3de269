// Qt's mouse events reach the controls' handlers in client coordinates.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "DetectorAccess.h"
#include "controls/CEqualizerCtrl.h"
#include "controls/CFilterCtrl.h"
#include "controls/DialogUnits.h"
#include "controls/ImageControl.h"

namespace reviv {
namespace {

// Writes down every handler call, in a sunken frame like the spectrum's.
class RecordingControl final : public ImageControl {
public:
    // A one-pixel sunken panel takes one pixel from each side, which is the offset the first test
    // expects between widget points and client points.
    RecordingControl() {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
    }
    // One entry per handler call: the event name, the client point, then L and R for each button
    // still held.
    std::vector<std::string> calls;

    void leftButtonDown(QPoint p, Qt::MouseButtons b) override { note("left down", p, b); }
    void leftButtonDoubleClick(QPoint p, Qt::MouseButtons b) override { note("left double", p, b); }
    void leftButtonUp(QPoint p, Qt::MouseButtons b) override { note("left up", p, b); }
    void rightButtonDown(QPoint p, Qt::MouseButtons b) override { note("right down", p, b); }
    void rightButtonDoubleClick(QPoint p, Qt::MouseButtons b) override { note("right double", p, b); }
    void mouseMove(QPoint p, Qt::MouseButtons b) override { note("move", p, b); }

protected:
    // The picture plays no part in these tests.
    void render(QImage& canvas) override { canvas.fill(Qt::black); }

private:
    void note(const char* what, QPoint p, Qt::MouseButtons b) {
        calls.push_back(std::string(what) + " " + std::to_string(p.x()) + "," + std::to_string(p.y()) +
                        ((b & Qt::LeftButton) ? " L" : "") + ((b & Qt::RightButton) ? " R" : ""));
    }
};

TEST(MouseEvents, HandlersGetClientPointsInsideTheFrameAndTheButtonsHeld) {
    RecordingControl control;
    control.setGeometry(0, 0, 60, 40);
    control.show();
    // 60 by 40, less the one-pixel frame on each side.
    ASSERT_EQ(control.clientSize(), QSize(58, 38));
    // Widget point (11, 21) reaches the handler as client point (10, 20).
    QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, QPoint(11, 21));
    QTest::mouseMove(&control, QPoint(31, 6));
    // At release the left button is no longer held, so the record carries no L.
    QTest::mouseRelease(&control, Qt::LeftButton, Qt::NoModifier, QPoint(31, 6));
    QTest::mousePress(&control, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    // No right-button release appears in the expected calls.
    QTest::mouseRelease(&control, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(control.calls, (std::vector<std::string>{"left down 10,20 L", "move 30,5 L", "left up 30,5",
                                                       "right down 0,0 R"}));
    // A double click: the second press comes as the double click.
    control.calls.clear();
    QTest::mouseClick(&control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseDClick(&control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The release after the double click gives the second left up in the expected list.
    QTest::mouseRelease(&control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(&control, Qt::RightButton, Qt::NoModifier, QPoint(6, 5));
    QTest::mouseDClick(&control, Qt::RightButton, Qt::NoModifier, QPoint(6, 5));
    EXPECT_EQ(control.calls, (std::vector<std::string>{"left down 4,4 L", "left up 4,4", "left double 4,4 L",
                                                       "left up 4,4", "right down 5,4 R", "right double 5,4 R"}));
}

TEST(MouseEvents, ADragWithTheMouseFillsTheEqualizerAndTheRightButtonAsksForThePopup) {
    test::DetectorAccess access;
    CEqualizerCtrl eq(access);
    eq.setGeometry(dlu::rect(10, 166, 237, 83));
    eq.show();
    QSignalSpy popups(&eq, &CEqualizerCtrl::popupRequested);
    // Dragging from near the top to a lower point sets the bands in between; the expectations put
    // band 10 at 2000, band 15 at 1000 and band 20 at 0.
    QTest::mousePress(&eq, Qt::LeftButton, Qt::NoModifier, QPoint(42, 1));
    QTest::mouseMove(&eq, QPoint(82, 133));
    QTest::mouseRelease(&eq, Qt::LeftButton, Qt::NoModifier, QPoint(82, 133));
    EXPECT_EQ(access.equalizerPos(10), 2000);
    EXPECT_EQ(access.equalizerPos(15), 1000);
    EXPECT_EQ(access.equalizerPos(20), 0);
    // The release leaves the control without mouse capture.
    EXPECT_FALSE(eq.hasCapture());
    QTest::mouseClick(&eq, Qt::RightButton, Qt::NoModifier, QPoint(100, 50));
    ASSERT_EQ(popups.count(), 1);
    // The popup position is the click point mapped to global screen coordinates.
    EXPECT_EQ(popups.at(0).at(0).toPoint(), eq.mapToGlobal(QPoint(100, 50)));
}

TEST(MouseEvents, ADoubleClickOnTheFilterMutesTheNoteAndItsOctaves) {
    test::DetectorAccess access;
    CFilterCtrl filter(access);
    filter.setGeometry(dlu::rect(10, 148, 237, 8));
    filter.show();
    // A click followed by a double click at one point; the expectation is that every note whose
    // index modulo 12 is 4 ends muted and all others stay enabled.
    QTest::mouseClick(&filter, Qt::LeftButton, Qt::NoModifier, QPoint(162, 5));
    QTest::mouseDClick(&filter, Qt::LeftButton, Qt::NoModifier, QPoint(162, 5));
    for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(access.notMuted(i), i % 12 != 4) << i;
}

}  // namespace
}  // namespace reviv
