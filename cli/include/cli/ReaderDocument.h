#pragma once
// The MIDI document of the command-line converter: the same SmfReader the
// window's player holds, with the player's document operations and result
// codes, but no stream and no playback (it is Closed or Loaded).
#include <memory>

#include "midi/MidiDocument.h"
#include "playback/PlayerResult.h"
#include "playback/SmfReader.h"

namespace reviv::cli {

class ReaderDocument : public MidiDocument {
public:
    PlayerState state() const override { return reader_ ? PlayerState::Loaded : PlayerState::Closed; }
    bool loop() const override { return loop_; }
    void setLoop(bool on) override { loop_ = on; }
    uint32_t lengthTicks() const override { return reader_ ? reader_->lengthTicks() : 0; }

    uint32_t loadMemory(const uint8_t* bytes, uint32_t size) override;
    uint32_t addTrack(const uint8_t* bytes, uint32_t size) override;

    uint32_t ticksToMs(uint32_t ticks) const override { return reader_ ? reader_->ticksToMs(ticks) : 0; }
    uint32_t msToTicksUnlimited(uint32_t ms) const override { return reader_ ? reader_->msToTicksUnlimited(ms) : 0; }

    const uint8_t* image() const override { return reader_ ? reader_->image() : nullptr; }
    uint32_t imageSize() const override { return reader_ ? reader_->imageSize() : 0; }

private:
    std::unique_ptr<SmfReader> reader_;
    bool loop_ = false;
};

}  // namespace reviv::cli
