// The program's own MIDI output ports: absent where their systems are
// missing, and on a real JACK server a port that another client connects to
// and hears.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/MidiBackends.h"
#include "platform/OwnMidiPorts.h"
#include "testsupport/JackTestServer.h"

namespace reviv {
namespace {

using namespace std::chrono_literals;

TEST(OwnMidiPorts, AreAbsentWhereNoMidiSystemRuns) {
    ::setenv("JACK_DEFAULT_SERVER", "revivnone", 1);
    if (alsaSequencerPresent()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    OwnMidiPorts own;
    EXPECT_TRUE(own.list().empty());
    std::unique_ptr<MidiOutPort> port;
    EXPECT_EQ(own.open(0, port), MidiOutResult::NoSuchDevice);
    EXPECT_EQ(port, nullptr);
    ::unsetenv("JACK_DEFAULT_SERVER");
}

TEST(OwnMidiPorts, AJackClientConnectedToOurPortHearsTheNotes) {
    std::signal(SIGPIPE, SIG_IGN);
    test::JackTestServer server;
    ASSERT_TRUE(server.start()) << server.why();
    ASSERT_TRUE(jackServerRunning());
    OwnMidiPorts own;
    const std::vector<std::string> labels = own.list();
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back(), "Revivaruvivodi Converter (JACK)");
    EXPECT_EQ(own.list(), labels) << "listed again, the port is the same one";

    test::JackMidiListener listener;
    ASSERT_TRUE(listener.connect("Revivaruvivodi:Revivaruvivodi Converter")) << listener.why();
    std::unique_ptr<MidiOutPort> port;
    ASSERT_EQ(own.open(static_cast<int>(labels.size()) - 1, port), MidiOutResult::Ok);
    port->sendShort(0x7F3C90);  // note on, key 60, velocity 127
    port->sendShort(0x003C80);
    port.reset();  // the handle goes; the port stays for its listeners
    port = nullptr;
    ASSERT_EQ(own.open(static_cast<int>(labels.size()) - 1, port), MidiOutResult::Ok);
    port->sendShort(0x403E90);

    const std::vector<std::vector<uint8_t>> expected = {{0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x00}, {0x90, 0x3E, 0x40}};
    for (int i = 0; i < 100 && listener.messages().size() < expected.size(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(listener.messages(), expected);
}

}  // namespace
}  // namespace reviv
