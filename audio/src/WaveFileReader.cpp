#include "audio/WaveFileReader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "audio/AudioFileDecoder.h"
#include "audio/DeclaredAudioEnd.h"
#include "audio/SampleDecoder.h"
#include "audio/WaveFile.h"
#include "audio/WaveHeader.h"
#include "audio/WaveMessages.h"
#include "DecodeAhead.h"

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
    if (header.status != WaveStatus::Ok) return convertDecoded(file, header.status);
    host_.setLengthMs(header.lengthMs());

    size_t countdown = ProgressInterval;
    host_.periodicUpdate();
    if (abortRequested_.load()) return ConversionOutcome::Aborted;

    // One pass over the sample data: measured (`meter`) or fed.
    const auto pass = [&](LevelMeter* meter) {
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
            if (meter != nullptr) {
                meter->add(samples_.data(), count);
                if (abortRequested_.load()) return ConversionOutcome::Aborted;
            } else if (!feed(samples_.data(), count, countdown)) {
                return ConversionOutcome::Aborted;
            }
        }
        return ConversionOutcome::Completed;
    };
    inputGain_ = 1;
    if (levelling_) {
        LevelMeter meter;
        if (const ConversionOutcome measured = pass(&meter); measured != ConversionOutcome::Completed) return measured;
        inputGain_ = meter.gain();
    }
    return pass(nullptr);
}

namespace {

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

}  // namespace

ConversionOutcome WaveFileReader::convertDecoded(WaveFile& file, WaveStatus headerStatus) {
    // A refusal before any sample: the WAV check's own message, then the reason.
    const bool unreadable = headerStatus == WaveStatus::ReadFailed;
    const auto refuse = [&](const std::string& reason) {
        host_.showReadFailure(unreadable ? wave_messages::ReadFailed : wave_messages::BadFormat,
                              wavePath_ + ": " + reason);
        return unreadable ? ConversionOutcome::ReadFailed : ConversionOutcome::BadFormat;
    };
    const uint64_t fileSize = file.size();
    if (fileSize == 0) return refuse("the file is empty");

    // A header that promises more data than the file holds (a file cut
    // short), or damaged Ogg pages: the decoder would quietly stop at the
    // end of the file, or pass over the damage.
    const uint64_t declaredEnd = declaredAudioEnd(file);
    if (declaredEnd > fileSize) {
        host_.showReadFailure(wave_messages::ReadFailed,
                              wavePath_ + ": the file ends " + std::to_string(declaredEnd - fileSize) +
                                  " bytes before the end of the sample data its header claims");
        return ConversionOutcome::ReadFailed;
    }
    if (const std::string damage = oggPageDamage(file); !damage.empty()) {
        host_.showReadFailure(wave_messages::ReadFailed, wavePath_ + ": " + damage);
        return ConversionOutcome::ReadFailed;
    }

    // The level pass decodes the file once on its own, at its own rate (the
    // resampler would only cost time); a file it cannot open is left to the
    // decoder below to refuse.
    inputGain_ = 1;
    if (levelling_) {
        AudioFileDecoder probe;
        if (probe.open(file.descriptor())) {
            LevelMeter meter(probe.sampleRate());
            while (const size_t count = probe.readFrames(samples_.data(), samples_.size())) {
                meter.add(samples_.data(), count);
                if (abortRequested_.load()) return ConversionOutcome::Aborted;
            }
            inputGain_ = meter.gain();
        }
        ::lseek(file.descriptor(), 0, SEEK_SET);
    }

    // What the decoding library said about the file, passed on once.
    const auto decoderSaid = [](const AudioFileDecoder& d) {
        return d.messages().empty() ? std::string() : "the decoder reported: " + d.messages().summary();
    };
    AudioFileDecoder decoder;
    if (!decoder.open(file.descriptor())) {
        const std::string said = decoderSaid(decoder);
        return refuse(std::string(unreadable ? "the file ends inside its header, and no decoder reads it: "
                                             : "neither a supported WAV file nor one a decoder reads (the formats "
                                               "read are WAV of any encoding, FLAC, Ogg Vorbis, Opus, MP3 and AIFF): ") +
                      decoder.failure() + (said.empty() ? "" : "; " + said));
    }
    host_.setLengthMs(std::max(decoder.claimedLengthMs(), 0));

    size_t countdown = ProgressInterval;
    host_.periodicUpdate();
    if (abortRequested_.load()) return ConversionOutcome::Aborted;

    {
        // Decoding runs beside the engine and the resampler: for compressed
        // files it costs as much as they do.
        DecodeAhead ahead([&decoder](float* out, size_t n) { return decoder.readFrames(out, n); },
                          AudioFileDecoder::BlockFrames);
        const AudioFileDecoder::FrameSource decoded = [&ahead](float* out, size_t n) { return ahead.copyNext(out, n); };
        for (;;) {
            const size_t count = decoder.read(samples_.data(), samples_.size(), decoded);
            if (count == 0) break;
            if (!feed(samples_.data(), count, countdown)) return ConversionOutcome::Aborted;
        }
    }
    std::string cause;
    if (decoder.failed()) {
        cause = decoder.failure();
    } else if (decoder.endedShort()) {
        const double rate = decoder.sampleRate();
        cause = "the file ends after " + seconds(static_cast<double>(decoder.framesRead()) / rate) + " of the " +
                seconds(static_cast<double>(decoder.claimedFrames()) / rate) + " of audio it claims";
    }
    // Frames the decoder could not decode were left out or decoded wrong:
    // the notes would not be the file's.
    const std::string said = decoderSaid(decoder);
    if (decoder.messages().anyError()) cause += (cause.empty() ? "" : "; ") + said;
    if (!cause.empty()) {
        host_.showReadFailure(wave_messages::ReadFailed, wavePath_ + ": " + cause);
        return ConversionOutcome::DecodeFailed;
    }
    if (!said.empty()) host_.showNotice(wavePath_ + ": " + said);
    return ConversionOutcome::Completed;
}

bool WaveFileReader::feed(float* samples, size_t count, size_t& countdown) {
    if (inputGain_ != 1) {
        for (size_t i = 0; i < count; ++i) samples[i] *= inputGain_;
    }
    for (size_t done = 0; done < count;) {
        const size_t take = std::min(count - done, countdown);
        sink_.processSamples(samples + done, take);
        done += take;
        countdown -= take;
        if (countdown == 0) {
            host_.periodicUpdate();
            if (abortRequested_.load()) return false;
            countdown = ProgressInterval;
        }
    }
    return true;
}

void WaveFileReader::endOfConversion() {
    recorder_.finishRecording();
    fileConverting_ = 0;
    inputActive_ = false;
    if (waveInWasActive_.load()) host_.startCapture();
    host_.inputReset();
    host_.redrawSpectrum();
    abortRequested_ = 0;
    host_.conversionStateChanged(false);
    if (closeRequested_.exchange(0)) host_.postClose();
}

}  // namespace reviv
