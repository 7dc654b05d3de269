#pragma once
// Plays the MIDI document (an SmfReader) on a MIDI output through a MIDI
// stream. A fixed pool of stream buffers circulates: the reader fills a
// buffer, the stream plays it, its return refills it. Playback can start at
// any tick (a snapshot of tempo, programs and controllers goes first), loops,
// pauses, resumes, stops and moves while playing. The end of the file and a
// finished move are posted to a PlayerNotify.
//
// Threads: the window's thread calls the operations; the stream's completion
// thread runs onBufferDone. Both hold the player's operation lock while they
// work, so an operation never meets the end-of-stream work halfway; `busy` is
// set while that work runs (it restarts a loop or carries out a move), for
// the window and the note output to read. `stop` and a `preroll` that must
// first reset an open stream release the lock while they wait for the
// buffers to come back. sendShortMessage may be called from the audio thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/MidiStream.h"
#include "playback/PlayerNotify.h"
#include "playback/PlayerResult.h"
#include "playback/PlayerState.h"
#include "playback/SmfReader.h"

namespace reviv {

class MidiStreamPlayer {
public:
    static constexpr uint32_t DefaultBufferCount = 4;
    static constexpr uint32_t DefaultBufferSize = 1024;
    static constexpr uint32_t FirstSeekBufferSize = 4096;  // header included
    static constexpr uint32_t MaxSeekBufferSize = 32768;

    MidiStreamPlayer(MidiStreamSystem& streams, uint32_t bufferCount = DefaultBufferCount,
                     uint32_t bufferSize = DefaultBufferSize);
    ~MidiStreamPlayer();
    MidiStreamPlayer(const MidiStreamPlayer&) = delete;
    MidiStreamPlayer& operator=(const MidiStreamPlayer&) = delete;

    // Resets the player to Closed with no notify target and allocates the pool.
    PlayerResult allocateBuffers();
    void freeBuffers();

    void setNotifyWindow(PlayerNotify* target);
    void setFileName(const std::string& path);
    const std::string& fileName() const { return fileName_; }

    // Closed only. Open the document from fileName / from bytes.
    PlayerResult loadFile();
    PlayerResult loadMemory(std::span<const uint8_t> bytes);
    // Loaded only. Appends a track; on failure the previous document stays.
    PlayerResult addTrack(std::span<const uint8_t> trackBytes);
    // Loaded only.
    PlayerResult unloadFile();

    // Loaded or Cued. Queues the document from `startTick` to `endTick` on a
    // paused stream for deviceId: Cued on success, Loaded on failure
    // (DeviceNotReady when the stream would not open or take a buffer).
    PlayerResult preroll(uint32_t startTick, uint32_t endTick);
    PlayerResult play();    // Cued only
    PlayerResult pause();   // Playing only
    PlayerResult resume();  // Paused only
    // Playing or Paused: stops and returns once the stream is closed (Loaded)
    // and the end-of-stream work is over (not busy).
    // Stopping (a move or a failed refill winding the stream down): cancels
    // the move and returns once Loaded. DeviceNotReady when the stream
    // refuses to stop (playback goes on). Ok at once otherwise.
    PlayerResult stop();
    // Moves a playing or paused playback to `tick`; done when PlayerMoveDoneMessage
    // (or PlayerMoveFailedMessage) arrives, which is posted at once when nothing
    // plays. A move requested while another is under way changes its target.
    PlayerResult requestSeek(uint32_t tick);
    // The current tick: 0 when Loaded, startTick when Cued, startTick plus the
    // stream's clock when Queueing, Playing or Paused; WrongState in others.
    PlayerResult position(uint32_t& tick);

    // The document's conversions; 0 without a document.
    uint32_t msToTicks(uint32_t ms) const;
    uint32_t msToTicksUnlimited(uint32_t ms) const;
    uint32_t ticksToMs(uint32_t ticks) const;

    // Closes the stream (after the buffers in it came back) and enters Loaded.
    void finishStream();

    // The stream's completion callback: the buffer's `user` is the player.
    static void onBufferDone(StreamBuffer* buffer, void* instance);

