/*
 * Plays the PC speaker through a Linux input event device: tone() and off() each write one
 * EV_SND/SND_TONE event carrying the frequency, with 0 meaning silence. findBeeperDevice chooses
 * the device: first a writable by-path entry ending in "-event-spkr", else the first writable
 * "event" node, in sorted order, that reports tone support.
 */
#include "platform/BeeperSpeaker.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace reviv {

std::unique_ptr<BeeperSpeaker> BeeperSpeaker::open(const std::string& path) {
    // Non-blocking so that tone() and off() never wait on the device, as Speaker requires.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::unique_ptr<BeeperSpeaker>(new BeeperSpeaker(fd));
}

BeeperSpeaker::~BeeperSpeaker() {
    // Silences the speaker before the descriptor closes.
    write(0);
    ::close(fd_);
}

void BeeperSpeaker::tone(unsigned hz) { write(hz); }

void BeeperSpeaker::off() { write(0); }

void BeeperSpeaker::write(unsigned value) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    // Frequencies above 32767 are clamped, so 40000 plays as 32767.
    event.value = static_cast<int>(std::min(value, 32767u));
    // The speaker has no failure path: a refused event is simply not heard.
    [[maybe_unused]] const auto written = ::write(fd_, &event, sizeof event);
}

namespace {

bool reportsTone(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned long bits = 0;
    // Asks for the device's sound capability bits; SND_TONE's bit set means it can play tones.
    const bool tone = ::ioctl(fd, EVIOCGBIT(EV_SND, sizeof bits), &bits) >= 0 && (bits & (1ul << SND_TONE)) != 0;
    ::close(fd);
    return tone;
}

bool writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

std::vector<std::string> sortedEntries(const std::filesystem::path& dir) {
    std::vector<std::string> paths;
    std::error_code ec;
    // Any error ends the listing quietly, so a missing folder gives an empty list.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        paths.push_back(it->path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string findBeeperDevice(const std::string& inputDir) {
    const std::filesystem::path dir(inputDir);
    for (const auto& path : sortedEntries(dir / "by-path"))
        if (endsWith(path, "-event-spkr") && writable(path)) return path;
    for (const auto& path : sortedEntries(dir)) {
        const auto name = std::filesystem::path(path).filename().string();
        // The rfind at position 0 tests whether the name starts with "event".
        if (name.rfind("event", 0) == 0 && writable(path) && reportsTone(path)) return path;
    }
    return {};
}

}  // namespace reviv
