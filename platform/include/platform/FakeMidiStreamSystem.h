#pragma once
// An in-process stream system for unit tests, stepped by hand. Streams it
// opens keep their queued buffers until the test plays them (`playNext`) or
// until stop/reset returns them (`deliverReturned`); the done callback then
// runs on the test's thread. Each stream call can be made to fail, and what
// the played buffers held is kept across streams in `played`.
// The fake is safe to step from one thread while another calls the stream.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/MidiStream.h"

namespace reviv {

class FakeMidiStream;

// One event record of a played buffer.
struct FakeStreamEvent {
    uint32_t delta;
    uint32_t type;
    uint32_t param;
    std::vector<uint8_t> bytes;  // long messages only
};

// Results the next stream calls give.
struct FakeStreamResults {
    MidiOutResult open = MidiOutResult::Ok;
    StreamResult setTimeDivision = StreamResult::Ok;
    StreamResult prepare = StreamResult::Ok;
    StreamResult out = StreamResult::Ok;
    int outFailsAfter = 0;  // `out` fails only after this many more successes
    StreamResult restart = StreamResult::Ok;
    StreamResult stop = StreamResult::Ok;
    StreamResult position = StreamResult::Ok;
};

class FakeMidiStreamSystem final : public MidiStreamSystem {
public:
    MidiOutResult open(int deviceId, StreamDoneCallback callback, void* instance,
                  std::unique_ptr<MidiStream>& stream) override;

    // Plays the oldest queued buffer of the open, running stream and hands it
    // back. False when there is none.
    bool playNext();
    // Hands back one buffer returned by stop or reset. False when there is none.
    bool deliverReturned();
    // Sets the open stream's tick clock.
    void setTicks(uint32_t ticks);

    // Under the fake's lock.
    FakeStreamResults results() const;
    void setResults(const FakeStreamResults& r);
    bool isOpen() const;
    bool running() const;
    size_t queuedCount() const;
    size_t returnedCount() const;
    int openCount() const;
    int lastDeviceId() const;
    uint32_t division() const;
    int stopCount() const;
    int resetCount() const;
    std::vector<FakeStreamEvent> played() const;
    std::vector<uint32_t> sentShort() const;
    void clearPlayed();

private:
    friend class FakeMidiStream;

    mutable std::mutex lock_;
    FakeStreamResults results_;
    FakeMidiStream* stream_ = nullptr;  // the open stream
    StreamDoneCallback callback_ = nullptr;
    void* instance_ = nullptr;
    std::deque<StreamBuffer*> queue_;
    std::deque<StreamBuffer*> returned_;
    bool running_ = false;
    uint32_t ticks_ = 0;
    uint32_t division_ = 0;
    int openCount_ = 0;
    int lastDeviceId_ = 0;
    int stopCount_ = 0;
    int resetCount_ = 0;
    std::vector<FakeStreamEvent> played_;
    std::vector<uint32_t> sentShort_;
};

}  // namespace reviv
