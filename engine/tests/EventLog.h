#pragma once
// A NoteListener that writes down what the detector tells it, with the
// recorder clock and the recording flag at that moment.
#include <cstdint>
#include <vector>

#include "engine/NoteDetector.h"

namespace reviv::test {

enum class EventKind { On, Off, ArmedRecording, AutoTune };

struct Event {
    EventKind kind;
    int value;  // note index or tune target
    bool operator==(const Event&) const = default;
};

class EventLog : public NoteListener {
public:
    explicit EventLog(NoteDetector& detector) : detector_(detector) {
        events.reserve(1024);
        detector_.setListener(this);
    }
    ~EventLog() override { detector_.setListener(nullptr); }

    void noteOn(const NoteEvent& e) override { add(EventKind::On, e.note); }
    void noteOff(const NoteEvent& e) override { add(EventKind::Off, e.note); }
    void armedRecordingStarted() override { add(EventKind::ArmedRecording, 0); }
    void autoTuneProposed(int target) override {
        tunePosAtProposal = detector_.settings().tunePos;
        add(EventKind::AutoTune, target);
    }

    std::vector<Event> events;
    std::vector<uint32_t> clocks;          // recordClock at each event
    std::vector<int32_t> recordingFlags;   // recording flag at each event
    int tunePosAtProposal = -1;

private:
    // Called with the detector's lock held, so its fields are read directly.
    void add(EventKind kind, int value) {
        events.push_back(Event{kind, value});
        clocks.push_back(detector_.recordLink().recordClock);
        recordingFlags.push_back(detector_.recordLink().recording);
    }

    NoteDetector& detector_;
};

}  // namespace reviv::test
