/*
 * Adapts the detector to the note-bank interface. Every method forwards to the detector: it gives
 * out the detector's mutex, its note filters, its record link and its output controls. Transpose,
 * channel, volume, instrument, pitch-bend and voice changes go to the detector's matching Held
 * setters.
 */
#include "session/DetectorNoteBank.h"

namespace reviv {

std::mutex& DetectorNoteBank::mutex() { return detector_.mutex(); }

// A pointer to the first of the detector's note filters. It stays valid only while that storage is
// not reallocated.
const NoteFilter* DetectorNoteBank::notes() { return detector_.notes().data(); }

RecordLink& DetectorNoteBank::recordLink() { return detector_.recordLink(); }

const OutputControls& DetectorNoteBank::outputControls() { return detector_.outputControls(); }

void DetectorNoteBank::setTranspose(int semitones) { detector_.setTransposeHeld(semitones); }

void DetectorNoteBank::setChannel(int channel) { detector_.setChannelHeld(channel); }

void DetectorNoteBank::setVolume(int velocity) { detector_.setVolumeHeld(velocity); }

void DetectorNoteBank::setInstrument(int program) { detector_.setInstrumentHeld(program); }
void DetectorNoteBank::setPitchBend(bool on) { detector_.setPitchBendHeld(on); }

void DetectorNoteBank::setPitchBendRange(int semitones) { detector_.setPitchBendRangeHeld(semitones); }


void DetectorNoteBank::resetCurrentVoice() { detector_.resetCurrentVoiceHeld(); }

}  // namespace reviv
