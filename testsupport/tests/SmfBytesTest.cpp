// MIDI bytes built in code and read back by the independent parser.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "testsupport/SmfBuilder.h"
#include "testsupport/SmfParser.h"

namespace reviv::test {
namespace {

// Each value paired with its expected bytes, at every boundary where one more byte is needed, up
// to five bytes for 268435456.
TEST(SmfBytes, VariableLengthQuantities) {
    const std::pair<uint32_t, Bytes> cases[] = {
        {0, {0x00}},           {0x7F, {0x7F}},          {0x80, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}}, {0x4000, {0x81, 0x80, 0x00}}, {268435455, {0xFF, 0xFF, 0xFF, 0x7F}},
        {268435456, {0x81, 0x80, 0x80, 0x80, 0x00}},
    };
    for (const auto& [value, bytes] : cases) EXPECT_EQ(varLen(value), bytes) << value;
}

// Builds a two-track format-1 file with a tempo, a program change, a note-on and one
// running-status event, then checks the parsed ticks and statuses.
TEST(SmfBytes, BuiltFilesParseBackToTheirEvents) {
    const Bytes track = TrackBuilder()
                            .tempo(0, 500000)
                            .event(0, {0xC2, 40})
                            .event(96, {0x92, 60, 100})
                            .event(200, {60, 0})  // running status
                            .end(10);
    const ParsedFile f = parseSmf(smfFile(1, 96, {track, concat({event(5, {0x90, 64, 1}), endOfTrack()})}));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.division, 96);
    ASSERT_EQ(f.tracks.size(), 2u);
    EXPECT_EQ(f.trackBytes[0], track);
    const std::vector<TrackEvent>& e = f.tracks[0];
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].status, 0xFF);
    EXPECT_EQ(e[0].params, (Bytes{0x07, 0xA1, 0x20}));
    EXPECT_EQ(e[1].status, 0xC2);
    EXPECT_EQ(e[1].data1, 40);
    EXPECT_EQ(e[2].tick, 96u);
    // Running status: the bare 60, 0 pair is read as status 0x92, at tick 96 + 200.
    EXPECT_EQ(e[3].tick, 296u);
    EXPECT_EQ(e[3].status, 0x92);
    EXPECT_EQ(e[3].data2, 0);
    // The end-of-track event, 10 ticks later, is the fifth event.
    EXPECT_EQ(e[4].tick, 306u);
    EXPECT_EQ(f.tracks[1][0].tick, 5u);
    EXPECT_EQ(noteOnWord(60, 2, 100), 0x643C92u);
    EXPECT_EQ(noteOffWord(60, 2), 0x3C82u);
}

TEST(SmfBytes, HeadersAndRmidForms) {
    // headerChunk's fourth argument is written as the header length field, here 8 before a 6-byte
    // body.
    EXPECT_EQ(headerChunk(0, 1, 96, 8), (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0, 0}));
    // The header declares two tracks but only one follows, so ok is never set.
    EXPECT_FALSE(parseSmf(concat({headerChunk(0, 2, 96), smfChunk("MTrk", endOfTrack())})).ok) << "a track missing";
    // Odd chunks other than the last get a pad byte; sizes stay as given.
    EXPECT_EQ(rmidFile({{"LIST", {1}}, {"data", {2}}}),
              (Bytes{'R', 'I', 'F', 'F', 23, 0, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T', 1, 0, 0, 0, 1, 0,
                     'd', 'a', 't', 'a', 1, 0, 0, 0, 2}));
}

}  // namespace
}  // namespace reviv::test
