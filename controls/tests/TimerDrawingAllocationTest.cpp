// The window timer's drawing allocates nothing: the spectrum bars, the key
// updates and the position text, counted through this program's global
// allocation functions.
#include <gtest/gtest.h>

#include "testsupport/AllocationCounter.h"
#include "DetectorAccess.h"
#include "controls/CFilterCtrl.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/CSpectrumCtrl.h"
#include "controls/CTimeCtrl.h"
#include "controls/DialogUnits.h"

namespace reviv {
namespace {

TEST(TimerDrawingAllocation, TicksDrawBarsKeysAndTimeWithoutAllocating) {
    test::DetectorAccess access;
    access.active = true;
    CSpectrumCtrl spectrum(access);
    CFilterCtrl filter(access);
    CKeyboardCtrl keyboard(access, filter);
    CTimeCtrl time;
    spectrum.setGeometry(dlu::rect(10, 38, 237, 90));
    keyboard.setGeometry(dlu::rect(10, 128, 237, 20));
    time.setGeometry(dlu::rect(284, 252, 39, 23));
    // Two snapshots that differ in every note, alternated so that each tick has something to
    // redraw.
    NoteSnapshot ticks[2]{};
    for (int i = 0; i < NoteCount; ++i) {
        ticks[0][static_cast<size_t>(i)] = NoteView{static_cast<float>(i), 0, 1.5f, i % 3 == 0, 0};
        ticks[1][static_cast<size_t>(i)] = NoteView{static_cast<float>(200 - i), 0, 0.5f, 0, i % 4 == 0};
    }
    // The first drawing sizes the images.
    spectrum.drawLevelBars(ticks[0]);
    keyboard.updateKeys(ticks[0]);
    time.showPosition(0, false);
    time.showLength(0);

    // The count is taken here, so the allocations of that first drawing are not counted.
    const long before = test::allocationCount();
    for (int tick = 1; tick <= 100; ++tick) {
        const NoteSnapshot& notes = ticks[tick % 2];
        spectrum.drawLevelBars(notes);
        keyboard.updateKeys(notes);
        // Positions grow by 4294967 ms a tick, reaching 429496700 at tick 100, which is within
        // uint32. The recording flag flips every tick, so both colours are drawn.
        time.showPosition(static_cast<uint32_t>(tick) * 4294967u, tick % 2 == 0);
    }
    keyboard.drawKey(keyboard::Black, 14, keyboard::OnColour);
    // The largest length gives the longest text, 1193:02:47.295.
    time.showLength(4294967295u);
    const long after = test::allocationCount();
    EXPECT_EQ(after - before, 0);
    // The last tick, 100, fed ticks[0], and key 0 shows on, so the keys really were updated.
    EXPECT_TRUE(keyboard.shownOn(0));
}

}  // namespace
}  // namespace reviv
