#pragma once
// Converts an audio file into notes on a worker thread: the file's samples
// go to the note detector (through a SampleSink) as fast as it runs, the
// recorder collects the notes, and every 551 engine samples (50 ms of audio)
// the host's periodic update runs and an abort request is honoured.
//
// Threads: start, requestAbort, requestClose and wait run on the window's
// thread (or the command line's main thread); the worker runs the file, the
// sink, the periodic update and the end of the conversion. The flags are
// atomics; the recorder is started and `recording` set before the worker
// exists, so the first sample always finds them in place.
//
// The PCM WAV layouts that WaveHeader accepts are read by this class byte by
// byte; every other file goes through AudioFileDecoder (mono, resampled to
// 11025 per second) to the same sink, with the same progress points and
// abort. A file neither reads is refused with the message the WAV check
// gave, followed by the decoder's reason.
//
// With levelling on (the automatic analysis) the file is read twice: a first
// pass measures its level (LevelMeter), the second feeds the samples scaled
// by the gain that brings the file to the level the analysis expects.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "audio/ConversionHost.h"
#include "audio/ConversionRecorder.h"
#include "audio/SampleSink.h"
#include "audio/WaveHeader.h"
#include "engine/InputLevel.h"

namespace reviv {

class WaveFile;

enum class ConversionOutcome {
    None,        // no conversion has ended yet
    Completed,   // every sample of the "data" chunk was fed
    Aborted,     // stopped at a progress point on request
    ReadFailed,  // "Read wave file failed." was shown
    BadFormat,   // the bad-format message was shown; nothing was fed
    // A decoded file failed or ended before the length it claims after
    // samples were fed: "Read wave file failed." was shown with the cause.
    // What was found is incomplete and is not to be saved.
    DecodeFailed,
};

enum class StartResult { Started, Busy, ThreadFailed };

class WaveFileReader {
public:
    static constexpr int ProgressInterval = 551;       // engine samples between progress points
    static constexpr size_t ReadChunkBytes = 64 * 1024;

    // inputActive is the window's flag "the note detector is being fed",
    // shared with live capture.
    WaveFileReader(SampleSink& sink, ConversionRecorder& recorder, ConversionHost& host,
                   std::atomic<bool>& inputActive);
    virtual ~WaveFileReader();
    WaveFileReader(const WaveFileReader&) = delete;
    WaveFileReader& operator=(const WaveFileReader&) = delete;

    // Starts converting `path` (the window has already asked its questions,
    // chosen the file and closed the MIDI document). Busy while a conversion
    // runs.
    StartResult start(const std::string& path);
    // The worker stops at its next progress point.
    void requestAbort();
    // The window wants to close. Returns true when a conversion runs: it is
    // aborted and the host's postClose follows once it has ended. Returns
    // false when the window may close now.
    bool requestClose();
    // Waits until the worker thread has ended. Not from the worker itself.
    void wait();

    // Levelling for the conversions that start from now on (main thread,
    // while none runs).
    void setLevelling(bool on) { levelling_ = on; }
    bool levelling() const { return levelling_; }
    // The gain the last conversion's samples were scaled by (1 without
    // levelling); read once it has ended.
    float inputGain() const { return inputGain_; }

    bool fileConverting() const { return fileConverting_.load() != 0; }
    bool abortRequested() const { return abortRequested_.load() != 0; }
    bool waveInWasActive() const { return waveInWasActive_.load() != 0; }
    // How the last conversion ended; set before fileConverting clears.
    ConversionOutcome outcome() const { return outcome_.load(); }
    const std::string& wavePath() const { return wavePath_; }

protected:
    // Creates the worker thread running runWorker(); false when it cannot.
    virtual bool launchWorker();
    void runWorker();

private:
    ConversionOutcome convert();
    // A file the WAV check refused (with `headerStatus`): through the decoder.
    ConversionOutcome convertDecoded(WaveFile& file, WaveStatus headerStatus);
    // Hands samples to the sink in pieces that end exactly at progress
    // points; false when an abort request stopped it at one.
    bool feed(float* samples, size_t count, size_t& countdown);
    void endOfConversion();

    SampleSink& sink_;
    ConversionRecorder& recorder_;
    ConversionHost& host_;
    std::atomic<bool>& inputActive_;

    std::atomic<int> fileConverting_{0};
    std::atomic<int> abortRequested_{0};
    std::atomic<int> closeRequested_{0};
    std::atomic<int> waveInWasActive_{0};
    std::atomic<ConversionOutcome> outcome_{ConversionOutcome::None};

    bool levelling_ = false;
    float inputGain_ = 1;
    std::string wavePath_;
    std::vector<uint8_t> bytes_;   // read buffer
    std::vector<float> samples_;   // decoded engine samples of one read
    std::thread worker_;
};

}  // namespace reviv
