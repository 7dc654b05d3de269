#pragma once
// One stream of TimedMidiStreamSystem: a scheduler thread that reads the
// queued buffers' event records and sends each at its due time.
//
// Two locks: `lock_` guards the queue and the clock, `sendLock_` the port, so
// that live notes sent from other threads wait only for the send before them,
// never for the scheduler's bookkeeping. Order: lock_, then sendLock_.
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/MidiOut.h"
#include "platform/MidiStream.h"

namespace reviv {

class TimedMidiStreamSystem;

class TimedMidiStream final : public MidiStream {
public:
    using Clock = std::chrono::steady_clock;

    TimedMidiStream(TimedMidiStreamSystem& system, std::unique_ptr<MidiOutPort> port,
                    StreamDoneCallback callback, void* instance);
    ~TimedMidiStream() override;
    TimedMidiStream(const TimedMidiStream&) = delete;
    TimedMidiStream& operator=(const TimedMidiStream&) = delete;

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

    // Kept by the system under its own lock.
    StreamDoneCallback callback;
    void* instance;
    StreamBuffer* doneHead = nullptr;
    StreamBuffer* doneTail = nullptr;
    TimedMidiStream* nextReady = nullptr;
    bool ready = false;

private:
    void run();
    void finishHead();
    void returnAll();
    void silence();
    void sendShortEvent(uint32_t param, std::unique_lock<std::mutex>& lk);
    void joinLong(const uint8_t* bytes, uint32_t count);
    double nsPerTick() const;
    Clock::time_point timeOfTick(uint64_t tick) const;
    uint64_t tickAt(Clock::time_point now) const;

    TimedMidiStreamSystem& system_;
    std::unique_ptr<MidiOutPort> port_;

    std::mutex lock_;
    std::mutex sendLock_;  // one send at a time on port_
    std::condition_variable wake_;
    StreamBuffer* queueHead_ = nullptr;
    StreamBuffer* queueTail_ = nullptr;
    uint32_t readOffset_ = 0;    // next record in the head buffer
    uint64_t lastTick_ = 0;      // tick of the last event played
    uint32_t division_ = 96;
    uint32_t tempo_ = DefaultStreamTempo;
    bool running_ = false;
    uint64_t anchorTick_ = 0;    // running: the clock showed anchorTick_ at anchorTime_
    Clock::time_point anchorTime_{};
    uint64_t pausedTick_ = 0;    // the clock while not running
    uint64_t generation_ = 0;    // bumped by every change of the clock
    bool quit_ = false;
    std::bitset<16 * 128> sounding_;   // notes this stream switched on
    std::vector<uint8_t> sysex_;       // a long message being joined
    bool inSysex_ = false;
    std::thread scheduler_;
};

}  // namespace reviv
