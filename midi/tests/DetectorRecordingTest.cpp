// The recorder plugged into the real note detector, as the program wires
// them: the detector's record link and lock, and a listener that reports the
// detector's note events to the recorder with the lock held and the words of
// the default output controls.
#include <gtest/gtest.h>

#include <vector>

#include "FakeDocument.h"
#include "engine/NoteDetector.h"
#include "midi/MidiRecorder.h"
#include "midi/NoteWords.h"
#include "testsupport/SmfParser.h"
#include "testsupport/Tones.h"

namespace reviv {
namespace {

class RecordingListener : public NoteListener {
public:
    explicit RecordingListener(MidiRecorder& recorder) : recorder_(recorder) { words_.build(0, 0, 100); }
    void noteOn(const NoteEvent& e) override { recorder_.noteStarted(e, words_[e.note]); }
    void noteOff(const NoteEvent& e) override { recorder_.noteEnded(e, words_[e.note]); }
    void armedRecordingStarted() override { ++armedStarts; }
    void autoTuneProposed(int) override {}
    int armedStarts = 0;

private:
    MidiRecorder& recorder_;
    NoteWords words_;
};

TEST(DetectorRecordingTest, DetectedMelodyBecomesATrack) {
    struct Case {
        const char* name;
        bool armed;          // Auto Record: the first detected note starts the clock
        uint32_t firstTick;  // of the first note-on, at 5 ms per tick
        uint32_t tolerance;
    };
    // The first tone starts after 1100 samples (100 ms) and is confirmed
    // about 30 ms later.
    const Case cases[] = {{"conversion", false, 26, 4}, {"armed", true, 0, 0}};
    for (const Case& c : cases) {
        NoteDetector detector;
        AnalysisSettings settings;
        settings.harmonicScale = {1000, 0, 0, 0};  // flat model: a sine is its own note
        detector.startUp(100, settings);
        test::FakeDocument document;
        RecorderSettings recorderSettings;
        recorderSettings.floatingVolume = false;
        MidiRecorder recorder(detector.recordLink(), detector.outputControls(), detector.mutex(), document,
                              recorderSettings);
        RecordingListener listener(recorder);
        detector.setListener(&listener);

        const TransportPosition transport{!c.armed, 0, 1000, false};
        ASSERT_TRUE(recorder.startRecording(transport));
        {
            std::lock_guard<std::mutex> g(detector.mutex());
            if (c.armed) detector.recordLink().autoRecordArmed = 1; else detector.recordLink().recording = 1;
        }
        std::vector<float> signal;
        test::addTone(signal, test::bankTone(47, 1100, 1100 + 11025));                  // one second of A 440
        test::addTone(signal, test::bankTone(52, 1100 + 11025 + 2205, 1100 + 22050));  // 0.2 s rest, then 0.8 s of D
        signal.resize(signal.size() + 5512, 0.0f);
        for (size_t t = 0; t < signal.size(); t += 1000) {
            detector.processSamples(signal.data() + t, std::min<size_t>(1000, signal.size() - t));
        }
        {
            std::lock_guard<std::mutex> g(detector.mutex());
            detector.recordLink().recording = 0;
        }
        const RecordingResult r = recorder.finishRecording(transport);
        ASSERT_EQ(r.outcome, RecordOutcome::TrackAdded) << c.name;
        EXPECT_EQ(listener.armedStarts, c.armed ? 1 : 0) << c.name;

        const test::ParsedFile f = test::parseSmf(document.bytes());
        ASSERT_TRUE(f.ok) << c.name;
        ASSERT_EQ(f.trackCount, 2) << c.name;
        std::vector<test::TrackEvent> notes;
        for (const auto& e : f.tracks[1]) {
            if ((e.status & 0xE0) == 0x80) notes.push_back(e);
        }
        ASSERT_EQ(notes.size(), 4u) << c.name;
        EXPECT_EQ(notes[0].status, 0x90);
        EXPECT_EQ(notes[0].data1, 69);  // note 47 + 22
        EXPECT_EQ(notes[0].data2, 100);
        EXPECT_NEAR(notes[0].tick, c.firstTick, c.tolerance) << c.name;
        EXPECT_EQ(notes[1].status, 0x80);
        EXPECT_EQ(notes[1].data1, 69);
        EXPECT_NEAR(notes[1].tick - notes[0].tick, 205, 6) << c.name;  // one second and the decay
        EXPECT_EQ(notes[2].status, 0x90);
        EXPECT_EQ(notes[2].data1, 74);
        EXPECT_NEAR(notes[2].tick - notes[0].tick, 240, 4) << c.name;
        EXPECT_EQ(notes[3].status, 0x80);
        EXPECT_NEAR(notes[3].tick - notes[2].tick, 160, 4) << c.name;
    }
}

}  // namespace
}  // namespace reviv
