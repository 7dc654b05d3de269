#include <gtest/gtest.h>

#include <vector>

#include "cli/ReaderDocument.h"
#include "midi/RecordTemplate.h"

namespace reviv::cli {
namespace {

// The document follows the player's rules: load only when closed, add a track
// only when loaded, the reader's failures as the player's codes.
TEST(ReaderDocument, LoadsOnlyWhenClosedAndAddsTracksOnlyWhenLoaded) {
    ReaderDocument doc;
    const std::vector<uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(doc.state(), PlayerState::Closed);
    EXPECT_EQ(doc.addTrack(track.data(), static_cast<uint32_t>(track.size())), McierrUnsupportedFunction);
    EXPECT_EQ(doc.image(), nullptr);

    const uint8_t garbage[] = {'M', 'T', 'h', 'd', 0, 0};
    EXPECT_EQ(doc.loadMemory(garbage, sizeof garbage), McierrInvalidFile);
    EXPECT_EQ(doc.state(), PlayerState::Closed);

    ASSERT_EQ(doc.loadMemory(RecordTemplate.data(), static_cast<uint32_t>(RecordTemplate.size())), 0u);
    EXPECT_EQ(doc.state(), PlayerState::Loaded);
    EXPECT_EQ(doc.loadMemory(RecordTemplate.data(), static_cast<uint32_t>(RecordTemplate.size())),
              McierrUnsupportedFunction);
    EXPECT_EQ(doc.imageSize(), RecordTemplate.size());

    ASSERT_EQ(doc.addTrack(track.data(), static_cast<uint32_t>(track.size())), 0u);
    EXPECT_EQ(doc.imageSize(), RecordTemplate.size() + 8 + track.size());
    // 120 ticks per quarter at 600000 us: 5 ms per tick.
    EXPECT_EQ(doc.msToTicksUnlimited(1000), 200u);
    EXPECT_EQ(doc.ticksToMs(0), 0u);
}

}  // namespace
}  // namespace reviv::cli
