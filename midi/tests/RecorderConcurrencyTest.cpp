/*
 * Two threads share one RecorderRig. A detector thread loops until `done` is set, and each pass
 * holds `rig.mutex` while it advances the record clock, adds levels to sounding slots, turns an
 * armed auto-record into recording, and starts and ends notes. The main thread runs 40 rounds.
 * Each round starts a recording, sets or arms the link, plays keyboard notes and changes settings.
 * It then waits for 20 more detector passes and finishes the recording. At the end the test checks
 * that no round failed to add a track, that at least one track was added, and that the file parses
 * with one track per added take plus the loaded one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RecorderRig.h"

namespace reviv {
namespace {

// The detector's thread feeds buffers while the window's thread starts and
// finishes recordings, plays keyboard notes and changes settings. Run under
// the thread sanitizer this shows that every shared access is under the lock.
TEST(RecorderConcurrencyTest, DetectorAndWindowShareTheLinkUnderTheLock) {
    test::RecorderRig rig;
    const auto file = test::millisecondFile();
    // The loaded file already holds one track, which is why the final count expects `1 + tracks`.
    ASSERT_TRUE(rig.document.loadMemory(file.data(), static_cast<uint32_t>(file.size())));
    std::atomic<bool> done{false};
    // `done` ends the detector loop, and `buffers` counts finished passes so the main thread can
    // wait for the detector to make progress.
    std::atomic<int> buffers{0};

    std::thread detector([&] {
        uint32_t step = 0;
        while (!done.load()) {
            std::lock_guard<std::mutex> g(rig.mutex);
            // Each pass stands for a buffer of 110 samples, and the clock moves only while
            // `recording` is set.
            for (int sample = 0; sample < 110; ++sample) {
                if (rig.link.recording) ++rig.link.recordClock;
            }
            ++step;
            // Notes cycle through indices 20 to 49; for example, step 31 gives 20 + 31 % 30 = 21.
            const int note = 20 + static_cast<int>(step % 30);
            rig.levels[static_cast<size_t>(note)] = static_cast<float>(step % 7);
            // The slot bank is read only when the link carries one.
            if (rig.link.slots != nullptr) {
                for (int i = 0; i < NoteCount; ++i) {
                    if (rig.link.slots[i].state == SlotState::Sounding) {
                        rig.link.slots[i].levelSum += rig.levels[static_cast<size_t>(i)];
                        rig.link.slots[i].levelCount += 1;
                    }
                }
            }
            // Odd rounds arm auto-record instead of setting `recording`, so this is where the
            // detector turns it into a running recording on its next buffer.
            if (rig.link.autoRecordArmed) {
                rig.link.autoRecordArmed = 0;
                rig.link.recording = 1;
            }
            // Every third step starts a note and every fifth ends one. Ended notes follow `(step /
            // 5) % 30`, so step 35 ends note 27 whether or not it is sounding.
            if (step % 3 == 0) {
                const NoteEvent started{.note = note, .level = rig.levels[static_cast<size_t>(note)]};
                rig.recorder.noteStarted(started, rig.wordsAt(note));
            }
            if (step % 5 == 0) {
                const int ended = 20 + static_cast<int>((step / 5) % 30);
                rig.recorder.noteEnded(NoteEvent{.note = ended}, rig.wordsAt(ended));
            }
            buffers.fetch_add(1);
        }
    });

    int tracks = 0;
    for (int round = 0; round < 40; ++round) {
        // Starting, finishing and the setting changes below are called without the rig's lock, as
        // the window thread would call them.
        ASSERT_TRUE(rig.recorder.startRecording(test::live()));
        {
            std::lock_guard<std::mutex> g(rig.mutex);
            // Even rounds start recording at once; odd rounds leave the switch to the detector.
            if (round % 2 == 0) rig.link.recording = 1; else rig.link.autoRecordArmed = 1;
        }
        // This snapshot lets the wait below require 20 detector passes within this round.
        const int seen = buffers.load();
        for (int k = 0; k < 50; ++k) {
            rig.keyOn(60 + k % 10);
            rig.setVolume(k % 128);
            rig.recorder.setMinimalDuration(k % 3 * 10);
            rig.recorder.setFloatingVolume(k % 2 == 0);
            rig.recorder.keepEventRoom();
            {
                std::lock_guard<std::mutex> g(rig.mutex);
                // The volume report is made under the lock, like `RecorderRig::setVolume`.
                rig.recorder.volumeChanged(k % 100);
            }
            rig.keyOff(60 + k % 10);
        }
        while (buffers.load() < seen + 20) std::this_thread::yield();
        {
            // Both flags are cleared under the lock before finishing, so the detector stops
            // advancing the clock for this take.
            std::lock_guard<std::mutex> g(rig.mutex);
            rig.link.recording = 0;
            rig.link.autoRecordArmed = 0;
        }
        const RecordingResult r = rig.recorder.finishRecording(test::live());
        if (r.outcome == RecordOutcome::TrackAdded) ++tracks;
        // A round may end without adding a track, but none may fail while adding one.
        EXPECT_NE(r.outcome, RecordOutcome::AddTrackFailed);
    }
    done.store(true);
    // The detector is joined before the document is read, so nothing still writes to it.
    detector.join();
    EXPECT_GT(tracks, 0);
    const test::ParsedFile f = rig.file();
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.trackCount, 1 + tracks);
}

}  // namespace
}  // namespace reviv
