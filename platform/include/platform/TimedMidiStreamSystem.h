#pragma once
// MIDI streams played by a scheduler thread per stream onto the outputs of a
// MidiOutSystem. One notification thread per system calls the done callbacks
// of all its streams, one buffer at a time, in the order buffers finished.
// Every stream must be destroyed before its system.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/MidiOut.h"
#include "platform/MidiStream.h"

namespace reviv {

class TimedMidiStream;

class TimedMidiStreamSystem final : public MidiStreamSystem {
public:
    explicit TimedMidiStreamSystem(MidiOutSystem& outputs);
    ~TimedMidiStreamSystem() override;
    TimedMidiStreamSystem(const TimedMidiStreamSystem&) = delete;
    TimedMidiStreamSystem& operator=(const TimedMidiStreamSystem&) = delete;

    MidiOutResult open(int deviceId, StreamDoneCallback callback, void* instance,
                  std::unique_ptr<MidiStream>& stream) override;

    // A stream hands back a finished buffer (marked done by the stream).
    void post(TimedMidiStream& stream, StreamBuffer& buffer);
    // A closing stream drops its undelivered buffers; waits for its callback
    // to end unless called from that callback.
    void detach(TimedMidiStream& stream);

private:
    void notifyLoop();

    MidiOutSystem& outputs_;
    std::mutex lock_;
    std::condition_variable wake_;
    TimedMidiStream* readyHead_ = nullptr;  // streams with buffers to hand back
    TimedMidiStream* readyTail_ = nullptr;
    TimedMidiStream* current_ = nullptr;    // stream whose callback is running
    bool quit_ = false;
    std::thread notifier_;
};

}  // namespace reviv
