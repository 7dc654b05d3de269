#pragma once
// The device and window keys of the profile (never in a settings file): read
// at start-up, written on close before the settings keys.
#include <cstdint>
#include <string>

namespace reviv {

struct WindowSettings {
    std::string waveInDevice;   // "WaveIn Device": visible text of the selected input entry
    std::string waveInDeviceId; // "WaveIn Device Id": the selected input's identity on the sound server
    std::string midiOutDevice;  // "MidiOut Device": visible text of the selected output entry
    std::string midiOutDeviceId; // "MidiOut Device Id": the selected output port's full name on its back end
    int32_t midiMustPlay = 1;   // "MidiMustPlay": notes go to the MIDI output
    int32_t speakerMustPlay = 0;// "SpeakerMustPlay": notes go to the PC speaker
    int32_t startWaveIn = 1;    // "Start Wave In": capture starts with the program
    int32_t loop = 0;           // "Loop": the Loop button is on
    int32_t alignOnsets = 0;    // "Align Onsets": recordings place notes where their sound began

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

}  // namespace reviv
