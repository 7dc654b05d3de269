#pragma once
// Whether the MIDI systems are there, looked up without asking their
// libraries (which print to standard error when they are not).

namespace reviv {

// The ALSA sequencer device can be opened.
bool alsaSequencerPresent();
// A JACK server runs for this user and takes connections (jack1 and jack2
// layouts of its sockets; JACK_DEFAULT_SERVER names another server than
// "default"). A socket left by a server that died does not count: a JACK
// client library asked to use it may crash.
bool jackServerRunning();

}  // namespace reviv
