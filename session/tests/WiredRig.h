#pragma once
// The device side as the program wires it: the real session (note detector,
// note output, recorder and player, joined by the adapters); fakes stand only
// at the device edge (the MIDI ports behind the timed stream, the speaker,
// the capture device and the window). The rig plays the window's part for the
// transport and the capture thread's part for feeding audio.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/NoteDetector.h"
#include "midi/MidiRecorder.h"
#include "midi/NoteOutput.h"
#include "platform/FakeMidiOut.h"
#include "platform/FakeSpeaker.h"
#include "platform/FakeWaveInSystem.h"
#include "platform/TimedMidiStreamSystem.h"
#include "playback/MidiStreamPlayer.h"
#include "SessionInternals.h"
#include "session/Session.h"
#include "settings/Profile.h"
#include "settings/SettingsIo.h"
#include "testsupport/SmfBuilder.h"
#include "testsupport/SmfParser.h"
#include "testsupport/Tones.h"

namespace reviv::test {

// What the player posts to the window, waited for with a timeout.
class PlayerMessages final : public PlayerNotify {
public:
    // Notifies under the lock: a waiter that wakes may destroy this object,
    // and the player's thread must be done with it by then.
    void postPlayerMessage(uint32_t message) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
        arrived_.notify_all();
    }
    bool waitFor(size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return messages_.size() >= count; });
    }
    std::vector<uint32_t> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<uint32_t> messages_;
};

// A format 0 file at division 96 and 500000 microseconds per quarter (96
// ticks are 500 ms): church organ on channel 1 holding key 48 for `quarters`
// quarter notes.
inline std::vector<uint8_t> heldNoteFile(uint8_t quarters) {
    return smfFile(0, 96,
                   {TrackBuilder()
                        .tempo(0, 500000)
                        .event(0, {0xC1, 0x13})
                        .event(0, {0x91, 0x30, 0x50})
                        .event(96u * quarters, {0x81, 0x30, 0x00})
                        .end()});
}

// The window as the session sees it: the player's messages are kept and can
// be waited for; messages to the user and state changes are kept too.
class RigHost final : public SessionHost {
public:
    // A message as the user would read it: what it is about, its text and
    // the line under it.
    struct Shown {
        MessageTopic topic;
        std::string text;
        std::string cause;
    };

    void showMessage(std::string_view text, std::string_view cause) override {
        showDeviceMessage(MessageTopic::General, text, cause);
    }
    void showDeviceMessage(MessageTopic topic, std::string_view text, std::string_view cause) override {
        std::lock_guard lock(mutex_);
        errors_.emplace_back(text);
        shown_.push_back({topic, std::string(text), std::string(cause)});
    }
    void sessionEvent(SessionEvent event) override {
        if (event == SessionEvent::StateChanged) ++stateChanges;
        if (event == SessionEvent::CaptureRecovered) ++captureRecoveries;
        if (event == SessionEvent::OutputRecovered) ++outputRecoveries;
    }
    void post(const SessionTask& task) override {
        if (task.kind == SessionTask::Kind::PlayerMessage)
            posted.postPlayerMessage(static_cast<uint32_t>(task.value));
        if (task.kind == SessionTask::Kind::RefreshDevices) ++deviceChanges;
        if (task.kind == SessionTask::Kind::CaptureLost) ++captureLosses;
    }
    std::vector<std::string> errors() {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    std::vector<Shown> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    PlayerMessages posted;
    std::atomic<int> stateChanges{0};
    std::atomic<int> deviceChanges{0};
    std::atomic<int> captureLosses{0};
    std::atomic<int> captureRecoveries{0};
    std::atomic<int> outputRecoveries{0};

private:
    std::mutex mutex_;
    std::vector<std::string> errors_;
    std::vector<Shown> shown_;
};

// The program's session on in-process devices, started from a profile that
// holds `settings`, with the output on the port "Port A" and capture off.
class WiredRig {
public:
    static constexpr int PortId = 0;
    static constexpr const char* PortName = "Port A";

    explicit WiredRig(const SettingsModel& settings) {
        Profile stored(profile_.path());
        if (!saveSettings(stored, settings) || !stored.writeString("Default", "MidiOut Device", PortName) ||
            !stored.writeInt("Default", "Start Wave In", 0))
            throw std::runtime_error("the rig's profile cannot be written in " + profile_.path().string());
        session.start(100);
        session.startDevices();
    }
    WiredRig(const WiredRig&) = delete;
    WiredRig& operator=(const WiredRig&) = delete;

    // The capture thread's part: the signal in buffers of 110 samples, as
    // live capture delivers it. `between` runs after each buffer with the
    // number of samples fed so far.
    void feed(const std::vector<float>& signal, const std::function<void(size_t)>& between = {}) {
        for (size_t at = 0; at < signal.size(); at += 110) {
            const size_t n = std::min<size_t>(110, signal.size() - at);
            detector.processSamples(signal.data() + at, n);
            if (between) between(at + n);
        }
    }

    bool startRecording() { return session.startRecording(); }
    RecordingResult finishRecording() { return session.finishRecording(); }

    // Play and Stop as the transport does them: the window's own device is
    // closed while the player's stream holds it, and opened again after.
    PlayerResult play(uint32_t fromTick = 0) {
        output.closeMidiOut();
        player.setDeviceId(output.deviceId());
        if (const PlayerResult result = player.preroll(fromTick, player.lengthTicks()); result != PlayerResult::Ok)
            return result;
        return player.play();
    }
    PlayerResult stop() {
        const PlayerResult result = player.stop();
        output.openMidiOut();
        return result;
    }

    // Short words every port received, in order.
    std::vector<uint32_t> words() const { return outs.shortWords(); }
    std::filesystem::path profilePath() const { return profile_.path(); }

private:
    struct ProfileFile {
        ProfileFile() {
            std::string pattern = (std::filesystem::temp_directory_path() / "reviv-rig-XXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
        }
        ~ProfileFile() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
        std::filesystem::path path() const { return folder / "Revivaruvivodi.cfg"; }
        std::filesystem::path folder;
    };
    ProfileFile profile_;
    Profile profileOnDisk_{profile_.path()};

public:
    FakeMidiOutSystem outs{{{PortId, PortName}}};
    TimedMidiStreamSystem streams{outs};
    FakeSpeaker speaker;
    FakeWaveInSystem waveIn;
    RigHost host;
    PlayerMessages& posted = host.posted;
    Session session{{waveIn, outs, streams, speaker}, profileOnDisk_, host};
    NoteDetector& detector = SessionInternals::detector(session);
    MidiStreamPlayer& player = SessionInternals::player(session);
    MidiRecorder& recorder = SessionInternals::recorder(session);
    NoteOutput& output = SessionInternals::output(session);
};

}  // namespace reviv::test
