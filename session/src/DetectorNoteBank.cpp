#include "session/DetectorNoteBank.h"

namespace reviv {

std::mutex& DetectorNoteBank::mutex() { return detector_.mutex(); }

NoteFilter* DetectorNoteBank::notes() { return detector_.notes().data(); }

RecordLink& DetectorNoteBank::recordLink() { return detector_.recordLink(); }

void DetectorNoteBank::computeSpeakerFreqs(double transpose) { detector_.computeSpeakerFreqsHeld(transpose); }

void DetectorNoteBank::buildNoteMessages(int transpose, int channel, int velocity) {
    detector_.buildNoteMessagesHeld(transpose, channel, velocity);
}

void DetectorNoteBank::resetCurrentVoice() { detector_.resetCurrentVoiceHeld(); }

void DetectorNoteBank::storeOutputSettings(int transpose, int channel, int volume) {
    detector_.storeOutputSettingsHeld(transpose, channel, volume);
}

}  // namespace reviv
