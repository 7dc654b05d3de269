/*
 * Derives the address of the PulseAudio native socket from the environment, for use in messages.
 * soundServerEnvironment takes a snapshot of the relevant variables and the machine id.
 * soundServerAddress then turns a snapshot into an address without reading the environment itself,
 * so the choice can be computed for any given snapshot.
 */
#include "platform/SoundServerAddress.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace reviv {

namespace {

// A variable that is set and not empty; the client library skips empty ones.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

// Treats a present but empty value as unset, which matters for snapshots not built by variable().
bool set(const std::optional<std::string>& value) { return value && !value->empty(); }

std::string firstLine(const char* path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

}  // namespace

SoundServerEnvironment soundServerEnvironment() {
    SoundServerEnvironment env;
    env.pulseServer = variable("PULSE_SERVER");
    env.pulseRuntimePath = variable("PULSE_RUNTIME_PATH");
    env.xdgRuntimeDir = variable("XDG_RUNTIME_DIR");
    env.home = variable("HOME");
    env.machineId = firstLine("/etc/machine-id");
    // Falls back to the D-Bus copy when the first file is missing or empty; if both are, the id
    // stays empty.
    if (env.machineId.empty()) env.machineId = firstLine("/var/lib/dbus/machine-id");
    return env;
}

std::string soundServerAddress(const SoundServerEnvironment& env) {
    // PULSE_SERVER takes precedence over everything else and is returned unchanged.
    if (set(env.pulseServer)) return *env.pulseServer;
    std::string runtime;
    if (set(env.pulseRuntimePath))
        runtime = *env.pulseRuntimePath;
    else if (set(env.xdgRuntimeDir))
        runtime = *env.xdgRuntimeDir + "/pulse";
    else if (set(env.home))
        runtime = *env.home + "/.config/pulse/" + env.machineId + "-runtime";
    else
        runtime = "/run/user/" + std::to_string(::getuid()) + "/pulse";
    while (runtime.size() > 1 && runtime.back() == '/') runtime.pop_back();
    // Trailing slashes were stripped first, so XDG_RUNTIME_DIR=/run/user/1000 gives
    // unix:/run/user/1000/pulse/native, and PULSE_RUNTIME_PATH=/tmp/p/ gives unix:/tmp/p/native.
    return "unix:" + runtime + "/native";
}

std::string soundServerAddress() { return soundServerAddress(soundServerEnvironment()); }

std::string noSoundServerCause() {
    return "No sound server answers at " + soundServerAddress() +
           " (tried: the PulseAudio protocol, served by PulseAudio or PipeWire).";
}

}  // namespace reviv
