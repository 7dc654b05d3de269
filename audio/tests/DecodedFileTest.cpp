// Files outside the accepted WAV layouts: decoded, mixed to mono and
// resampled to 11025 per second, fed to the same sink with the same progress
// points, or refused with the WAV check's message and the decoder's reason.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include "WaveTestFiles.h"
#include "audio/DecoderMessages.h"
#include "audio/SoundFile.h"
#include "audio/WaveFile.h"
#include "audio/WaveFileReader.h"
#include "audio/WaveMessages.h"
#include "testsupport/Mp3Damage.h"
#include "testsupport/SoundFiles.h"

namespace reviv {
namespace {

using namespace test;

struct Sink : SampleSink {
    std::vector<float> fed;
    bool pieceCrossedProgressPoint = false;
    void processSamples(const float* samples, size_t count) override {
        if (count == 0 || fed.size() / 551 != (fed.size() + count - 1) / 551) pieceCrossedProgressPoint = true;
        fed.insert(fed.end(), samples, samples + count);
    }
    void resetFilters() override {}
    void restartCycle() override {}
};

struct Host : ConversionHost {
    Sink& sink;
    std::vector<std::string> messages;
    std::string detail;
    std::vector<size_t> updates;  // samples fed at each periodic update
    int32_t lengthMs = -1;
    bool abortInFirstUpdate = false;
    WaveFileReader* reader = nullptr;
    explicit Host(Sink& s) : sink(s) {}

    void stopCapture() override {}
    void startCapture() override {}
    void inputReset() override {}
    void redrawSpectrum() override {}
    void conversionStateChanged(bool) override {}
    void setLengthMs(int32_t ms) override { lengthMs = ms; }
    void periodicUpdate() override {
        updates.push_back(sink.fed.size());
        if (abortInFirstUpdate && reader) reader->requestAbort();
    }
    void showError(std::string_view message) override { messages.emplace_back(message); }
    void showReadFailure(std::string_view message, std::string_view text) override {
        detail = text;
        showError(message);
    }
    void showNotice(std::string_view text) override { notices.emplace_back(text); }
    void postClose() override {}
    std::vector<std::string> notices;
};

struct Recorder : ConversionRecorder {
    int finished = 0;
    void startRecording() override {}
    void finishRecording() override { ++finished; }
};

struct Fixture {
    Sink sink;
    std::atomic<bool> inputActive{false};
    Host host{sink};
    Recorder recorder;
    WaveFileReader reader{sink, recorder, host, inputActive};
    Fixture() { host.reader = &reader; }

