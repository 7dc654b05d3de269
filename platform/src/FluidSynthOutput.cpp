/*
 * Provides MIDI output through a FluidSynth synthesizer. The constructor starts a loader thread
 * that creates the settings and the synth, loads the first sound font that succeeds, starts audio
 * and publishes status Ready or Failed; waitUntilLoaded blocks until that has settled. Before
 * Ready, sending threads keep only program changes, one per channel, and the loader applies them
 * once Ready. Audio goes either through FluidSynth's own driver or, for "pulseaudio", through
 * PulsePlayback, which pulls frames from Renderer: float synthesis, then the limiter, then 16-bit
 * samples. The destructor joins the loader before tearing anything down.
 */
#include "platform/FluidSynthOutput.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

#include "PulsePlayback.h"
#include "platform/OutputLimiter.h"
#include "platform/ShortMessage.h"

namespace reviv {

namespace {

// Discards every message; installed for each log level below.
void quietLog(int, const char*, void*) {}

// 30 ms of stream latency, passed to PulsePlayback in microseconds.
constexpr uint32_t StreamLatencyUs = 30000;
// The synthesizer's gain on the sound server: a single piano note at
// velocity 100 peaks near -6 dBFS (the library's own 0.2 leaves it near
// -27 dBFS); the limiter keeps chords and loud leads below -1 dBFS.
constexpr double SynthGain = 2.0;
// 0.89 of full scale is about -1 dBFS.
constexpr float LimiterCeiling = 0.89f;

}  // namespace

// What the sound server's stream renders with: the synthesizer's float
// output through the limiter, in chunks of a fixed scratch buffer.
struct FluidSynthOutput::Renderer {
    // The scratch buffer holds 256 interleaved stereo frames, 512 floats.
    static constexpr size_t ChunkFrames = 256;
    fluid_synth_t* synth;
    OutputLimiter limiter;
    float scratch[ChunkFrames * 2] = {};

    Renderer(fluid_synth_t* s, double rate) : synth(s), limiter(LimiterCeiling, rate) {}

    static void render(void* self, int16_t* out, size_t frames) {
        auto* r = static_cast<Renderer*>(self);
        // Larger requests are rendered in pieces: 600 frames become 256, 256 and 88.
        while (frames > 0) {
            const size_t n = std::min(frames, ChunkFrames);
            // Left goes to even slots from offset 0 and right to odd slots from offset 1, both
            // with stride 2, which leaves the buffer interleaved for the limiter and the
            // conversion.
            fluid_synth_write_float(r->synth, static_cast<int>(n), r->scratch, 0, 2, r->scratch, 1, 2);
            r->limiter.process(r->scratch, n, 2);
            for (size_t i = 0; i < n * 2; ++i) {
                // Clamped before scaling, so an overshoot such as -1.2 becomes -32767 rather than
                // wrapping.
                const float v = std::clamp(r->scratch[i], -1.0f, 1.0f) * 32767.0f;
                out[i] = static_cast<int16_t>(std::lrint(v));
            }
            out += n * 2;
            frames -= n;
        }
    }
};

namespace {

// The synthesizer's messages would land on stderr; the program keeps none.
void silenceFluidLog() {
    // Installed once per process, however many outputs are built.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, quietLog, nullptr);
    });
}

}  // namespace

FluidSynthOutput::FluidSynthOutput(std::vector<std::string> soundFonts, std::string audioDriver)
    : audioDriver_(std::move(audioDriver)) {
    // -1 marks a channel with no pending program.
    for (auto& p : pendingProgram_) p.store(-1);
    silenceFluidLog();
    // The thread captures this, which is why the destructor must join it before any member goes
    // away.
    loader_ = std::thread([this, fonts = std::move(soundFonts)]() mutable { load(std::move(fonts)); });
}

FluidSynthOutput::~FluidSynthOutput() {
    // Joining first means load cannot be creating the synth or driver while they are deleted.
    if (loader_.joinable()) loader_.join();
    {
        std::lock_guard lock(driverMutex_);
        playback_.reset();
        if (driver_) delete_fluid_audio_driver(driver_);
        driver_ = nullptr;
    }
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

void FluidSynthOutput::load(std::vector<std::string> soundFonts) {
    settings_ = new_fluid_settings();
    if (settings_) {
        // Every instrument's samples are read here, on the loader thread: a
        // program change later must not read from disk on a sending thread.
        fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 0);
        // Only FluidSynth's own drivers get these period settings; the PulsePlayback path sets the
        // gain instead.
        if (audioDriver_ != "pulseaudio") {
            fluid_settings_setstr(settings_, "audio.driver", audioDriver_.c_str());
            fluid_settings_setint(settings_, "audio.period-size", 256);
            fluid_settings_setint(settings_, "audio.periods", 4);
        } else {
            fluid_settings_setnum(settings_, "synth.gain", SynthGain);
        }
        synth_ = new_fluid_synth(settings_);
    }
    // Lets openResult tell a synth that could not be created (NoMemory) from one without a usable
    // sound font (NoPort).
    synthCreated_ = synth_ != nullptr;
    bool loaded = false;
    if (synth_) {
        for (const auto& path : soundFonts) {
            // Fonts are tried in order, and the first that loads is the only one used.
            if (fluid_synth_sfload(synth_, path.c_str(), 1) != FLUID_FAILED) {
                soundFont_ = path;
                loaded = true;
                break;
            }
        }
    }
    // Status becomes Ready even when audio fails to start here; openResult calls startAudio again
    // on each open.
    if (loaded) startAudio();
    // Ready first, so that later program changes go straight to the synthesizer;
    // then those kept during the load. Waiters are woken when both are done.
    status_.store(loaded ? Status::Ready : Status::Failed, std::memory_order_release);
    if (loaded) applyPendingPrograms();
    {
        std::lock_guard lock(loadMutex_);
        settled_ = true;
    }
    loaded_.notify_all();
}

