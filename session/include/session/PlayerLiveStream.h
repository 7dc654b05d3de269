#pragma once
// The player as the note output sees it: while it plays or is paused with an
// open stream it holds the MIDI device, and live notes go out on its stream.
// Every member may be called from any thread (the player's fields it reads
// are atomic, and its short-message path takes only the stream's own lock).
#include "midi/LivePlayer.h"
#include "playback/MidiStreamPlayer.h"

namespace reviv {

class PlayerLiveStream final : public LivePlayer {
public:
    // The player must outlive the adapter.
    explicit PlayerLiveStream(MidiStreamPlayer& player) : player_(player) {}

    bool playingOrPaused() const override;
    bool hasOpenStream() const override;
    bool busy() const override;
    void sendOnStream(uint32_t word) override;

private:
    MidiStreamPlayer& player_;
};

}  // namespace reviv