    ConversionOutcome run(const std::string& path) {
        EXPECT_EQ(reader.start(path), StartResult::Started);
        reader.wait();
        EXPECT_EQ(recorder.finished, 1);
        return reader.outcome();
    }
};

class TempDir {
public:
    TempDir() : holder_(Bytes{}) {}
    std::string path(const std::string& name) const {
        return (std::filesystem::path(holder_.path()).parent_path() / name).string();
    }

private:
    TempFile holder_;
};

// `seconds` of a sine at `hz` and amplitude 0.5 in every channel; with
// `silentRight` the second channel stays silent.
std::vector<float> sine(double hz, int rate, int channels, double seconds, bool silentRight = false) {
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> out(frames * static_cast<size_t>(channels), 0.0f);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            if (!(silentRight && c == 1))
                out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                    static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    return out;
}

// Frequency from the upward zero crossings of a stretch of the signal.
double frequency(const std::vector<float>& s, size_t from, size_t to) {
    size_t first = 0, last = 0, crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    return crossings < 2 ? 0 : (crossings - 1) * 11025.0 / static_cast<double>(last - first);
}

double rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double{s[i]} * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

struct FormatCase {
    SoundFormatInfo format;
    int rate;
    int channels;
    bool silentRight;  // the mean of a sine and silence: half the level
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.format.name << ' ' << c.rate << " Hz, " << c.channels << " channel(s)";
}

std::string caseName(const ::testing::TestParamInfo<FormatCase>& p) {
    return std::string(p.param.format.name) + "_" + std::to_string(p.param.rate) + "_" +
           std::to_string(p.param.channels) + (p.param.silentRight ? "_halfSilent" : "");
}

class DecodedFormats : public ::testing::TestWithParam<FormatCase> {};

// One second of 440 Hz reaches the sink as one second at 11025 Hz: the same
// pitch, the level of the mean of the channels, in pieces that end at the
// progress points.
TEST_P(DecodedFormats, FeedOneSecondAtTheEngineRate) {
    const FormatCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.path(std::string("tone") + c.format.extension);
    ASSERT_TRUE(writeSoundFile(file, c.format.format, c.rate, c.channels,
                               sine(440, c.rate, c.channels, 1.0, c.silentRight)));
    Fixture f;
    EXPECT_EQ(f.run(file), ConversionOutcome::Completed) << f.host.detail;
    EXPECT_TRUE(f.host.messages.empty()) << f.host.detail;
    EXPECT_NEAR(f.host.lengthMs, 1000, c.format.lossy ? 80 : 1);

    const std::vector<float>& fed = f.sink.fed;
    // Lossy encoders pad the start and the end a little.
    EXPECT_GE(fed.size(), c.format.lossy ? 10900u : 11024u);
    EXPECT_LE(fed.size(), c.format.lossy ? 12000u : 11026u);
    ASSERT_GT(fed.size(), 9000u);
    EXPECT_NEAR(frequency(fed, 2000, 9000), 440.0, 1.0);
    const double expectedRms = 16384 / std::sqrt(2.0) * (c.silentRight ? 0.5 : 1.0);
    EXPECT_NEAR(rms(fed, 2000, 9000), expectedRms, expectedRms * (c.format.lossy ? 0.08 : 0.01));

    EXPECT_FALSE(f.sink.pieceCrossedProgressPoint);
    ASSERT_GE(f.host.updates.size(), 3u);
    EXPECT_EQ(f.host.updates[0], 0u);
    EXPECT_EQ(f.host.updates[1], 551u);
    EXPECT_EQ(f.host.updates.back(), fed.size());
}

constexpr SoundFormatInfo format(SoundFormat which) {
    for (const SoundFormatInfo& i : SoundFormats)
        if (i.format == which) return i;
    return SoundFormats[0];
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodedFormats,
    ::testing::Values(FormatCase{format(SoundFormat::Wav16), 48000, 1, false},
                      FormatCase{format(SoundFormat::Wav16), 48000, 2, true},
                      FormatCase{format(SoundFormat::Wav24), 96000, 2, false},
                      FormatCase{format(SoundFormat::Wav24), 44100, 1, false},
                      FormatCase{format(SoundFormat::WavFloat), 44100, 2, false},
                      FormatCase{format(SoundFormat::Flac), 44100, 2, false},
                      FormatCase{format(SoundFormat::Flac), 8000, 1, false},
                      FormatCase{format(SoundFormat::OggVorbis), 44100, 2, false},
                      FormatCase{format(SoundFormat::Opus), 48000, 2, true},
                      FormatCase{format(SoundFormat::Mp3), 44100, 2, false}),
    caseName);

// At 11025 Hz nothing is resampled: 16-bit values arrive exactly, stereo as
// the mean of its two channels.
TEST(DecodedFile, AtTheEngineRateValuesPassUnchanged) {
    TempDir dir;
    std::vector<int16_t> frames;
    std::vector<float> expected;
    for (int k = 0; k < 3000; ++k) {
        const int left = (k * 7919) % 65536 - 32768;
        const int right = (k * 104729) % 65536 - 32768;
        frames.push_back(static_cast<int16_t>(left));
        frames.push_back(static_cast<int16_t>(right));
        expected.push_back(static_cast<float>(left + right) / 2.0f);
    }
    ASSERT_TRUE(writeSoundFile(dir.path("exact.flac"), SoundFormat::Flac, 11025, 2, std::span<const int16_t>(frames)));
    Fixture f;
    EXPECT_EQ(f.run(dir.path("exact.flac")), ConversionOutcome::Completed);
    EXPECT_EQ(f.sink.fed, expected);
}

// Float files may hold values far past full scale, infinities and NaN: the
// engine gets finite samples in the 16-bit range, at any rate.
TEST(DecodedFile, FloatValuesPastFullScaleAreClamped) {
    TempDir dir;
    for (const int rate : {11025, 44100}) {
        SCOPED_TRACE(rate);
        std::vector<float> wild = sine(440, rate, 1, 0.5);
        for (size_t k = 0; k < wild.size(); ++k) wild[k] *= 8.0f;
        wild[100] = std::numeric_limits<float>::quiet_NaN();
        wild[200] = std::numeric_limits<float>::infinity();
        wild[300] = -std::numeric_limits<float>::infinity();
        const std::string file = dir.path("wild" + std::to_string(rate) + ".wav");
        ASSERT_TRUE(writeSoundFile(file, SoundFormat::WavFloat, rate, 1, wild));
        Fixture f;
        EXPECT_EQ(f.run(file), ConversionOutcome::Completed);
        ASSERT_GT(f.sink.fed.size(), 5000u);
        for (const float v : f.sink.fed) ASSERT_TRUE(v >= -32768.0f && v <= 32767.0f) << v;
        EXPECT_EQ(*std::max_element(f.sink.fed.begin(), f.sink.fed.end()), 32767.0f);
    }
}

struct RefusalCase {
    const char* name;
    ConversionOutcome outcome;
    const char* message;
    const char* cause;  // part of the detail after "PATH: "
};

// Files no reader takes: the WAV check's message, the file and the reason,
// nothing fed, and the recording still finished (empty).
TEST(DecodedFile, UnreadableFilesAreRefusedWithTheReason) {
    TempDir dir;
    // A WAV layout only the decoder reads, whose "data" chunk claims hours
    // while the file holds a second.
    std::vector<float> second = sine(440, 48000, 1, 1.0);
    ASSERT_TRUE(writeSoundFile(dir.path("claims-hours.wav"), SoundFormat::Wav24, 48000, 1, second));
    {
        std::fstream patch(dir.path("claims-hours.wav"), std::ios::binary | std::ios::in | std::ios::out);
        std::string bytes((std::istreambuf_iterator<char>(patch)), {});
        const size_t data = bytes.find("data");
        ASSERT_NE(data, std::string::npos);
        const char huge[4] = {'\0', '\0', '\0', '\x40'};  // 1 GiB: hours of 24-bit mono
        patch.seekp(static_cast<std::streamoff>(data + 4));
        patch.write(huge, 4);
    }
    std::ofstream(dir.path("empty.flac"), std::ios::binary);
    std::ofstream(dir.path("notes.mp3"), std::ios::binary) << "These are not the sounds you are looking for.\n";
    std::ofstream(dir.path("cut.wav"), std::ios::binary) << "RIF";
    // A PCM header with an encoding tag no decoder knows.
    WaveFormat unknown = pcmFormat(1, 11025, 16);
    unknown.formatTag = 0x1234;
    {
        const Bytes b = waveFile(unknown, Bytes(200, 0));
        std::ofstream(dir.path("unknown.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    // PCM at 1 Hz: a few bytes would stand for hours at the engine's rate.
    {
        const Bytes b = waveFile(pcmFormat(1, 1, 16), Bytes(6, 1));
        std::ofstream(dir.path("one-hertz.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    const RefusalCase cases[] = {
        {"one-hertz.wav", ConversionOutcome::BadFormat, wave_messages::BadFormat, "sample rate, 1 Hz, is below 1000 Hz"},
        {"claims-hours.wav", ConversionOutcome::ReadFailed, wave_messages::ReadFailed, "before the end of the sample data"},
        {"empty.flac", ConversionOutcome::ReadFailed, wave_messages::ReadFailed, "the file is empty"},
        {"notes.mp3", ConversionOutcome::BadFormat, wave_messages::BadFormat, "neither a supported WAV file"},
        {"cut.wav", ConversionOutcome::ReadFailed, wave_messages::ReadFailed, "the file ends inside its header"},
        {"unknown.wav", ConversionOutcome::BadFormat, wave_messages::BadFormat, "neither a supported WAV file"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EXPECT_EQ(f.run(dir.path(c.name)), c.outcome);
        EXPECT_EQ(f.host.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(f.host.detail.rfind(dir.path(c.name) + ": ", 0), 0u) << f.host.detail;
        EXPECT_NE(f.host.detail.find(c.cause), std::string::npos) << f.host.detail;
        EXPECT_TRUE(f.sink.fed.empty());
    }
}

// A file the decoder refuses leaves the caller's descriptor open: the
// library closes what it was given when it fails, and a second close of that
// number could end another thread's file (seen in a batch: "Bad file descriptor").
TEST(DecodedFile, ARefusedFileLeavesTheDescriptorOpen) {
    TempDir dir;
    std::ofstream(dir.path("notes.mp3"), std::ios::binary) << "These are not the sounds you are looking for.\n";
    WaveFile file;
    ASSERT_TRUE(file.open(dir.path("notes.mp3")));
    SoundFile sound;
    EXPECT_FALSE(sound.open(file.descriptor()));
    EXPECT_GE(::fcntl(file.descriptor(), F_GETFD), 0) << "the descriptor was closed";
}

// A compressed file cut short: what it held is fed, then the read failure
// with the cause; the outcome says the notes are not to be kept.
TEST(DecodedFile, FileCutShortFailsAfterFeedingWhatItHeld) {
    TempDir dir;
    for (const SoundFormat which : {SoundFormat::Flac, SoundFormat::Mp3}) {
        const SoundFormatInfo info = format(which);
        SCOPED_TRACE(info.name);
        const std::string file = dir.path(std::string("cut") + info.extension);
        ASSERT_TRUE(writeSoundFile(file, which, 44100, 2, sine(440, 44100, 2, 4.0)));
        std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
        Fixture f;
        EXPECT_EQ(f.run(file), ConversionOutcome::DecodeFailed);
        EXPECT_EQ(f.host.messages, std::vector<std::string>{wave_messages::ReadFailed});
        EXPECT_EQ(f.host.detail.rfind(file + ": ", 0), 0u) << f.host.detail;
        EXPECT_GT(f.sink.fed.size(), 11025u);
        EXPECT_LT(f.sink.fed.size(), 4 * 11025u);
    }
}

// What the MP3 decoder writes to standard error comes to the conversion of
// its file, once: damaged frames fail it, a remark about a file read to its
// end is passed on; nothing reaches standard error.
TEST(DecodedFile, DecoderReportsComeWithTheFile) {
    DecoderMessages::captureStandardError();
    TempDir dir;
    const std::string damaged = dir.path("damaged.mp3");
    ASSERT_TRUE(writeSoundFile(damaged, SoundFormat::Mp3, 22050, 1, sine(440, 22050, 1, 4.0)));
    ASSERT_TRUE(damageMp3Frames(damaged, 7));
    const std::string trailing = dir.path("trailing.mp3");
    ASSERT_TRUE(writeSoundFile(trailing, SoundFormat::Mp3, 22050, 1, sine(440, 22050, 1, 4.0)));
    std::ofstream(trailing, std::ios::binary | std::ios::app) << std::string(2000, 'U');

    ::testing::internal::CaptureStderr();
    Fixture bad;
    const ConversionOutcome badOutcome = bad.run(damaged);
    Fixture noted;
    const ConversionOutcome notedOutcome = noted.run(trailing);
    const std::string reached = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(badOutcome, ConversionOutcome::DecodeFailed);
    EXPECT_EQ(bad.host.messages, std::vector<std::string>{wave_messages::ReadFailed});
    EXPECT_EQ(bad.host.detail.rfind(damaged + ": the decoder reported: ", 0), 0u) << bad.host.detail;
    EXPECT_EQ(bad.host.detail.find("libmpg123"), std::string::npos) << bad.host.detail;
    EXPECT_TRUE(bad.host.notices.empty());

    EXPECT_EQ(notedOutcome, ConversionOutcome::Completed) << noted.host.detail;
    EXPECT_TRUE(noted.host.messages.empty());
    ASSERT_EQ(noted.host.notices.size(), 1u);
    EXPECT_EQ(noted.host.notices[0].rfind(trailing + ": the decoder reported: Xing stream size off", 0), 0u)
        << noted.host.notices[0];

    EXPECT_EQ(reached, "");
}

TEST(DecodedFile, AbortInTheFirstProgressPointFeedsNothing) {
    TempDir dir;
    ASSERT_TRUE(writeSoundFile(dir.path("tone.flac"), SoundFormat::Flac, 44100, 1, sine(440, 44100, 1, 1.0)));
    Fixture f;
    f.host.abortInFirstUpdate = true;
    EXPECT_EQ(f.run(dir.path("tone.flac")), ConversionOutcome::Aborted);
    EXPECT_TRUE(f.sink.fed.empty());
    EXPECT_TRUE(f.host.messages.empty());
}

}  // namespace
}  // namespace reviv
