#pragma once
// The built-in General MIDI synthesizer behind the "MIDI Mapper" entry. The
// sound font loads on a background thread started by the constructor, so the
// window never waits for it. Until it is ready, sends are dropped except
// program changes: the last one per channel is kept and applied when loading
// ends, so an instrument chosen early is not lost.
// Sends may come from any thread, one at a time; they never wait for loading.
// Every instrument's samples are loaded with the sound font, so no send reads
// from disk. On the sound server the synthesizer plays through a stream that
// reconnects by itself when the server comes back after going away.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MidiOut.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace reviv {

class PulsePlayback;

class FluidSynthOutput {
public:
    enum class Status { Loading, Ready, Failed };

    // Tries each sound font in turn; plays through `audioDriver`.
    explicit FluidSynthOutput(std::vector<std::string> soundFonts, std::string audioDriver = "pulseaudio");
    ~FluidSynthOutput();  // waits for a load in progress
    FluidSynthOutput(const FluidSynthOutput&) = delete;
    FluidSynthOutput& operator=(const FluidSynthOutput&) = delete;

    Status status() const { return status_.load(std::memory_order_acquire); }
    // Blocks until loading has ended (and the program changes kept meanwhile
    // are applied) or `timeout` passed; true when it ended.
    bool waitUntilLoaded(std::chrono::milliseconds timeout) const;
    // The sound font in use, empty until ready.
    std::string soundFont() const;

    // Answer to an open: Ok while loading or when playable, NoPort when no
    // sound font loaded or no audio output can be started, NoMemory when the
    // synthesizer could not be created. Retries the audio output when it was
    // missing or lost, waiting at most OpenWait for the server's answer.
    static constexpr std::chrono::milliseconds OpenWait{400};
    MidiOutResult openResult();

    // The sound goes to the sound server (not another audio driver).
    bool playsOnSoundServer() const { return audioDriver_ == "pulseaudio"; }
    // The audio output runs: the server's stream plays, or the driver was made.
    bool audioRunning() const;

    // The program selected on `channel`, -1 until ready.
    int channelProgram(int channel) const;

    void sendShort(uint32_t word);
    void sendLong(const uint8_t* bytes, size_t count);
    // Notes off and controllers reset on all 16 channels.
    void reset();

private:
    struct Renderer;

    void load(std::vector<std::string> soundFonts);
    bool startAudio();
    void applyPendingPrograms();

    std::string audioDriver_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_audio_driver_t* driver_ = nullptr;  // other drivers than the sound server's; driverMutex_
    std::unique_ptr<Renderer> renderer_;        // what playback_ renders with; made before it
    std::unique_ptr<PulsePlayback> playback_;  // the sound server's stream; driverMutex_
    mutable std::mutex driverMutex_;
    std::string soundFont_;
    bool synthCreated_ = false;
    std::atomic<Status> status_{Status::Loading};
    std::array<std::atomic<int>, 16> pendingProgram_;
    mutable std::mutex loadMutex_;
    bool settled_ = false;  // loading ended and kept programs applied
    mutable std::condition_variable loaded_;
    std::thread loader_;
};

}  // namespace reviv
