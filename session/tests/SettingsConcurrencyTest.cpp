// Settings applied from the window's thread while another thread feeds the
// detector and its notes reach the note output: every path takes the
// detector's lock, so this runs clean under the thread sanitizer.
#include "midi/NoteOutput.h"
#include "platform/FakeMidiOut.h"
#include "platform/FakeSpeaker.h"
#include "session/DetectorNoteBank.h"
#include "session/OutputNoteSwitch.h"
#include "settings/EngineSettings.h"

#include "testsupport/Tones.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace reviv {
namespace {

// What the note output reports: counted, under the detector's lock.
class CountingRecorder final : public NoteRecorder {
public:
    void noteStarted(const NoteEvent&, const NoteWordPair&) override { ++events; }
    void noteEnded(const NoteEvent&, const NoteWordPair&) override { ++events; }
    void recordKeyboardOn(int, uint32_t) override {}
    void recordKeyboardOff(int, uint32_t) override {}
    void pitchBent(uint32_t, uint32_t) override {}
    void volumeChanged(int) override {}
    int events = 0;
};

class QuietHost final : public NoteOutputHost {
public:
    void outputFailed(const std::string&) override {}
    void outputChanged() override {}
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
};

class FileOutputs final : public SettingsFileOutputs {
public:
    explicit FileOutputs(NoteOutput& output) : output_(output) {}
    void allNotesOff() override {
        output_.allNotesOff();
        output_.takeControlsHeld();
    }
    void sendProgramChange(int channel, int program) override { output_.sendProgramChange(channel, program); }

private:
    NoteOutput& output_;
};

TEST(SettingsConcurrency, SettingsChangeWhileSamplesFlow) {
    NoteDetector d;
    SettingsModel model;
    model.harmonicScale = {1000, 0, 0, 0};
    startEngine(d, 100, model);
    DetectorNoteBank bank(d);
    FakeMidiOutSystem ports({{0, "Port A"}});
    FakeSpeaker speaker;
    CountingRecorder recorder;
    QuietHost host;
    NoteOutput output(bank, ports, speaker, recorder, host, nullptr);
    output.openMidiOut();
    d.setListener(&output);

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

    OutputNoteSwitch sw(output);
    FileOutputs outputs(output);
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
    EXPECT_EQ(output.noteFilter()[0], (round - 1) % 2);  // the last round's flags stay
    EXPECT_GE(buffers.load(), 1);
}

}  // namespace
}  // namespace reviv
