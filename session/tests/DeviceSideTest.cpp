// The device side as one piece: a rendered melody fed to the real detector on
// a capture thread sounds through the note output on an in-process port (or
// on the player's stream while a file plays), is recorded into the player's
// document, and plays back from it. Only the ports, the speaker and the
// window are stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

#include "RecorderRig.h"
#include "WiredRig.h"
#include "platform/MulDiv.h"

namespace reviv {
namespace {

using test::noteOffWord;
using test::noteOnWord;
using test::samplesOf;
using test::WiredRig;

// C4, E4, G4, C5: note indexes 38, 42, 45, 50, keys 60, 64, 67, 72.
constexpr int Melody[] = {38, 42, 45, 50};
constexpr double Lead = 0.1;     // seconds of silence before the first note
constexpr double Length = 0.4;   // seconds per note
constexpr double Spacing = 0.6;  // seconds from one note's start to the next
constexpr double DetectionDelay = 0.1;  // at most, from a tone's start to its note-on

std::vector<float> melody(const std::array<double, 4>& harmonics) {
    std::vector<float> signal;
    for (size_t k = 0; k < std::size(Melody); ++k) {
        const double start = Lead + static_cast<double>(k) * Spacing;
        test::addTone(signal, test::bankTone(Melody[k], samplesOf(start), samplesOf(start + Length), harmonics));
    }
    signal.resize(signal.size() + samplesOf(0.5), 0.0f);
    return signal;
}

std::vector<uint32_t> melodyWords(int channel = 0, int velocity = 100) {
    std::vector<uint32_t> words;
    for (int i : Melody) {
        words.push_back(noteOnWord(i + 22, channel, velocity));
        words.push_back(noteOffWord(i + 22, channel));
    }
    return words;
}

// The note words of `channel` among `words`.
std::vector<uint32_t> noteWordsOn(const std::vector<uint32_t>& words, int channel) {
    std::vector<uint32_t> out;
    for (uint32_t w : words)
        if ((w & 0xE0) == 0x80 && static_cast<int>(w & 0x0F) == channel) out.push_back(w);
    return out;
}

// Feeds the signal on a capture thread while this thread plays the window's
// timer: it reads the detector's display values and keeps the recorder's room.
void captureWhileTheWindowPolls(WiredRig& rig, const std::vector<float>& signal) {
    std::atomic<bool> done{false};
    std::thread capture([&] {
        rig.feed(signal);
        done = true;
    });
    NoteSnapshot shown;
    while (!done) {
        rig.detector.snapshot(shown);
        rig.recorder.keepEventRoom();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    capture.join();
}

// Note-ons of a recorded track: key, channel and tick.
struct RecordedOn {
    int key;
    int channel;
    uint32_t tick;
};
std::vector<RecordedOn> noteOnsOf(const std::vector<test::TrackEvent>& track) {
    std::vector<RecordedOn> out;
    for (const auto& e : track)
        if ((e.status & 0xF0) == 0x90) out.push_back({e.data1, e.status & 0x0F, e.tick});
    return out;
}

struct SoundModel {
    const char* name;
    std::array<int32_t, 4> harmonicScale;
    std::array<double, 4> harmonics;
    friend void PrintTo(const SoundModel& m, std::ostream* os) { *os << m.name; }
};

class LiveNotes : public ::testing::TestWithParam<SoundModel> {};

TEST_P(LiveNotes, SoundOnThePortBecomeANewDocumentAndPlayBack) {
    SettingsModel settings;
    settings.harmonicScale = GetParam().harmonicScale;
    settings.floatingVolume = 0;
    WiredRig rig(settings);
    ASSERT_TRUE(rig.output.midiOutIsOpen());
    rig.outs.clearEvents();

    ASSERT_TRUE(rig.startRecording());
    captureWhileTheWindowPolls(rig, melody(GetParam().harmonics));
    EXPECT_EQ(rig.words(), melodyWords());

    const RecordingResult r = rig.finishRecording();
    ASSERT_EQ(r.outcome, RecordOutcome::TrackAdded);
    EXPECT_TRUE(rig.recorder.recordModified());
    EXPECT_EQ(rig.player.state(), PlayerState::Loaded);
    const test::ParsedFile f = test::parseSmf(rig.player.image(), rig.player.imageSize());
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.tracks.size(), 2u);
    EXPECT_EQ(f.division, 120);
    // Each note starts where it was sung, up to the detector's delay; 5 ms per tick.
    const auto ons = noteOnsOf(f.tracks[1]);
    ASSERT_EQ(ons.size(), std::size(Melody));
    for (size_t k = 0; k < ons.size(); ++k) {
        const double sung = (Lead + static_cast<double>(k) * Spacing) * 200;
        EXPECT_EQ(ons[k].key, Melody[k] + 22) << k;
        EXPECT_GE(ons[k].tick, sung) << k;
        EXPECT_LE(ons[k].tick, sung + DetectionDelay * 200) << k;
    }

    // The new document plays on the window's device.
    rig.outs.clearEvents();
    ASSERT_EQ(rig.play(), PlayerResult::Ok);
    ASSERT_TRUE(rig.posted.waitFor(1));
    EXPECT_EQ(rig.posted.messages(), std::vector<uint32_t>{PlayerEndMessage});
    ASSERT_EQ(rig.stop(), PlayerResult::Ok);
    EXPECT_EQ(noteWordsOn(rig.words(), 0), melodyWords());
}

INSTANTIATE_TEST_SUITE_P(Models, LiveNotes,
                         ::testing::Values(SoundModel{"FlatModelPureSines", {1000, 0, 0, 0}, test::PureSine},
                                           SoundModel{"DefaultModelHarmonicTones", {900, 860, 500, 200},
                                                      test::ModelHarmonics}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A flat harmonic model and the fixed volume.
SettingsModel flatModel() {
    SettingsModel settings;
    settings.harmonicScale = {1000, 0, 0, 0};
    settings.floatingVolume = 0;
    return settings;
}

TEST(DeviceSide, RecordingAlongAPlayingFileGoesThroughItsStreamAndBecomesATrack) {
    WiredRig rig(flatModel());
    const std::vector<uint8_t> file = test::heldNoteFile(40);  // 20 s
    ASSERT_EQ(rig.player.loadMemory(file), PlayerResult::Ok);
    ASSERT_EQ(rig.play(), PlayerResult::Ok);
    ASSERT_FALSE(rig.output.midiOutIsOpen()) << "the stream holds the device";
    const size_t before = rig.words().size();

    ASSERT_TRUE(rig.startRecording());
    captureWhileTheWindowPolls(rig, melody(test::PureSine));
    EXPECT_EQ(rig.player.state(), PlayerState::Playing);
    EXPECT_FALSE(rig.output.midiOutIsOpen());
    // Sent while the window's own port was closed: they went through the stream.
    const auto sent = rig.words();
    EXPECT_EQ(noteWordsOn({sent.begin() + static_cast<long>(before), sent.end()}, 0), melodyWords());
    // The file sounds too: its first note leaves on the stream's own thread,
    // which a busy machine may not have run yet.
    const auto fileSounds = [&] {
        const auto words = rig.words();
        return std::find(words.begin(), words.end(), noteOnWord(48, 1, 0x50)) != words.end();
    };
    for (int i = 0; i < 500 && !fileSounds(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fileSounds()) << "the file sounds too";

    ASSERT_EQ(rig.stop(), PlayerResult::Ok);
    EXPECT_TRUE(rig.output.midiOutIsOpen()) << "the window has its device again";
    const RecordingResult r = rig.finishRecording();
    ASSERT_EQ(r.outcome, RecordOutcome::TrackAdded);
    EXPECT_EQ(rig.player.trackCount(), 2u);

    const test::ParsedFile f = test::parseSmf(rig.player.image(), rig.player.imageSize());
    const test::ParsedFile original = test::parseSmf(file);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.format, 1);
    ASSERT_EQ(f.tracks.size(), 2u);
    EXPECT_EQ(f.trackBytes[0], original.trackBytes[0]) << "the file's own track is unchanged";
    // Placed on the file's time line from its start: 96 ticks per 500 ms.
    const auto ons = noteOnsOf(f.tracks[1]);
    ASSERT_EQ(ons.size(), std::size(Melody));
    for (size_t k = 0; k < ons.size(); ++k) {
        const double sung = (Lead + static_cast<double>(k) * Spacing) * 96 / 0.5;
        EXPECT_EQ(ons[k].key, Melody[k] + 22) << k;
        EXPECT_GE(ons[k].tick, sung) << k;
        EXPECT_LE(ons[k].tick, sung + DetectionDelay * 96 / 0.5) << k;
    }
}

// The capture thread stops at given sample counts until the window thread
// has made its change, so each change meets a note that is sounding.
class Rendezvous {
public:
    void arrive(int point) {
        std::unique_lock lock(mutex_);
        arrived_ = point;
        changed_.notify_all();
        changed_.wait(lock, [&] { return done_ >= point; });
    }
    void waitFor(int point) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return arrived_ >= point; });
    }
    void release(int point) {
        std::lock_guard lock(mutex_);
        done_ = point;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    int done_ = 0;
};

TEST(DeviceSide, TransposeAndChannelChangesWhileANoteSounds) {
    WiredRig rig(flatModel());
    rig.output.onSpeakerBoxToggled(true);
    rig.outs.clearEvents();
    rig.speaker.clear();
    std::vector<float> signal;
    test::addTone(signal, test::bankTone(47, samplesOf(0.1), samplesOf(2.1)));  // A4
    signal.resize(signal.size() + samplesOf(0.5), 0.0f);
    const size_t changeAt[] = {samplesOf(1.1), samplesOf(1.6)};

    ASSERT_TRUE(rig.startRecording());
    Rendezvous meet;
    uint32_t clockAt[2] = {};
    std::thread capture([&] {
        int next = 0;
        rig.feed(signal, [&](size_t fed) {
            if (next < 2 && fed >= changeAt[next]) {
                {
                    std::lock_guard lock(rig.detector.mutex());
                    clockAt[next] = rig.detector.recordLink().recordClock;
                }
                meet.arrive(++next);
            }
        });
    });
    meet.waitFor(1);
    rig.output.onTransposeChanged(2);
    meet.release(1);
    meet.waitFor(2);
    rig.output.onChannelChanged(3);
    meet.release(2);
    capture.join();

    // A4 started as key 69, was ended and restarted as 71, then on channel 3
    // followed by the program change there. A synthesizer fed these words
    // never holds two notes and is silent at the end.
    const auto words = rig.words();
    std::vector<uint32_t> started;
    std::set<uint32_t> sounding;  // channel and key
    size_t programChange = 0;
    for (size_t k = 0; k < words.size(); ++k) {
        const uint32_t w = words[k];
        if ((w & 0xF0) == 0x90) {
            EXPECT_TRUE(sounding.empty()) << "note-on " << std::hex << w << " while another note sounds";
            started.push_back(w);
            sounding.insert(w & 0x7F0F);
        } else if ((w & 0xF0) == 0x80) {
            sounding.erase(w & 0x7F0F);
        } else if ((w & 0xF0) == 0xC0) {
            programChange = k;
        }
    }
    EXPECT_TRUE(sounding.empty());
    EXPECT_EQ(started, (std::vector<uint32_t>{noteOnWord(69, 0, 100), noteOnWord(71, 0, 100), noteOnWord(71, 3, 100)}));
    ASSERT_LT(programChange, words.size());
    EXPECT_EQ(words[programChange], 0x00C3u);
    EXPECT_EQ(words[programChange - 1], noteOnWord(71, 3, 100));

    // The speaker follows: A4, then B4 from the transpose on, silent at the end.
    std::vector<unsigned> tones;
    for (unsigned hz : rig.speaker.calls())
        if (hz != 0 && (tones.empty() || tones.back() != hz)) tones.push_back(hz);
    EXPECT_EQ(tones, (std::vector<unsigned>{440, 493}));
    EXPECT_EQ(rig.speaker.current(), 0u);

    // Recorded as it sounded: three notes, split at the two changes.
    ASSERT_EQ(rig.finishRecording().outcome, RecordOutcome::TrackAdded);
    const test::ParsedFile f = test::parseSmf(rig.player.image(), rig.player.imageSize());
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.tracks.size(), 2u);
    const auto ons = noteOnsOf(f.tracks[1]);
    ASSERT_EQ(ons.size(), 3u);
    const auto tickOf = [&](uint32_t clock) { return rig.player.msToTicksUnlimited(mulDiv(clock, 1000, 11025).value()); };
    EXPECT_EQ(ons[0].key, 69);
    EXPECT_EQ(ons[1].key, 71);
    EXPECT_EQ(ons[1].channel, 0);
    EXPECT_EQ(ons[1].tick, tickOf(clockAt[0]));
    EXPECT_EQ(ons[2].key, 71);
    EXPECT_EQ(ons[2].channel, 3);
    EXPECT_EQ(ons[2].tick, tickOf(clockAt[1]));
    EXPECT_EQ(f.tracks[1][0].status, 0xC3) << "the track's program change is on the new channel";
}

}  // namespace
}  // namespace reviv
