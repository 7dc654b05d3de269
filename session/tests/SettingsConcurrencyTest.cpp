// Settings applied from the window's thread while another thread feeds the
// detector: every path takes the detector's lock, so this runs clean under
// the thread sanitizer.
#include "session/DetectorNoteSwitch.h"
#include "settings/EngineSettings.h"

#include "RecordingListener.h"
#include "testsupport/Tones.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace reviv {
namespace {

class CountingListener final : public NoteListener, public SettingsFileOutputs {
public:
    void noteOn(int) override { ++events; }
    void noteOff(int) override { ++events; }
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
    void allNotesOff() override { ++events; }
    void sendProgramChange(int, int) override {}
    int events = 0;  // touched only under the detector's lock or by one thread
};

TEST(SettingsConcurrency, SettingsChangeWhileSamplesFlow) {
    NoteDetector d;
    SettingsModel model;
    model.harmonicScale = {1000, 0, 0, 0};
    startEngine(d, 100, model);
    CountingListener sink;
    d.setListener(&sink);

    std::atomic<bool> done{false};
    std::atomic<int> buffers{0};
    // A 440 Hz, fed over and over in buffers of 110 samples.
    std::vector<float> tone;
    test::addTone(tone, test::bankTone(47, 0, 110 * 100));
    std::thread audio([&] {
        for (size_t at = 0; !done.load(); at = (at + 110) % tone.size()) {
            d.processSamples(tone.data() + at, 110);
            ++buffers;
        }
    });

    DetectorNoteSwitch sw(d, &sink);
    CountingListener outputs;
    // At least 40 rounds, and on until the audio thread has run alongside.
    int round = 0;
    for (; round < 40 || (buffers.load() < 200 && round < 100000); ++round) {
        model.selectivityPosition = (round * 97) % 1001;
        model.transpose = round % 3;
        applyOpenedSettings(d, model, outputs);
        FilterFlags flags{};
        for (int i = 0; i < NoteCount; ++i) flags[i] = (i + round) % 2;
        applyFilterFlags(sw, flags);
        EqualizerValues eq{};
        eq.fill(400 + round);
        applyEqualizer(d, eq);
        collectEngineSettings(d, model);
    }
    done = true;
    audio.join();
    d.setListener(nullptr);
    EXPECT_EQ(filterFlagsOf(d)[0], (round - 1) % 2);  // the last round's flags stay
    EXPECT_GE(buffers.load(), 1);
}

}  // namespace
}  // namespace reviv
