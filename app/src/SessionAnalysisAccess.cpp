#include "app/SessionAnalysisAccess.h"

#include <mutex>

#include "session/DetectorNoteSwitch.h"
#include "session/Session.h"

namespace reviv {

bool SessionAnalysisAccess::inputActive() const { return session_.inputActive(); }

bool SessionAnalysisAccess::captureWanted() const { return session_.capture().waveInButtonOn(); }

void SessionAnalysisAccess::snapshot(NoteSnapshot& out) const { session_.detector().snapshot(out); }

int SessionAnalysisAccess::spectrumHeight() const {
    const NoteDetector& d = session_.detector();
    std::lock_guard lock(d.mutex());
    return d.spectrumHeight();
}

int SessionAnalysisAccess::gatePixels() const {
    const NoteDetector& d = session_.detector();
    std::lock_guard lock(d.mutex());
    return d.gatePixels();
}

CurveValues SessionAnalysisAccess::curveValues() const {
    const NoteDetector& d = session_.detector();
    std::lock_guard lock(d.mutex());
    return CurveValues{d.settings().bandwidth, d.neighbourLeak(), d.sharpnessLeak()};
}

int32_t SessionAnalysisAccess::equalizerPos(int note) const {
    const NoteDetector& d = session_.detector();
    std::lock_guard lock(d.mutex());
    return d.note(note).equalizerPos;
}

void SessionAnalysisAccess::setEqualizer(int note, int32_t pos) { session_.detector().setEqualizer(note, pos); }

bool SessionAnalysisAccess::notMuted(int note) const {
    const NoteDetector& d = session_.detector();
    std::lock_guard lock(d.mutex());
    return d.note(note).notMuted != 0;
}

void SessionAnalysisAccess::setNotMuted(int note, bool notMuted) {
    DetectorNoteSwitch notes(session_.detector(), &session_.output());
    if (notMuted)
        notes.enableNote(note);
    else
        notes.muteNote(note);
}

bool SessionAnalysisAccess::keyboardOn(int note) const {
    const NoteDetector& d = session_.detector();
    std::lock_guard lock(d.mutex());
    return d.note(note).keyboardOn != 0;
}

void SessionAnalysisAccess::keyboardNoteOn(int note) { session_.keyboardNoteOn(note); }

void SessionAnalysisAccess::keyboardNoteOff(int note) { session_.keyboardNoteOff(note); }

std::array<int32_t, 4> SessionAnalysisAccess::harmonicScale() const {
    const NoteDetector& d = session_.detector();
    std::lock_guard lock(d.mutex());
    return d.settings().harmonicScale;
}

void SessionAnalysisAccess::setHarmonicScale(const std::array<int32_t, 4>& scale) {
    session_.detector().setHarmonicScale(scale);
}

}  // namespace reviv
