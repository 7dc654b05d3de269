#pragma once
// Where the sound server's client library looks for the server when the
// program names none: the address in PULSE_SERVER when it is set, else the
// socket "native" in the user's runtime folder of the server (PULSE_RUNTIME_PATH,
// else $XDG_RUNTIME_DIR/pulse, else the per-machine folder under
// ~/.config/pulse). The lines the user reads under a device message name it.
#include <optional>
#include <string>

namespace reviv {

// What the address depends on; `soundServerEnvironment()` takes it from the process.
struct SoundServerEnvironment {
    std::optional<std::string> pulseServer;       // PULSE_SERVER
    std::optional<std::string> pulseRuntimePath;  // PULSE_RUNTIME_PATH
    std::optional<std::string> xdgRuntimeDir;     // XDG_RUNTIME_DIR
    std::optional<std::string> home;              // HOME
    std::string machineId;                        // /etc/machine-id, for the last fallback
};

SoundServerEnvironment soundServerEnvironment();

// The address tried, as "unix:/run/user/1000/pulse/native" or PULSE_SERVER's text.
std::string soundServerAddress(const SoundServerEnvironment& env);
std::string soundServerAddress();

// The line under a device message when no server answers there.
std::string noSoundServerCause();

}  // namespace reviv
