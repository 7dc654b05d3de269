#pragma once
// Where the sample data a file's header claims ends, for the containers that
// state it (WAV, RF64, AIFF, AIFC, AU, W64, CAF), and whether an Ogg file's
// pages are whole. The decoding library quietly stops at the end of a file
// that was cut short, and passes over damaged Ogg pages; these checks let a
// conversion fail instead, with the reason.
#include <cstdint>
#include <string>

namespace reviv {

class WaveFile;

// The byte offset just past the sample data the header claims; 0 when the
// format says nothing (unknown, streamed, or "to the end of the file").
uint64_t declaredAudioEnd(WaveFile& file);

// For a file that starts with an Ogg page: what is wrong with its pages (a
// checksum that does not match, bytes that are no page, missing pages, a page
// cut off), or empty when every page is whole. Empty for other files.
std::string oggPageDamage(WaveFile& file);

}  // namespace reviv
