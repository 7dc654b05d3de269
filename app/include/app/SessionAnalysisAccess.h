#pragma once
// The controls' view of the analysis, over the program's session: reads take
// the detector's lock for the moment they copy, writes go through the
// detector's and the session's own locked operations.
#include "controls/AnalysisAccess.h"

namespace reviv {

class Session;

class SessionAnalysisAccess final : public AnalysisAccess {
public:
    explicit SessionAnalysisAccess(Session& session) : session_(session) {}

    bool inputActive() const override;
    bool captureWanted() const override;
    void snapshot(NoteSnapshot& out) const override;
    int amplitudeScale() const override;
    int gatePixels() const override;
    CurveValues curveValues() const override;
    int32_t equalizerPos(int note) const override;
    void setEqualizer(int note, int32_t pos) override;
    bool notMuted(int note) const override;
    void setNotMuted(int note, bool notMuted) override;
    bool keyboardOn(int note) const override;
    void keyboardNoteOn(int note) override;
    void keyboardNoteOff(int note) override;
    std::array<int32_t, 4> harmonicScale() const override;
    void setHarmonicScale(const std::array<int32_t, 4>& scale) override;

private:
    Session& session_;
};

}  // namespace reviv
