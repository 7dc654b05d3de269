// The per-note filter switch on the detector, and parameter files applied
// through it.
#include "session/DetectorNoteSwitch.h"
#include "settings/EngineSettings.h"
#include "settings/ParameterFiles.h"

#include "RecordingListener.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <mutex>

namespace reviv {
namespace {

using test::RecordingListener;
using test::TempFolder;

// Equalizer values make a round trip through a file into the detector, then the harmonic model and
// the filter flags are applied, and each is read back from the detector.
TEST(EngineSettings, ParameterFilesReachTheEngine) {
    TempFolder dir;
    NoteDetector d;
    SettingsModel model;
    startEngine(d, 100, model);

    EqualizerValues eq{};
    // Note i gets 20 * i, so note 25 stands at 500, which the detector turns into a gain of
    // exactly 1.
    for (int i = 0; i < NoteCount; ++i) eq[i] = 20 * i;
    ASSERT_TRUE(writeEqualizerFile(dir / "a.equ", eq));
    EqualizerValues eqRead{};
    ASSERT_TRUE(readEqualizerFile(dir / "a.equ", eqRead));
    applyEqualizer(d, eqRead);
    EXPECT_EQ(equalizerOf(d), eq);
    {
        std::lock_guard lock(d.mutex());
        EXPECT_FLOAT_EQ(d.note(25).equalizerGain, 1.0f);  // position 500
        EXPECT_FLOAT_EQ(d.note(25).equalizerGainSq, 1.0f);
    }

    HarmonicValues zeros{};
    // An all-zero model is not applied as it is: the detector's model becomes {1, 0, 0, 0}, and
    // applyHarmonicModel returns the values it applied.
    EXPECT_EQ(applyHarmonicModel(d, zeros), (HarmonicValues{1, 0, 0, 0}));
    EXPECT_EQ(harmonicModelOf(d), (HarmonicValues{1, 0, 0, 0}));
    EXPECT_EQ(applyHarmonicModel(d, {1500, 860, 500, 200}), (HarmonicValues{1500, 860, 500, 200}));

    FilterFlags flags{};
    // Every fifth note, from note 0 on, is switched off.
    for (int i = 0; i < NoteCount; ++i) flags[i] = i % 5 != 0;
    DetectorNoteSwitch sw(d, nullptr);
    applyFilterFlags(sw, flags);
    EXPECT_EQ(filterFlagsOf(d), flags);
}

TEST(EngineSettings, TheNoteSwitchSoundsOrSilencesOnlyDetectedNotesThatChange) {
    struct Case {
        const char* name;
        int32_t notMuted;
        int32_t detectedOn;
        bool enable;
        int32_t expectedNotMuted;
        std::vector<std::string> expectedEvents;
    };
    // A note sounds or is silenced only when its muting changes while it is detected on; the
    // events name note 30 as "on 30" or "off 30".
    const Case cases[] = {
        {"enable a muted sounding note", 0, 1, true, 1, {"on 30"}},
        {"enable a muted silent note", 0, 0, true, 1, {}},
        {"enable an enabled sounding note", 1, 1, true, 1, {}},
        {"mute an enabled sounding note", 1, 1, false, 0, {"off 30"}},
        {"mute an enabled silent note", 1, 0, false, 0, {}},
        {"mute a muted sounding note", 0, 1, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteDetector d;
        {
            std::lock_guard lock(d.mutex());
            // The note's state is set under the detector's lock before the switch is made.
            d.note(30).notMuted = c.notMuted;
            d.note(30).detectedOn = c.detectedOn;
        }
        RecordingListener sink;
        DetectorNoteSwitch sw(d, &sink);
        FilterFlags flags = filterFlagsOf(d);
        // Any nonzero flag enables the note; 7 is stored back as 1, as expectedNotMuted shows.
        flags[30] = c.enable ? 7 : 0;
        applyFilterFlags(sw, flags);
        EXPECT_EQ(filterFlagsOf(d)[30], c.expectedNotMuted);
        EXPECT_EQ(sink.events, c.expectedEvents);
    }
}

}  // namespace
}  // namespace reviv