    // A short message on the stream's output while Playing or Paused with an
    // open stream (the note output's live notes); NoStream otherwise.
    StreamResult sendShortMessage(uint32_t word);

    // Read by the window, the note output and the recorder.
    PlayerState state() const { return state_.load(); }
    bool busy() const { return busy_.test(); }
    bool hasStream() const { return hasStream_.load(); }
    uint32_t lengthTicks() const { return lengthTicks_.load(); }
    uint32_t trackCount() const { return trackCount_; }
    uint32_t division() const { return division_; }
    // What the stream answered the last stop; Ok once the stream closed.
    StreamResult lastStopResult() const { return lastStopResult_.load(); }
    uint32_t seekBufferSize() const { return seekBufferSize_; }
    bool loop() const { return loop_.load(); }
    void setLoop(bool on) { loop_.store(on); }
    int deviceId() const { return deviceId_.load(); }
    void setDeviceId(int id) { deviceId_.store(id); }
    // The document's bytes, for saving; null and 0 when Closed.
    const uint8_t* image() const { return reader_ ? reader_->image() : nullptr; }
    uint32_t imageSize() const { return reader_ ? reader_->imageSize() : 0; }

private:
    using Lock = std::unique_lock<std::mutex>;

    PlayerResult adoptReader(SmfResult result, std::unique_ptr<SmfReader>& reader);
    PlayerResult prerollLocked(uint32_t startTick, uint32_t endTick, Lock* lock);
    PlayerResult prepareSnapshot();
    PlayerResult growSeekBuffer(uint32_t size);
    void releaseSeekBuffer();
    PlayerResult playLocked();
    void pauseLocked();
    PlayerResult stopStream(bool seeking, uint32_t tick, uint32_t& message);
    void drainStream(Lock& lock);
    void finishStreamLocked();
    void bufferDone(StreamBuffer& buffer);
    uint32_t endOfStream();
    void pushFree(StreamBuffer& buffer);
    StreamBuffer* popFree();
    void waitQueuedEmpty(Lock* lock);
    void post(uint32_t message);

    MidiStreamSystem& streams_;
    mutable std::mutex opLock_;  // held by every operation and by the completion handler
    // Guards stream_ for sendShortMessage. Lock order: after opLock_ and after
    // the note detector's lock (live notes are sent with it held); only the
    // stream's own lock is taken inside it.
    std::mutex streamLock_;

    // The player's own state.
    uint32_t bufferCount_;
    uint32_t bufferSize_;
    std::string fileName_;
    std::atomic<int> deviceId_{0};
    PlayerNotify* notifyWindow_ = nullptr;
    std::atomic<PlayerState> state_{PlayerState::Closed};
    std::atomic<uint32_t> lengthTicks_{0};
    uint32_t trackCount_ = 0;
    std::atomic<StreamResult> lastStopResult_{StreamResult::Ok};
    std::unique_ptr<SmfReader> reader_;
    std::unique_ptr<MidiStream> stream_;
    uint32_t division_ = 0;
    std::unique_ptr<uint8_t[]> bufferBlock_;
    std::unique_ptr<StreamBuffer[]> bufferHeaders_;
    StreamBuffer* freeList_ = nullptr;
    StreamBuffer seekHeader_;
    std::unique_ptr<uint8_t[]> seekData_;
    StreamBuffer* seekBuffer_ = nullptr;
    uint32_t seekBufferSize_ = 0;
    std::atomic<int32_t> queued_{0};
    uint32_t startTick_ = 0;
    uint64_t endLimit_ = 0;  // end tick + 1: the first tick not played
    bool allQueued_ = false;
    bool stopping_ = false;
    std::atomic_flag busy_;
    std::atomic<bool> loop_{false};
    bool seekPending_ = false;
    uint32_t seekTarget_ = 0;
    bool pauseAfterSeek_ = false;
    bool streamFailed_ = false;  // the stream is stopping because a buffer could not go out again

    std::atomic<bool> hasStream_{false};
};

}  // namespace reviv
