/*
 * Adapts SmfReader to the MidiDocument interface for tests. The state is Loaded exactly while a
 * reader is held, and without one the length and image fall back to zero or null. Loading and
 * adding a track go through SmfReader and return a numeric code. Loading twice, or adding a track
 * with nothing loaded, returns 274 and leaves the document as it was.
 */
#pragma once
// The recorder's document over the real MIDI document reader, as the player
// holds it: Closed without a reader, Loaded with one.
#include <memory>
#include <string>

#include "midi/MidiDocument.h"
#include "playback/SmfReader.h"

namespace reviv::test {

class ReaderDocument : public MidiDocument {
public:
    PlayerState state() const override { return reader_ ? PlayerState::Loaded : PlayerState::Closed; }
    bool loop() const override { return loop_; }
    void setLoop(bool on) override { loop_ = on; }
    uint32_t lengthTicks() const override { return reader_ ? reader_->lengthTicks() : 0; }
    uint32_t loadMemory(const uint8_t* bytes, uint32_t size) override {
        if (reader_) return 274;
        return translate(SmfReader::openMemory({bytes, size}, reader_));
    }
    uint32_t addTrack(const uint8_t* bytes, uint32_t size) override {
        if (!reader_) return 274;
        return translate(reader_->appendTrack({bytes, size}));
    }
    uint32_t ticksToMs(uint32_t ticks) const override { return reader_->ticksToMs(ticks); }
    uint32_t msToTicksUnlimited(uint32_t ms) const override { return reader_->msToTicksUnlimited(ms); }
    const uint8_t* image() const override { return reader_ ? reader_->image() : nullptr; }
    uint32_t imageSize() const override { return reader_ ? reader_->imageSize() : 0; }

    uint32_t loadFile(const std::string& path) {
        if (reader_) return 274;
        return translate(SmfReader::openFile(path, reader_));
    }
    SmfReader* reader() { return reader_.get(); }

private:
    // ReadOk maps to 0, and BadFile and CannotOpen share 296. Any result not listed maps to 274,
    // the same code a refused call returns.
    static uint32_t translate(SmfResult r) {
        switch (r) {
            case SmfResult::ReadOk: return 0;
            case SmfResult::OutOfMemory: return 264;
            case SmfResult::BadFile:
            case SmfResult::CannotOpen: return 296;
            default: return 274;
        }
    }
    std::unique_ptr<SmfReader> reader_;
    bool loop_ = false;
};

}  // namespace reviv::test
