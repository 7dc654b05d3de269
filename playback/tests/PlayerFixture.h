#pragma once
// A player on a hand-stepped fake stream, with what it posted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "PlayerTestFiles.h"
#include "platform/FakeMidiStreamSystem.h"
#include "playback/MidiStreamPlayer.h"

namespace reviv {

class PostedMessages final : public PlayerNotify {
public:
    void postPlayerMessage(uint32_t message) override {
        // Notified under the lock: a waiter that returns may destroy this
        // receiver at once, while the player's thread is still in here.
        std::lock_guard lk(lock_);
        messages_.push_back(message);
        arrived_.notify_all();
    }
    // Waits up to ten seconds until `count` messages arrived.
    bool waitFor(size_t count) const {
        std::unique_lock lk(lock_);
        return arrived_.wait_for(lk, std::chrono::seconds(10), [&] { return messages_.size() >= count; });
    }
    std::vector<uint32_t> messages() const {
        std::lock_guard lk(lock_);
        return messages_;
    }

private:
    mutable std::mutex lock_;
    mutable std::condition_variable arrived_;
    std::vector<uint32_t> messages_;
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(player.allocateBuffers(), PlayerResult::Ok);
        player.setNotifyWindow(&posted);
    }
    void TearDown() override {
        pumping([&] { player.freeBuffers(); });
    }

    // Runs `operation` on another thread and hands back the buffers the
    // stream returns until it ends: for operations that wait for them.
    void pumping(const std::function<void()>& operation) {
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            operation();
            finished = true;
        });
        while (!finished)
            if (!streams.deliverReturned()) std::this_thread::yield();
        worker.join();
    }
    void load(const std::vector<uint8_t>& file) { ASSERT_EQ(player.loadMemory(file), PlayerResult::Ok); }
    // Plays every queued buffer, refills included, until the stream has none.
    int playAll() {
        int n = 0;
        while (streams.playNext()) ++n;
        return n;
    }
    void cue(uint32_t start = 0) { ASSERT_EQ(player.preroll(start, player.lengthTicks()), PlayerResult::Ok); }
    void startPlaying(uint32_t start = 0) {
        cue(start);
        ASSERT_EQ(player.play(), PlayerResult::Ok);
    }
    // Short messages the stream played, in order.
    std::vector<uint32_t> playedShort() const {
        std::vector<uint32_t> words;
        for (const FakeStreamEvent& e : streams.played())
            if (e.type == MevtShortMsg) words.push_back(e.param);
        return words;
    }

    FakeMidiStreamSystem streams;
    PostedMessages posted;
    MidiStreamPlayer player{streams};
};

}  // namespace reviv
