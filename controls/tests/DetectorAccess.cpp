#include "DetectorAccess.h"

#include <mutex>

namespace reviv::test {

DetectorAccess::DetectorAccess(int spectrumHeight) { detector.startUp(spectrumHeight, AnalysisSettings{}); }

void DetectorAccess::setDetected(int note, bool on) {
    std::lock_guard lock(detector.mutex());
    detector.note(note).detectedOn = on ? 1 : 0;
}

int DetectorAccess::gatePixels() const {
    std::lock_guard lock(detector.mutex());
    return detector.gatePixels();
}

CurveValues DetectorAccess::curveValues() const {
    std::lock_guard lock(detector.mutex());
    return {detector.settings().bandwidth, detector.neighbourLeak(), detector.sharpnessLeak()};
}

int32_t DetectorAccess::equalizerPos(int note) const {
    std::lock_guard lock(detector.mutex());
    return detector.note(note).equalizerPos;
}

bool DetectorAccess::notMuted(int note) const {
    std::lock_guard lock(detector.mutex());
    return detector.note(note).notMuted != 0;
}

void DetectorAccess::setNotMuted(int note, bool notMuted) {
    if (notMuted)
        switch_.enableNote(note);
    else
        switch_.muteNote(note);
}

bool DetectorAccess::keyboardOn(int note) const {
    std::lock_guard lock(detector.mutex());
    return detector.note(note).keyboardOn != 0;
}

void DetectorAccess::keyboardNoteOn(int note) {
    detector.setKeyboardOn(note, true);
    output.events.push_back("key on " + std::to_string(note));
}

void DetectorAccess::keyboardNoteOff(int note) {
    detector.setKeyboardOn(note, false);
    output.events.push_back("key off " + std::to_string(note));
}

}  // namespace reviv::test
