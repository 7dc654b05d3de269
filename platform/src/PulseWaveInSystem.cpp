/*
 * Lists the sound server's capture sources and opens capture devices on them, each time through a
 * short-lived PulseAudio connection. devices() records the sources' server names in list order,
 * and open() maps a device id back to one of those names, so ids are only valid as of the latest
 * devices() call. watchDevices replaces any earlier change watcher. failureCause turns a failed
 * result into a readable reason by probing the server again.
 */
#include "platform/PulseWaveInSystem.h"

#include "PulseConnection.h"
#include "PulseDeviceWatch.h"
#include "PulseWaveInDevice.h"
#include "platform/SoundServerAddress.h"

namespace reviv {

namespace {

// Filled by onSourceInfo; the two vectors grow together, so index i in both describes the same
// source.
struct SourceList {
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
};

// Called once per source and once more with a nonzero eol at the end, and only real entries are
// kept; a missing name becomes empty and a missing description falls back to the name.
void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* list = static_cast<SourceList*>(userdata);
    if (eol == 0 && info != nullptr) {
        list->names.emplace_back(info->name != nullptr ? info->name : "");
        list->descriptions.emplace_back(info->description != nullptr ? info->description
                                                                     : list->names.back());
    }
}

}  // namespace

PulseWaveInSystem::PulseWaveInSystem() = default;
PulseWaveInSystem::~PulseWaveInSystem() = default;

// Any previous watcher is dropped first, so an empty callback leaves no watcher running.
void PulseWaveInSystem::watchDevices(std::function<void()> changed) {
    watch_.reset();
    if (changed) watch_ = std::make_unique<PulseDeviceWatch>(std::move(changed));
}

std::vector<WaveInDeviceInfo> PulseWaveInSystem::devices() {
    sourceNames_.clear();
    // One deadline covers both connecting and listing, so the whole call is bounded by ListTimeout
    // rather than each step getting its own.
    const auto deadline = PulseConnection::Clock::now() + PulseConnection::ListTimeout;
    PulseConnection connection;
    // An unreachable server yields an empty list, and because sourceNames_ was already cleared,
    // every earlier device id becomes invalid.
    if (connection.connect("Revivaruvivodi Converter", PulseConnection::left(deadline)) != WaveInResult::Ok) return {};
    SourceList list;
    {
        PulseConnection::Lock lock(connection);
        if (!connection.runOperation(
                pa_context_get_source_info_list(connection.context(), &onSourceInfo, &list),
                PulseConnection::left(deadline)))
            return {};
    }
    std::vector<WaveInDeviceInfo> result;
    result.reserve(list.names.size());
    // Ids are list positions: with sources A and B, A gets 0 and B gets 1, and open(1) later finds
    // B's name in sourceNames_.
    for (size_t i = 0; i < list.names.size(); ++i)
        result.push_back({static_cast<int>(i), list.descriptions[i], list.names[i]});
    sourceNames_ = std::move(list.names);
    return result;
}

std::string PulseWaveInSystem::failureCause(WaveInResult result) const {
    switch (result) {
        case WaveInResult::NoServer: return noSoundServerCause();
        // A fresh connection tells the two cases apart: if it fails, the server is gone; if it
        // succeeds, only the stream's source vanished.
        case WaveInResult::DeviceClosed: {
            // A stream that ended: the server went away, or only its source did.
            PulseConnection probe;
            if (probe.connect("Revivaruvivodi Converter", PulseConnection::OpenTimeout) != WaveInResult::Ok)
                return noSoundServerCause();
            return "The sound server at " + soundServerAddress() + " ended the capture stream: its source went away.";
        }
        default: return {};
    }
}

WaveInResult PulseWaveInSystem::open(int deviceId, const CaptureFormat& format, WaveInCallback* callback,
                                 uint32_t flags, std::unique_ptr<WaveInDevice>& device) {
    const char* source = nullptr;
    // The mapper id skips the lookup and passes no source name to the device.
    if (deviceId != WaveMapperId) {
        if (deviceId < 0 || static_cast<size_t>(deviceId) >= sourceNames_.size())
            return WaveInResult::NoSuchDevice;
        source = sourceNames_[static_cast<size_t>(deviceId)].c_str();
    }
    auto pulse = std::make_unique<PulseWaveInDevice>(callback);
    const WaveInResult result = pulse->open(source, format, (flags & WaveLowLatency) != 0);
    if (result != WaveInResult::Ok) return result;
    // device is written only on success, so a failed open leaves the caller's pointer as it was.
    device = std::move(pulse);
    return WaveInResult::Ok;
}

}  // namespace reviv
