#pragma once
// The controls' access over a real note detector, as the window gives it:
// the detector's own set-up operations and locked reads, and in the note
// output's place the keyboard and filter flags with a log of what it is asked
// to sound.
#include <array>
#include <string>
#include <vector>

#include "engine/AmplitudeScale.h"
#include "controls/AnalysisAccess.h"
#include "engine/NoteDetector.h"
#include "engine/NoteListener.h"

namespace reviv::test {

// What reached the note output, in order: "on 40", "off 40", "key on 12", "key off 12".
struct OutputLog final : NoteListener {
    std::vector<std::string> events;
    void noteOn(const NoteEvent& e) override { events.push_back("on " + std::to_string(e.note)); }
    void noteOff(const NoteEvent& e) override { events.push_back("off " + std::to_string(e.note)); }
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
};

class DetectorAccess final : public AnalysisAccess {
public:
    explicit DetectorAccess(int amplitudeScale = StandardAmplitudeScale);

    NoteDetector detector;
    OutputLog output;
    bool active = false;  // inputActive
    bool wanted = false;  // captureWanted

    // The note decision's flag, as if the detector had found the note.
    void setDetected(int note, bool on);

    bool inputActive() const override { return active; }
    bool captureWanted() const override { return wanted; }
    void snapshot(NoteSnapshot& out) const override;
    int amplitudeScale() const override { return detector.spectrumHeight(); }
    int gatePixels() const override;
    CurveValues curveValues() const override;
    int32_t equalizerPos(int note) const override;
    void setEqualizer(int note, int32_t pos) override { detector.setEqualizer(note, pos); }
    bool notMuted(int note) const override;
    void setNotMuted(int note, bool notMuted) override;
    bool keyboardOn(int note) const override;
    void keyboardNoteOn(int note) override;
    void keyboardNoteOff(int note) override;
    std::array<int32_t, 4> harmonicScale() const override { return detector.settingsSnapshot().harmonicScale; }
    void setHarmonicScale(const std::array<int32_t, 4>& scale) override { detector.setHarmonicScale(scale); }

private:
    // The output's flags, under the detector's lock as the output keeps them.
    std::array<int32_t, NoteCount> notMuted_ = [] {
        std::array<int32_t, NoteCount> a;
        a.fill(1);
        return a;
    }();
    std::array<int32_t, NoteCount> keyboardOn_{};
};

}  // namespace reviv::test
