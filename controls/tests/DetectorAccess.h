#pragma once
// The controls' access over a real note detector, as the window gives it:
// the detector's own set-up operations and locked reads, the note filter
// switch of the settings, and a note output that writes down what it is asked
// to sound.
#include <string>
#include <vector>

#include "audio/AmplitudeScale.h"
#include "controls/AnalysisAccess.h"
#include "engine/NoteDetector.h"
#include "engine/NoteListener.h"
#include "session/DetectorNoteSwitch.h"

namespace reviv::test {

// What reached the note output, in order: "on 40", "off 40", "key on 12", "key off 12".
struct OutputLog final : NoteListener {
    std::vector<std::string> events;
    void noteOn(int note) override { events.push_back("on " + std::to_string(note)); }
    void noteOff(int note) override { events.push_back("off " + std::to_string(note)); }
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
};

class DetectorAccess final : public AnalysisAccess {
public:
    explicit DetectorAccess(int spectrumHeight = MainSpectrumHeight);

    NoteDetector detector;
    OutputLog output;
    bool active = false;  // inputActive
    bool wanted = false;  // captureWanted

    // The note decision's flag, as if the detector had found the note.
    void setDetected(int note, bool on);

    bool inputActive() const override { return active; }
    bool captureWanted() const override { return wanted; }
    void snapshot(NoteSnapshot& out) const override { detector.snapshot(out); }
    int spectrumHeight() const override { return detector.spectrumHeight(); }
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
    DetectorNoteSwitch switch_{detector, &output};
};

}  // namespace reviv::test