bool FluidSynthOutput::startAudio() {
    std::lock_guard lock(driverMutex_);
    // The renderer and the PulsePlayback are built once; each later call only asks the existing
    // playback to ensure it is running.
    if (audioDriver_ == "pulseaudio") {
        if (!playback_) {
            // Used if the sample rate cannot be read from the settings.
            double rate = 44100;
            fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
            renderer_ = std::make_unique<Renderer>(synth_, rate);
            playback_ = std::make_unique<PulsePlayback>("Revivaruvivodi Synthesizer", "MIDI Mapper",
                                                        static_cast<uint32_t>(rate), 2, StreamLatencyUs,
                                                        &Renderer::render, renderer_.get());
        }
        return playback_->ensure(OpenWait);
    }
    if (!driver_) driver_ = new_fluid_audio_driver(settings_, synth_);
    return driver_ != nullptr;
}

bool FluidSynthOutput::audioRunning() const {
    std::lock_guard lock(driverMutex_);
    // The PulsePlayback path reports its own streaming state; otherwise a created driver counts as
    // running.
    return playback_ ? playback_->streaming() : driver_ != nullptr;
}

bool FluidSynthOutput::waitUntilLoaded(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(loadMutex_);
    // Returns false if loading has not settled within the timeout.
    return loaded_.wait_for(lock, timeout, [this] { return settled_; });
}

std::string FluidSynthOutput::soundFont() const {
    return status() == Status::Ready ? soundFont_ : std::string();
}

MidiOutResult FluidSynthOutput::openResult() {
    switch (status()) {
    // Opening does not wait for the load; messages are handled as described in sendShort until it
    // is ready.
    case Status::Loading: return MidiOutResult::Ok;
    case Status::Failed: return synthCreated_ ? MidiOutResult::NoPort : MidiOutResult::NoMemory;
    case Status::Ready: return startAudio() ? MidiOutResult::Ok : MidiOutResult::NoPort;
    }
    // Reached only if status() holds none of the three listed values.
    return MidiOutResult::Failed;
}

int FluidSynthOutput::channelProgram(int channel) const {
    if (status() != Status::Ready) return -1;
    int font = 0, bank = 0, program = -1;
    if (fluid_synth_get_program(synth_, channel, &font, &bank, &program) != FLUID_OK) return -1;
    return program;
}

void FluidSynthOutput::applyPendingPrograms() {
    for (int ch = 0; ch < 16; ++ch) {
        // exchange empties the slot, so a program is applied once even when the loader and a
        // sender both run this at the same time.
        const int program = pendingProgram_[ch].exchange(-1);
        if (program >= 0) fluid_synth_program_change(synth_, ch, program);
    }
}

void FluidSynthOutput::sendShort(uint32_t word) {
    const auto m = unpackShortMessage(word);
    // System messages (0xF0 and above) and empty words are ignored.
    if (m.count == 0 || m.bytes[0] >= 0xF0) return;
    const int ch = m.bytes[0] & 0x0F;
    const int d1 = m.bytes[1];
    const int d2 = m.bytes[2];
    if (status() != Status::Ready) {
        // Until Ready, only program changes are kept, and a later one on the same channel replaces
        // an earlier one.
        if ((m.bytes[0] & 0xF0) != 0xC0) return;
        pendingProgram_[ch].store(d1);
        // Loading may have ended meanwhile; then nobody else will apply it.
        if (status() == Status::Ready) applyPendingPrograms();
        return;
    }
    switch (m.bytes[0] & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
    case 0x90: fluid_synth_noteon(synth_, ch, d1, d2); break;
    case 0xA0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
    case 0xB0: fluid_synth_cc(synth_, ch, d1, d2); break;
    case 0xC0: fluid_synth_program_change(synth_, ch, d1); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, ch, d1); break;
    // Pitch bend joins two 7-bit bytes, low then high: 0x00 and 0x40 give 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7)); break;
    default: break;
    }
}

void FluidSynthOutput::sendLong(const uint8_t* bytes, size_t count) {
    // Only complete F0 … F7 messages are passed on, without those two bytes: a 6-byte message
    // sends 4 payload bytes.
    if (status() != Status::Ready || count < 3 || bytes[0] != 0xF0 || bytes[count - 1] != 0xF7) return;
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(bytes + 1), static_cast<int>(count - 2), nullptr,
                      nullptr, nullptr, 0);
}

void FluidSynthOutput::reset() {
    // Before Ready there is nothing sounding, so reset does nothing.
    if (status() != Status::Ready) return;
    for (int ch = 0; ch < 16; ++ch) {
        fluid_synth_cc(synth_, ch, 123, 0);  // all notes off
        fluid_synth_cc(synth_, ch, 121, 0);  // reset all controllers
    }
}

}  // namespace reviv
