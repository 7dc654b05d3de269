#pragma once
// The player's document as the recorder and the file writer see it: the
// recorder loads the template into the player and appends its tracks there,
// and the writer saves the player's image.
#include "midi/MidiDocument.h"
#include "playback/MidiStreamPlayer.h"

namespace reviv {

class PlayerDocument final : public MidiDocument {
public:
    // The player must outlive the document.
    explicit PlayerDocument(MidiStreamPlayer& player) : player_(player) {}

    DocumentState state() const override;
    bool loop() const override;
    void setLoop(bool on) override;
    uint32_t lengthTicks() const override;
    bool loadMemory(const uint8_t* bytes, uint32_t size) override;
    bool addTrack(const uint8_t* bytes, uint32_t size) override;
    uint32_t ticksToMs(uint32_t ticks) const override;
    uint32_t msToTicksUnlimited(uint32_t ms) const override;
    const uint8_t* image() const override;
    uint32_t imageSize() const override;

private:
    MidiStreamPlayer& player_;
};

}  // namespace reviv
