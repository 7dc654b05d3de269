#include "platform/MidiBackends.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace reviv {

namespace {

// True when a server accepts connections on the socket at `path`: a socket
// left behind by a server that died refuses them.
bool acceptsConnections(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool alsaSequencerPresent() { return ::access("/dev/snd/seq", R_OK | W_OK) == 0; }

bool jackServerRunning() {
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    const std::string server = named && *named ? named : "default";
    const std::string uid = std::to_string(::getuid());
    return acceptsConnections("/dev/shm/jack_" + server + "_" + uid + "_0") ||
           acceptsConnections("/dev/shm/jack-" + uid + "/" + server + "/jack_0");
}

}  // namespace reviv
