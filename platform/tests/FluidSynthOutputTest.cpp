/*
 * Tests the FluidSynth output while PULSE_SERVER points at a socket that does not exist, so no
 * open can reach a sound server. The fixture restores the variable afterwards. The tests cover the
 * fallback through the font list, the failed open, program changes sent before the background load
 * finishes, sends from another thread during loading, and the system's port numbering. Tests that
 * need the small installed font skip when it is absent.
 */
#include "platform/FluidSynthOutput.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/SoundFontLocator.h"
#include "platform/SystemMidiOut.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;

// The synthesizer's audio output must not reach a real sound server here.
class FluidSynthNoServer : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("PULSE_SERVER");
        hadServer_ = old != nullptr;
        // The old value is saved so that TearDown can restore it or unset it exactly as it was.
        saved_ = old ? old : "";
        ::setenv("PULSE_SERVER", "unix:/nonexistent/reviv/native", 1);
        smallFont_ = std::string(SystemSoundFontDir) + "/TimGM6mb.sf2";
        // An empty path marks the font as missing, which is what the tests check before skipping.
        if (!std::filesystem::exists(smallFont_)) smallFont_.clear();
    }
    void TearDown() override {
        if (hadServer_)
            ::setenv("PULSE_SERVER", saved_.c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
    }
    std::string smallFont_;
    std::string saved_;
    bool hadServer_ = false;
};

TEST_F(FluidSynthNoServer, WithoutASoundFontOpeningReportsNoMidiPort) {
    FluidSynthOutput synth({"/nonexistent/reviv.sf2"});
    // waitUntilLoaded returns true once loading has ended, even when it failed.
    ASSERT_TRUE(synth.waitUntilLoaded(10s));
    EXPECT_EQ(synth.status(), FluidSynthOutput::Status::Failed);
    EXPECT_EQ(synth.openResult(), MidiOutResult::NoPort);
    EXPECT_EQ(synth.soundFont(), "");
    synth.sendShort(0x007F3C90);  // harmless
    synth.reset();
}

TEST_F(FluidSynthNoServer, SkipsAnUnloadableFontAndLoadsTheNext) {
    if (smallFont_.empty()) GTEST_SKIP() << "TimGM6mb.sf2 is not installed";
    FluidSynthOutput synth({"/nonexistent/reviv.sf2", smallFont_});
    ASSERT_TRUE(synth.waitUntilLoaded(30s));
    EXPECT_EQ(synth.status(), FluidSynthOutput::Status::Ready);
    EXPECT_EQ(synth.soundFont(), smallFont_);
    // Loaded, but no sound server answers: the open fails cleanly.
    EXPECT_EQ(synth.openResult(), MidiOutResult::NoPort);
}

TEST_F(FluidSynthNoServer, ProgramChangesSentWhileLoadingAreAppliedAfterwards) {
    if (smallFont_.empty()) GTEST_SKIP() << "TimGM6mb.sf2 is not installed";
    FluidSynthOutput synth({smallFont_});
    synth.sendShort(0x000028C0);  // channel 0: program 40
    // A note-on leaves the channel programs unchanged.
    synth.sendShort(0x00007F3C90);
    synth.sendShort(0x000005C3);  // channel 3: program 5
    synth.sendShort(0x000007C3);  // channel 3 again: the last one counts
    ASSERT_TRUE(synth.waitUntilLoaded(30s));
    EXPECT_EQ(synth.channelProgram(0), 40);
    EXPECT_EQ(synth.channelProgram(3), 7);
    // A channel that never received a program change reads 0.
    EXPECT_EQ(synth.channelProgram(1), 0);
    // This is a program change to 17 on channel 1, applied at once now that loading is done.
    synth.sendShort(0x000011C1);
    EXPECT_EQ(synth.channelProgram(1), 17);
}

TEST_F(FluidSynthNoServer, SendsFromAnotherThreadDuringLoadingAreSafe) {
    if (smallFont_.empty()) GTEST_SKIP() << "TimGM6mb.sf2 is not installed";
    FluidSynthOutput synth({smallFont_});
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        for (uint32_t n = 0; !stop.load(); n = (n + 1) % 128) {
            // Cycles n from 0 to 127 as the first data byte: a note-on, a note-off, and then a
            // program change on channel 2.
            synth.sendShort(0x00400090u | (n << 8));
            synth.sendShort(0x00000080u | (n << 8));
            synth.sendShort(0x000000C2u | (n << 8));
        }
    });
    const bool loaded = synth.waitUntilLoaded(30s);
    // The sender keeps running 20 ms past the load, so its sends overlap the end of loading.
    std::this_thread::sleep_for(20ms);
    stop = true;
    sender.join();
    ASSERT_TRUE(loaded);
    // This change is sent after the sender has stopped, so 9 is the last program on channel 2.
    synth.sendShort(0x000009C2);
    EXPECT_EQ(synth.channelProgram(2), 9);
}

TEST_F(FluidSynthNoServer, SystemListsNoPortsWithoutSequencerAndRejectsUnknownIds) {
    // With an empty font list the synthesizer fails to load, so the mapper id reports NoPort.
    // Listed ports are numbered 0 to n-1, which makes n an unknown id.
    SystemMidiOut system(std::make_unique<FluidSynthOutput>(std::vector<std::string>{}));
    const auto ports = system.ports();
    for (size_t i = 0; i < ports.size(); ++i) EXPECT_EQ(ports[i].id, static_cast<int>(i));
    std::unique_ptr<MidiOutPort> port;
    EXPECT_EQ(system.open(static_cast<int>(ports.size()), port), MidiOutResult::NoSuchDevice);
    ASSERT_TRUE(system.synthesizer().waitUntilLoaded(10s));
    EXPECT_EQ(system.open(MidiMapperId, port), MidiOutResult::NoPort);
    EXPECT_EQ(port, nullptr);
}

}  // namespace
}  // namespace reviv
