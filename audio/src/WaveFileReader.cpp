#include "audio/WaveFileReader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

#include "audio/SampleDecoder.h"
#include "audio/WaveFile.h"
#include "audio/WaveHeader.h"
#include "audio/WaveMessages.h"

namespace reviv {

WaveFileReader::WaveFileReader(SampleSink& sink, ConversionRecorder& recorder, ConversionHost& host,
                               std::atomic<bool>& inputActive)
    : sink_(sink),
      recorder_(recorder),
      host_(host),
      inputActive_(inputActive),
      bytes_(ReadChunkBytes),
      samples_(ReadChunkBytes) {}

WaveFileReader::~WaveFileReader() { wait(); }

void WaveFileReader::wait() {
    if (worker_.joinable()) worker_.join();
}

StartResult WaveFileReader::start(const std::string& path) {
    if (fileConverting_.load()) return StartResult::Busy;
    wait();  // a finished worker may still be returning
    abortRequested_ = 0;
    closeRequested_ = 0;

    if (!host_.stopTimer()) {
        host_.updateControls();
        host_.showError(wave_messages::KillTimerFailed);
        return StartResult::TimerFailed;
    }
    waveInWasActive_ = inputActive_.load();
    if (waveInWasActive_) host_.stopCapture();
    inputActive_ = true;
    host_.inputReset();
    sink_.restartCycle();
    host_.redrawSpectrum();

    wavePath_ = path;
    outcome_ = ConversionOutcome::None;
    // Everything the first sample relies on is in place before the worker
    // exists, and undone if it cannot be created.
    fileConverting_ = 1;
    recorder_.startRecording();
    host_.conversionStateChanged(true);
    if (!launchWorker()) {
        recorder_.finishRecording();  // nothing was recorded: no track
        fileConverting_ = 0;
        inputActive_ = false;
        if (waveInWasActive_) host_.startCapture();
        host_.redrawSpectrum();
        host_.startTimer();
        host_.conversionStateChanged(false);
        host_.showError(wave_messages::CreateThreadFailed);
        return StartResult::ThreadFailed;
    }
    return StartResult::Started;
}

bool WaveFileReader::launchWorker() {
    // std::thread reports a failed creation only by throwing.
    try {
        worker_ = std::thread([this] { runWorker(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WaveFileReader::requestAbort() { abortRequested_ = 1; }

bool WaveFileReader::requestClose() {
    // Exactly one side takes the close request: this call when no conversion
    // runs, else the end of the conversion, which posts the close again.
    abortRequested_ = 1;
    closeRequested_ = 1;
    if (fileConverting_.load()) return true;
    if (closeRequested_.exchange(0) == 0) return true;  // the ending worker took it
    abortRequested_ = 0;
    return false;
}

void WaveFileReader::runWorker() {
    const ConversionOutcome outcome = convert();  // the file is closed on return
    outcome_ = outcome;
    host_.periodicUpdate();
    endOfConversion();
}

ConversionOutcome WaveFileReader::convert() {
    WaveFile file;
    // "Read wave file failed.", with the file and the cause for hosts that show them.
    const auto readFailed = [&](std::string_view endCause) {
        const std::string cause = file.failure().empty() ? std::string(endCause) : file.failure();
        host_.showReadFailure(wave_messages::ReadFailed, wavePath_ + ": " + cause);
        return ConversionOutcome::ReadFailed;
    };
    if (!file.open(wavePath_)) return readFailed({});
    const WaveHeader header = WaveHeader::parse(file);
    if (header.status == WaveStatus::ReadFailed) return readFailed("the file ends inside its header");
    if (header.status == WaveStatus::BadFormat) {
        host_.showError(wave_messages::BadFormat);
        return ConversionOutcome::BadFormat;
    }
    host_.setLengthMs(header.lengthMs());

    size_t countdown = ProgressInterval;
    host_.periodicUpdate();
    if (abortRequested_.load()) return ConversionOutcome::Aborted;

    SampleDecoder decoder(header.format);
    uint64_t position = header.dataOffset;
    uint64_t remaining = header.dataSize;
    while (remaining > 0) {
        const auto want = static_cast<size_t>(std::min<uint64_t>(remaining, bytes_.size()));
        const int64_t got = file.readAt(position, bytes_.data(), want);
        if (got <= 0) return readFailed("the file ends before its sample data does");
        position += static_cast<uint64_t>(got);
        remaining -= static_cast<uint64_t>(got);
        const size_t count = decoder.decode(bytes_.data(), static_cast<size_t>(got), samples_.data());
        // Hand the samples over in pieces that end exactly at progress points.
        for (size_t done = 0; done < count;) {
            const size_t take = std::min(count - done, countdown);
            sink_.processSamples(samples_.data() + done, take);
            done += take;
            countdown -= take;
            if (countdown == 0) {
                host_.periodicUpdate();
                if (abortRequested_.load()) return ConversionOutcome::Aborted;
                countdown = ProgressInterval;
            }
        }
    }
    return ConversionOutcome::Completed;
}

void WaveFileReader::endOfConversion() {
    recorder_.finishRecording();
    fileConverting_ = 0;
    inputActive_ = false;
    if (waveInWasActive_.load()) host_.startCapture();
    host_.inputReset();
    host_.redrawSpectrum();
    abortRequested_ = 0;
    host_.startTimer();
    host_.conversionStateChanged(false);
    if (closeRequested_.exchange(0)) host_.postClose();
}

}  // namespace reviv
