// The merge of many tracks: events in time order, the lower track first at
// equal ticks, and within a track in file order, whatever the track count.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "SmfTestFiles.h"
#include "playback/SmfReader.h"

namespace reviv {
namespace {

using test::Bytes;

// One note event the test wrote, with the tick, track and index that decide its place in the
// merged order.
struct Expected {
    uint64_t tick;
    uint32_t track;
    uint32_t index;  // within the track
    uint8_t status, data1, data2;
};

TEST(SmfReaderMerge, ManyTracksWithTiesComeOutInTickThenTrackOrder) {
    // A fixed seed makes the random tracks the same on every run.
    std::mt19937 random(1815);
    // Counts range from a single track up to MaxTracks.
    for (const uint32_t trackCount : {1u, 2u, 3u, 17u, 200u, SmfReader::MaxTracks}) {
        SCOPED_TRACE(trackCount);
        std::vector<Bytes> tracks;
        std::vector<Expected> expected;
        for (uint32_t t = 0; t < trackCount; ++t) {
            Bytes track;
            uint64_t tick = 0;
            // From 0 to 11 events per track, so tracks holding only an end of track are mixed in.
            const uint32_t events = random() % 12;
            for (uint32_t i = 0; i < events; ++i) {
                // Small gaps, so that many events of different tracks share a tick.
                const uint32_t delta = random() % 3;
                tick += delta;
                // The channel follows the track, data1 the event's index within it and data2 the
                // track again, so a delivered event can be told apart from its neighbours.
                const auto status = static_cast<uint8_t>(0x90 | (t % 16));
                const auto data1 = static_cast<uint8_t>(i);
                const auto data2 = static_cast<uint8_t>(t % 128);
                const Bytes e = test::event(delta, {status, data1, data2});
                track.insert(track.end(), e.begin(), e.end());
                expected.push_back({tick, t, i, status, data1, data2});
            }
            // Each track ends 0 to 2 ticks after its last event.
            const Bytes end = test::endOfTrack(random() % 3);
            track.insert(track.end(), end.begin(), end.end());
            tracks.push_back(std::move(track));
        }
        // Tick, then track, then index is the order the reader must produce.
        std::stable_sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
            return std::tie(a.tick, a.track, a.index) < std::tie(b.tick, b.track, b.index);
        });

        std::unique_ptr<SmfReader> reader;
        ASSERT_EQ(SmfReader::openMemory(test::smfFile(1, 96, tracks), reader), SmfResult::ReadOk);
        reader->resetTracks();
        SmfEvent event;
        size_t next = 0;
        uint32_t previousTick = 0;
        for (;;) {
            const SmfResult r = reader->nextEvent(SmfReader::NoLimit, event);
            if (r == SmfResult::EndOfData) break;
            ASSERT_EQ(r, SmfResult::ReadOk);
            // Each delta must equal the gap from the previous delivered event, end-of-track events
            // included. That is why previousTick is updated before those events are skipped.
            EXPECT_EQ(event.delta, reader->position() - previousTick);
            previousTick = reader->position();
            if (event.status == 0xFF) continue;  // the ends of the tracks
            ASSERT_LT(next, expected.size());
            const Expected& e = expected[next++];
            ASSERT_EQ(std::make_tuple(uint64_t{reader->position()}, event.status, event.data1, event.data2),
                      std::make_tuple(e.tick, e.status, e.data1, e.data2))
                << "event " << next - 1;
        }
        // No expected event may be left over.
        EXPECT_EQ(next, expected.size());
    }
}

}  // namespace
}  // namespace reviv
