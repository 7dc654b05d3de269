/*
 * Test doubles for the sink and host that capture uses. Calls on the window side are written as
 * strings into a shared WindowLog, so a test can check their order. RecordingSink keeps what
 * processSamples receives under a mutex, so tests can read copies while feeding goes on.
 * RecordingHost reports a converting flag that the test sets and counts device-lost posts
 * atomically.
 */
#pragma once
// A window and a note detector as live capture sees them, recording what
// capture asks of them.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "audio/CaptureHost.h"
#include "audio/SampleSink.h"

namespace reviv::test {

struct WindowLog {
    std::vector<std::string> events;  // window thread only
    void add(std::string event) { events.push_back(std::move(event)); }
    // Returns, in order, the text after the "error: " prefix that captureFailed puts on each error
    // event.
    std::vector<std::string> errors() const {
        std::vector<std::string> result;
        for (const auto& e : events)
            if (e.rfind("error: ", 0) == 0) result.push_back(e.substr(7));
        return result;
    }
    void clear() { events.clear(); }
};

class RecordingSink : public SampleSink {
public:
    explicit RecordingSink(WindowLog& log) : log_(log) {}
    void processSamples(const float* samples, size_t count) override {
        std::lock_guard lock(mutex_);
        // Records the count of each call as well as the samples, so tests can check piece sizes
        // and not just content.
        samples_.insert(samples_.end(), samples, samples + count);
        calls_.push_back(count);
    }
    void resetFilters() override { log_.add("resetFilters"); }
    void restartCycle() override { log_.add("restartCycle"); }
    // Returns a copy made under the lock, so the caller can read it while feeding continues.
    std::vector<float> samples() const {
        std::lock_guard lock(mutex_);
        return samples_;
    }
    std::vector<size_t> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    WindowLog& log_;
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::vector<size_t> calls_;
};

class RecordingHost : public CaptureHost {
public:
    explicit RecordingHost(WindowLog& log) : log_(log) {}
    // The second argument is dropped, so only the message text reaches the log.
    void captureFailed(const char* text, const std::string&) override { log_.add(std::string("error: ") + text); }
    void captureChanged() override { log_.add("changed"); }
    void allNotesOff() override { log_.add("allNotesOff"); }
    void redrawKeyboard() override { log_.add("keyboard"); }
    bool fileConverting() const override { return converting; }
    // Posts are counted atomically rather than logged, because the log's events are for the window
    // thread only.
    void postDeviceLost() override { ++lostPosts; }

    bool converting = false;
    std::atomic<int> lostPosts{0};

private:
    WindowLog& log_;
};

}  // namespace reviv::test
