// One thread feeds samples while another moves every setting, edits notes
// and reads the display values; the thread sanitizer checks for races.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/NoteDetector.h"
#include "testsupport/Tones.h"

namespace reviv {
namespace {

// Counts events only; called under the detector's lock.
class CountingListener : public NoteListener {
public:
    void noteOn(const NoteEvent&) override { ++ons; }
    void noteOff(const NoteEvent&) override { ++offs; }
    void armedRecordingStarted() override { ++armed; }
    void autoTuneProposed(int) override { ++tunes; }
    // The test never reads these counters; they only give the callbacks shared state that runs
    // under the detector's lock.
    int ons = 0, offs = 0, armed = 0, tunes = 0;
};

TEST(Concurrency, FeedingWhileEverySettingMoves) {
    NoteDetector d;
    AnalysisSettings s;
    s.autoTune = 1;
    d.startUp(100, s);
    CountingListener listener;
    d.setListener(&listener);
    std::vector<NoteSlot> slots(NoteCount);

    std::vector<float> signal;
    test::addTone(signal, test::bankTone(30, 0, 11025, test::ModelHarmonics, 8000));
    test::addTone(signal, test::bankTone(41, 3000, 11025, test::ModelHarmonics, 6000));
    std::atomic<bool> done{false};
    std::atomic<long> buffers{0};

    std::thread feeder([&] {
        for (int round = 0; round < 4; ++round) {
            // Blocks are 110 samples and any shorter tail is dropped. After each block, its first
            // sample is fed again through the single-sample entry, so both entry points run while
            // the settings move.
            for (std::size_t t = 0; t + 110 <= signal.size(); t += 110) {
                d.processSamples(signal.data() + t, 110);
                d.processSample(signal[t]);
                ++buffers;
            }
        }
        done = true;
    });

    NoteSnapshot view{};
    float drawn = 0;
    // The loop runs until the feeder finishes, so the number of passes depends on scheduling. The
    // remainders of k sweep each setting across part of its range and hit the reset, method and
    // auto-tune branches.
    for (int k = 0; !done; ++k) {
        d.setTunePosition(150 + k % 100);
        d.setSensitivityPosition(400 + k % 200);
        d.setSelectivityPosition(300 + k % 400);
        d.setSharpnessPosition(k % 1000);
        d.setGatePosition(700 + k % 300);
        d.setHarmonicScale({900, 860 - k % 100, 500, 200});
        d.setMethod(k % 7 == 0);
        d.setAutoTune(k % 5 != 0);
        d.setEqualizer(k % NoteCount, 500 + k % 1000);
        if (k % 50 == 0) d.resetFilters();
        d.snapshot(view);
        for (const NoteView& v : view) drawn += v.amplitude * v.equalizerGain;
        {
            // What the recorder does: open, read and close its slot table under the lock.
            std::lock_guard lock(d.mutex());
            RecordLink& link = d.recordLink();
            // On odd passes the slot pointer names the local table and on even passes it is null,
            // so the detector sees the link appear and vanish.
            link.slots = k % 2 ? slots.data() : nullptr;
            link.recording = k % 4 == 0;
            if (k % 10 == 0) link.autoRecordArmed = 1;
        }
        const AnalysisSettings now = d.settingsSnapshot();
        // Positions written here run from 150 to 249, inside the checked bounds.
        EXPECT_GE(now.tunePos, 51);
        EXPECT_LE(now.tunePos, 349);
    }
    feeder.join();
    EXPECT_GT(buffers.load(), 0);
    EXPECT_TRUE(std::isfinite(drawn));
    // Detach the listener and clear the slot pointer under the lock, because both the listener and
    // the slot vector are locals that end with this test.
    d.setListener(nullptr);
    std::lock_guard lock(d.mutex());
    d.recordLink().slots = nullptr;
}

}  // namespace
}  // namespace reviv
