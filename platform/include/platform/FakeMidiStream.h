#pragma once
// A stream of FakeMidiStreamSystem; its state lives in the system.
#include "platform/FakeMidiStreamSystem.h"

namespace reviv {

class FakeMidiStream final : public MidiStream {
public:
    explicit FakeMidiStream(FakeMidiStreamSystem& system) : system_(system) {}
    ~FakeMidiStream() override;

    uint32_t setTimeDivision(uint32_t division) override;
    uint32_t prepare(StreamBuffer& buffer) override;
    uint32_t unprepare(StreamBuffer& buffer) override;
    uint32_t out(StreamBuffer& buffer) override;
    uint32_t restart() override;
    uint32_t pause() override;
    uint32_t stop() override;
    uint32_t position(uint32_t& ticks) override;
    uint32_t reset() override;
    uint32_t sendShort(uint32_t word) override;

private:
    void returnQueued();
    FakeMidiStreamSystem& system_;
};

}  // namespace reviv
