// The equalizer and harmonic model files applied to the detector.
#include "settings/EngineSettings.h"
#include "settings/ParameterFiles.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <mutex>

namespace reviv {
namespace {

using test::TempFolder;

TEST(EngineSettings, ParameterFilesReachTheEngine) {
    TempFolder dir;
    NoteDetector d;
    SettingsModel model;
    startEngine(d, 100, model);

    EqualizerValues eq{};
    // Equalizer values 0, 20, 40 and so on, one per note, so note 25 holds 500.
    for (int i = 0; i < NoteCount; ++i) eq[i] = 20 * i;
    ASSERT_TRUE(writeEqualizerFile(dir / "a.equ", eq));
    EqualizerValues eqRead{};
    // The values are read back from the file rather than taken from eq, so the write and read pair
    // is checked as well as apply.
    ASSERT_TRUE(readEqualizerFile(dir / "a.equ", eqRead));
    applyEqualizer(d, eqRead);
    EXPECT_EQ(equalizerOf(d), eq);
    {
        // The note fields are read under the detector's mutex.
        std::lock_guard lock(d.mutex());
        EXPECT_FLOAT_EQ(d.note(25).equalizerGain, 1.0f);  // position 500
        EXPECT_FLOAT_EQ(d.note(25).equalizerGainSq, 1.0f);
    }

    HarmonicValues zeros{};
    // All-zero values are not kept as given: the first comes back as 1 and the rest stay zero,
    // both from apply and from the read-back.
    EXPECT_EQ(applyHarmonicModel(d, zeros), (HarmonicValues{1, 0, 0, 0}));
    EXPECT_EQ(harmonicModelOf(d), (HarmonicValues{1, 0, 0, 0}));
    EXPECT_EQ(applyHarmonicModel(d, {1500, 860, 500, 200}), (HarmonicValues{1500, 860, 500, 200}));
}

}  // namespace
}  // namespace reviv
