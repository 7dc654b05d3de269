/*
 * Gives the analysis its view of the Session: every method is a single call on session_. A few
 * calls adapt what they pass on. captureWanted reads the wave-in button's state, gatePixels passes
 * the session's gate level unchanged, and curveValues copies three fields of the response curve.
 */
#include "app/SessionAnalysisAccess.h"

#include "session/Session.h"

namespace reviv {

bool SessionAnalysisAccess::inputActive() const { return session_.inputActive(); }

// Whether the user has the wave-in button on. This can differ from inputActive, which asks the
// session whether input is running.
bool SessionAnalysisAccess::captureWanted() const { return session_.state().waveInButtonOn; }

void SessionAnalysisAccess::snapshot(NoteSnapshot& out) const { session_.snapshot(out); }

int SessionAnalysisAccess::amplitudeScale() const { return session_.amplitudeScale(); }

int SessionAnalysisAccess::gatePixels() const { return session_.gateLevel(); }

CurveValues SessionAnalysisAccess::curveValues() const {
    const ResponseCurve curve = session_.responseCurve();
    // Brace initialisation is positional: the order bandwidth, neighbourLeak, sharpnessLeak must
    // follow the field order of CurveValues.
    return CurveValues{curve.bandwidth, curve.neighbourLeak, curve.sharpnessLeak};
}

int32_t SessionAnalysisAccess::equalizerPos(int note) const { return session_.equalizerPos(note); }

void SessionAnalysisAccess::setEqualizer(int note, int32_t pos) { session_.setEqualizer(note, pos); }

bool SessionAnalysisAccess::notMuted(int note) const { return session_.notMuted(note); }

void SessionAnalysisAccess::setNotMuted(int note, bool notMuted) { session_.setNotMuted(note, notMuted); }

bool SessionAnalysisAccess::keyboardOn(int note) const { return session_.keyboardOn(note); }

void SessionAnalysisAccess::keyboardNoteOn(int note) { session_.keyboardNoteOn(note); }

void SessionAnalysisAccess::keyboardNoteOff(int note) { session_.keyboardNoteOff(note); }

std::array<int32_t, 4> SessionAnalysisAccess::harmonicScale() const { return session_.harmonicScale(); }

void SessionAnalysisAccess::setHarmonicScale(const std::array<int32_t, 4>& scale) {
    session_.setHarmonicScale(scale);
}

}  // namespace reviv
