#pragma once
// A note as played: times in seconds from the start of the take.
namespace reviv::music {

struct PlayedNote {
    double onset = 0;
    double end = 0;
    int key = 60;        // MIDI key
    int velocity = 100;
    double cents = 0;    // where the pitch reading leans from the key, -50..50; 0 unknown
};

}  // namespace reviv::music
