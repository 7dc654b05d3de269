/*
 * Tests both speaker back ends. BeeperSpeaker writes one EV_SND/SND_TONE event per tone or off
 * call into a device file and adds a final zero when destroyed. findBeeperDevice picks the pcspkr
 * link under by-path. PulseSquareSpeaker plays the 1193181 Hz timer clock divided by a 16-bit
 * divisor, and renders a square wave of plus or minus Amplitude that keeps its phase when retuned,
 * or zeros when off.
 */
#include <gtest/gtest.h>
#include <linux/input.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/BeeperSpeaker.h"
#include "platform/PulseSquareSpeaker.h"

namespace reviv {
namespace {

namespace fs = std::filesystem;

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/reviv-speaker-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Reads the file as back-to-back input_event records; a trailing partial record makes read fail
// and is dropped.
std::vector<input_event> readEvents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<input_event> events;
    input_event e{};
    while (in.read(reinterpret_cast<char*>(&e), sizeof e)) events.push_back(e);
    return events;
}

using BeeperSpeakerTest = TempDir;

TEST_F(BeeperSpeakerTest, WritesOneToneEventPerCallAndSilencesOnClose) {
    const fs::path device = dir_ / "event-spkr";
    // An empty regular file stands in for the input device, so the written events can be read back
    // afterwards.
    std::ofstream(device).close();
    {
        auto speaker = BeeperSpeaker::open(device.string());
        ASSERT_NE(speaker, nullptr);
        speaker->tone(440);
        speaker->tone(1000);
        speaker->off();
        speaker->tone(100000);  // beyond what the event carries
    }
    const auto events = readEvents(device);
    // Four calls give five events: 100000 is clamped to 32767, and the final 0 is written when the
    // speaker is destroyed at the end of the block.
    const std::vector<int> expected = {440, 1000, 0, 32767, 0};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, EV_SND);
        EXPECT_EQ(events[i].code, SND_TONE);
        EXPECT_EQ(events[i].value, expected[i]) << i;
    }
}

TEST_F(BeeperSpeakerTest, OpeningAMissingDeviceGivesNothing) {
    EXPECT_EQ(BeeperSpeaker::open((dir_ / "missing").string()), nullptr);
}

TEST_F(BeeperSpeakerTest, FindsTheSpeakerLinkByPathAndIgnoresOtherDevices) {
    fs::create_directory(dir_ / "by-path");
    std::ofstream(dir_ / "by-path" / "platform-i8042-serio-0-event-kbd").close();
    std::ofstream(dir_ / "event0").close();  // a regular file reports no capabilities
    // With only a keyboard link and a plain file, nothing qualifies and the result is an empty
    // string.
    EXPECT_EQ(findBeeperDevice(dir_.string()), "");

    std::ofstream(dir_ / "by-path" / "platform-pcspkr-event-spkr").close();
    EXPECT_EQ(findBeeperDevice(dir_.string()), (dir_ / "by-path" / "platform-pcspkr-event-spkr").string());
}

TEST(PulseSquareSpeaker, PlaysThePitchOfTheTimerDivisor) {
    struct Case {
        unsigned hz;
        double played;
    };
    // The divisor is 1193181 divided by hz using integer division. For example, 440 gives 2711,
    // which plays 440.126 Hz. 19 gives exactly 62799, while 18 would need 66287, more than 16 bits
    // hold, so it is silent.
    const Case cases[] = {
        {0, 0}, {18, 0},                          // cannot be divided into 16 bits: silent
        {19, 1193181.0 / 62799},                  // lowest playable
        {440, 1193181.0 / 2711},                  // 440.126 Hz
        {1000, 1193181.0 / 1193},
        {32766, 1193181.0 / 36},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PulseSquareSpeaker::playedFrequency(c.hz), c.played) << c.hz;
}

// Without a sound server the speaker still renders; the wave itself is checked here.
class PulseSquareSpeakerRender : public ::testing::Test {
protected:
    void SetUp() override {
        // Points PULSE_SERVER at a socket path that does not exist, so the speaker cannot connect
        // and only renders. The previous value is kept so TearDown can restore or unset it.
        const char* old = std::getenv("PULSE_SERVER");
        saved_ = old ? old : "";
        hadServer_ = old != nullptr;
        ::setenv("PULSE_SERVER", "unix:/nonexistent/reviv/native", 1);
    }
    void TearDown() override {
        if (hadServer_)
            ::setenv("PULSE_SERVER", saved_.c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
    }
    std::string saved_;
    bool hadServer_ = false;
};

TEST_F(PulseSquareSpeakerRender, SquareWaveAtTheRequestedPitchThenSilence) {
    PulseSquareSpeaker speaker;
    EXPECT_FALSE(speaker.streaming());

    std::vector<int16_t> wave(PulseSquareSpeaker::SampleRate);  // one second
    speaker.tone(440);
    speaker.render(wave.data(), wave.size() / 2);
    speaker.tone(880);  // retuned mid-stream, phase kept
    speaker.render(wave.data() + wave.size() / 2, wave.size() / 2);

    // A square wave crosses from negative to positive once per cycle. Half a second at 440 Hz
    // therefore gives about 220 rising edges, and at 880 Hz about 440.
    const auto risingEdges = [&](size_t from, size_t to) {
        int edges = 0;
        for (size_t i = from + 1; i < to; ++i) edges += wave[i - 1] < 0 && wave[i] > 0;
        return edges;
    };
    // While a tone sounds, no sample is zero or at any level other than the two extremes.
    for (int16_t s : wave) ASSERT_TRUE(s == PulseSquareSpeaker::Amplitude || s == -PulseSquareSpeaker::Amplitude);
    EXPECT_NEAR(risingEdges(0, wave.size() / 2), 220, 1);
    EXPECT_NEAR(risingEdges(wave.size() / 2, wave.size()), 440, 1);

    speaker.off();
    speaker.render(wave.data(), wave.size());
    // After off, render fills the whole second with zeros.
    for (int16_t s : wave) ASSERT_EQ(s, 0);
}

}  // namespace
}  // namespace reviv
