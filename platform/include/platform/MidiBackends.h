#pragma once
// Whether the MIDI systems are there, looked up without asking their
// libraries (which print to standard error when they are not).

namespace reviv {

// The ALSA sequencer device can be opened.
bool alsaSequencerPresent();
// A JACK server's socket is there for this user (jack1 and jack2 layouts;
// JACK_DEFAULT_SERVER names another server than "default"). A socket left
// by a server that died passes too: opening a client then fails.
bool jackServerRunning();

}  // namespace reviv
