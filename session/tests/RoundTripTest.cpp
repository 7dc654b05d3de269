// A recording saved as .mid and as .rmi and opened again with the MIDI
// document reader yields the same events as the document in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/NoteFilter.h"
#include "engine/RecordLink.h"
#include "midi/MidiRecorder.h"
#include "midi/NoteWords.h"
#include "platform/FakeMidiStreamSystem.h"
#include "playback/MidiStreamPlayer.h"
#include "playback/SmfReader.h"
#include "session/PlayerDocument.h"
#include "testsupport/SmfBuilder.h"

namespace reviv {
namespace {

namespace fs = std::filesystem;

// One event at its absolute tick; the defaulted comparison checks every field, so two lists match
// only when they agree event for event.
struct Merged {
    uint32_t tick;
    uint8_t status, data1, data2;
    uint32_t paramLength;
    bool operator==(const Merged&) const = default;
};

std::vector<Merged> mergedEvents(SmfReader& reader) {
    std::vector<Merged> out;
    // Rewinds the reader, so a reader that has already been walked can be walked again from its
    // first event.
    reader.resetTracks();
    SmfEvent e;
    uint32_t tick = 0;
    // The loop stops at the first result other than ReadOk, whether that is the end of the events
    // or an error; deltas are summed into absolute ticks.
    while (reader.nextEvent(SmfReader::NoLimit, e) == SmfResult::ReadOk) {
        tick += e.delta;
        out.push_back({tick, e.status, e.data1, e.data2, e.paramLength});
    }
    return out;
}

// The player's document, as the program holds it, on a stream nobody plays.
struct HeldDocument {
    // Members are built in order: the stream system, then the player on it, then the document
    // adapter on the player.
    FakeMidiStreamSystem streams;
    MidiStreamPlayer player{streams};
    PlayerDocument document{player};

    std::unique_ptr<SmfReader> reader() const {
        std::unique_ptr<SmfReader> r;
        // Opens a reader over the document's image in memory, and a failed open fails the test
        // here.
        EXPECT_EQ(SmfReader::openMemory({document.image(), document.imageSize()}, r), SmfResult::ReadOk);
        return r;
    }
};

// Records a note, then a chord of two and a keyboard note into `document`.
void record(MidiDocument& document, const TransportPosition& transport) {
    RecordLink link;
    NoteWords words;
    words.build(0, 1, 90);
    // Each event's level is its note index.
    const auto event = [](int i) { return NoteEvent{.note = i, .level = static_cast<float>(i)}; };
    std::mutex mutex;
    const OutputControls controls{.channel = 1, .instrument = 40};
    MidiRecorder recorder(link, controls, mutex, document);
    ASSERT_TRUE(recorder.startRecording(transport));
    {
        std::lock_guard<std::mutex> g(mutex);
        link.recording = 1;
        // Offsets are counted from the clock that startRecording left, so the notes fall at 1, 2
        // and 3 seconds of 11025 clocks past it, whatever the transport's position.
        const uint32_t base = link.recordClock;
        const auto at = [&](uint32_t offset) { link.recordClock = base + offset; };
        at(11025);
        recorder.noteStarted(event(40), words[40]);
        at(22050);
        recorder.noteEnded(event(40), words[40]);
        // Notes 44 and 47 start together and end together, making the chord.
        recorder.noteStarted(event(44), words[44]);
        recorder.noteStarted(event(47), words[47]);
        recorder.recordKeyboardOn(60, words[60].on);  // taken only when not converting
        at(33075);
        recorder.noteEnded(event(44), words[44]);
        recorder.noteEnded(event(47), words[47]);
        recorder.recordKeyboardOff(60, words[60].off);
        // The clock moves past the last note's end before the recording flag drops.
        at(40000);
        link.recording = 0;
    }
    const RecordingResult r = recorder.finishRecording(transport);
    ASSERT_EQ(r.outcome, RecordOutcome::TrackAdded);
}

TEST(RoundTripTest, SavedFilesOpenToTheSameEvents) {
    const fs::path folder = fs::temp_directory_path() / ("reviv-roundtrip-" + std::to_string(::getpid()));
    // Cleared first so that files left by an earlier run with the same process id do not remain.
    fs::remove_all(folder);
    fs::create_directories(folder);

    struct Case {
        const char* name;
        std::vector<uint8_t> loaded;  // empty: the template
        TransportPosition transport;
        uint32_t expectedTracks;
        size_t noteOns;
    };
    const std::vector<uint8_t> format0 = test::smfFile(
        0, 96, {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x40, 0x83, 0x60,
                 0x80, 0x3C, 0x00, 0x83, 0x60, 0xFF, 0x2F, 0x00}});
    const Case cases[] = {{"template", {}, TransportPosition{true, 0, 1000, false}, 2, 3},
                          {"format 0 file", format0, TransportPosition{false, 250, 1000, false}, 2, 4}};
    for (const Case& c : cases) {
        HeldDocument held;
        MidiDocument& document = held.document;
        if (!c.loaded.empty()) {
            ASSERT_TRUE(document.loadMemory(c.loaded.data(), static_cast<uint32_t>(c.loaded.size())));
        }
        record(document, c.transport);
        const std::unique_ptr<SmfReader> heldReader = held.reader();
        ASSERT_TRUE(heldReader);
        ASSERT_EQ(heldReader->trackCount(), c.expectedTracks) << c.name;
        // Both cases come out as format 1, including the loaded format 0 file, because a recorded
        // track is added to it.
        EXPECT_EQ(heldReader->format(), 1u) << c.name;
        const std::vector<Merged> inMemory = mergedEvents(*heldReader);
        size_t noteOns = 0;
        // Counts note-ons except those on key 0x3C; the cases expect 3 and 4, and the difference
        // is the keyboard note, which is taken only when not converting.
        for (const Merged& m : inMemory) noteOns += (m.status & 0xF0) == 0x90 && m.data1 != 0x3C;
        EXPECT_EQ(noteOns, c.noteOns) << c.name;

        // Each case is saved both as .mid and as .rmi, and each reopened file must give back the
        // same image bytes, events and length in ticks as the document.
        for (const char* name : {"take.mid", "take.rmi"}) {
            const std::string path = (folder / name).string();
            const SaveResult saved = SmfWriter::save(document, path);
            ASSERT_TRUE(saved.ok) << c.name << " " << name << ": " << saved.message;
            std::unique_ptr<SmfReader> reopened;
            ASSERT_EQ(SmfReader::openFile(path, reopened), SmfResult::ReadOk) << c.name << " " << name;
            EXPECT_EQ(reopened->imageSize(), document.imageSize());
            EXPECT_EQ(std::vector<uint8_t>(reopened->image(), reopened->image() + reopened->imageSize()),
                      std::vector<uint8_t>(document.image(), document.image() + document.imageSize()));
            EXPECT_EQ(mergedEvents(*reopened), inMemory) << c.name << " " << name;
            EXPECT_EQ(reopened->lengthTicks(), document.lengthTicks());
        }
    }
    // Removes the folder and both saved files.
    fs::remove_all(folder);
}

}  // namespace
}  // namespace reviv
