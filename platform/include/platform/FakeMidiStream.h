/*
 * Each MidiStream call is a thin handle onto the system: as its friend, the stream reads and
 * changes the system's locked fields (queue, returned buffers, results, clock) rather than keeping
 * any state of its own.
 */
#pragma once
// A stream of FakeMidiStreamSystem; its state lives in the system.
#include "platform/FakeMidiStreamSystem.h"

namespace reviv {

class FakeMidiStream final : public MidiStream {
public:
    explicit FakeMidiStream(FakeMidiStreamSystem& system) : system_(system) {}
    ~FakeMidiStream() override;

    StreamResult setTimeDivision(uint32_t division) override;
    StreamResult prepare(StreamBuffer& buffer) override;
    StreamResult unprepare(StreamBuffer& buffer) override;
    StreamResult out(StreamBuffer& buffer) override;
    StreamResult restart() override;
    StreamResult pause() override;
    StreamResult stop() override;
    StreamResult position(uint32_t& ticks) override;
    StreamResult reset() override;
    StreamResult sendShort(uint32_t word) override;

private:
    void returnQueued();
    // A reference, so the system must outlive every stream it opens.
    FakeMidiStreamSystem& system_;
};

}  // namespace reviv
