/*
 * Checks whether MIDI back ends are present without opening them: the ALSA sequencer by its device
 * node, and a JACK server by its shared-memory files for the current user.
 */
#include "platform/MidiBackends.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace reviv {

bool alsaSequencerPresent() { return ::access("/dev/snd/seq", R_OK | W_OK) == 0; }

bool jackServerRunning() {
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    // An unset or empty JACK_DEFAULT_SERVER means the server named "default".
    const std::string server = named && *named ? named : "default";
    const std::string uid = std::to_string(::getuid());
    // Either of two shared-memory path layouts counts as a running server.
    return ::access(("/dev/shm/jack_" + server + "_" + uid + "_0").c_str(), F_OK) == 0 ||
           ::access(("/dev/shm/jack-" + uid + "/" + server + "/jack_0").c_str(), F_OK) == 0;
}

}  // namespace reviv
