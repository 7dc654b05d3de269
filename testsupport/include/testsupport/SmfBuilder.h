#pragma once
// Standard MIDI File bytes built in code: events, tracks, whole files and
// RIFF "RMID" forms, and the packed short messages of notes.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace reviv::test {

using Bytes = std::vector<uint8_t>;

// A variable-length quantity, most significant group first.
Bytes varLen(uint32_t value);
Bytes concat(std::initializer_list<Bytes> parts);

// One track event: the delta as a variable-length quantity, then the bytes.
Bytes event(uint32_t delta, std::initializer_list<uint8_t> bytes);
Bytes endOfTrack(uint32_t delta = 0);
Bytes tempoEvent(uint32_t delta, uint32_t usPerQuarter);

// A track event by event, ended with its end-of-track event.
class TrackBuilder {
public:
    TrackBuilder& event(uint32_t delta, std::initializer_list<uint8_t> bytes);
    TrackBuilder& tempo(uint32_t delta, uint32_t usPerQuarter);
    // Ends the track and gives its bytes.
    Bytes end(uint32_t delta = 0);

private:
    Bytes bytes_;
};

// "MThd" with its length field; a header longer than 6 bytes is padded with zeros.
Bytes headerChunk(uint16_t format, uint16_t trackCount, uint16_t division, uint32_t headerLength = 6);
// A chunk of the file: the name, the big-endian length and the data.
Bytes smfChunk(const std::string& name, const Bytes& data);
// A whole file; each element of `tracks` is the event bytes of one track.
Bytes smfFile(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks);

// A RIFF "RMID" form: the chunks in order (a MIDI file goes in "data"), with
// their sizes as given; odd chunks other than the last get their pad byte.
struct RiffChunk {
    std::string name;
    Bytes data;
};
Bytes rmidFile(const std::vector<RiffChunk>& chunks);

// Packed short messages as a device receives them: status, key, velocity.
uint32_t noteOnWord(int key, int channel = 0, int velocity = 100);
uint32_t noteOffWord(int key, int channel = 0);

}  // namespace reviv::test
