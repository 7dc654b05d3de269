#pragma once
// An in-process MIDI document for the recorder's and writer's tests: keeps the
// bytes, appends tracks as the player does and converts ticks and
// milliseconds through the tempo map of a metrical file.
#include <cstdint>
#include <vector>

#include "midi/MidiDocument.h"

namespace reviv::test {

class FakeDocument : public MidiDocument {
public:
    DocumentState state() const override { return state_; }
    bool loop() const override { return loop_; }
    void setLoop(bool on) override { loop_ = on; }
    uint32_t lengthTicks() const override { return lengthTicks_; }
    bool loadMemory(const uint8_t* bytes, uint32_t size) override;
    bool addTrack(const uint8_t* bytes, uint32_t size) override;
    uint32_t ticksToMs(uint32_t ticks) const override;
    uint32_t msToTicksUnlimited(uint32_t ms) const override;
    const uint8_t* image() const override { return state_ == DocumentState::Closed || noImage ? nullptr : bytes_.data(); }
    uint32_t imageSize() const override { return static_cast<uint32_t>(bytes_.size()); }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void forceState(DocumentState s) { state_ = s; }

    bool failLoad = false;  // loadMemory refuses
    bool failAdd = false;   // addTrack refuses
    bool noImage = false;       // loaded but without an image
    int loadCalls = 0;
    int addCalls = 0;

private:
    struct Tempo {
        uint32_t tick, ms, tempo;
    };
    bool index(const std::vector<uint8_t>& bytes);

    DocumentState state_ = DocumentState::Closed;
    bool loop_ = false;
    std::vector<uint8_t> bytes_;
    uint32_t lengthTicks_ = 0;
    uint16_t division_ = 0;
    std::vector<Tempo> tempoMap_;
};

}  // namespace reviv::test
