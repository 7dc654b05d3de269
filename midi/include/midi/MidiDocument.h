#pragma once
// The in-memory MIDI document as the recorder and the file writer see it: the
// few operations of the player that holds it. The player implements this;
// tests use an in-process document.
//
// Thread: called from the thread that starts or finishes a recording (the main
// window, or the conversion worker at the end of a conversion) and from the
// main window when saving; never from inside the note detector.
#include <cstdint>


namespace reviv {

// What the document allows: nothing loaded, loaded and idle, or in use by
// playback (neither loaded anew nor extended then).
enum class DocumentState { Closed, Loaded, InUse };

class MidiDocument {
public:
    virtual ~MidiDocument() = default;

    virtual DocumentState state() const = 0;
    virtual bool loop() const = 0;
    virtual void setLoop(bool on) = 0;
    // Absolute tick of the last event of the document.
    virtual uint32_t lengthTicks() const = 0;

    // Loads a document from bytes; allowed only when Closed. True when loaded.
    virtual bool loadMemory(const uint8_t* bytes, uint32_t size) = 0;
    // Appends a track holding the bytes (its chunk header is added); allowed
    // only when Loaded. True when added; otherwise the document is unchanged.
    virtual bool addTrack(const uint8_t* bytes, uint32_t size) = 0;

    // Tempo-map conversions of the loaded document. ticksToMs limits the
    // ticks to lengthTicks first; msToTicksUnlimited extrapolates past the end.
    virtual uint32_t ticksToMs(uint32_t ticks) const = 0;
    virtual uint32_t msToTicksUnlimited(uint32_t ms) const = 0;

    // The whole file image, starting with "MThd"; null when there is none.
    virtual const uint8_t* image() const = 0;
    virtual uint32_t imageSize() const = 0;
};

}  // namespace reviv
