#pragma once
// The settings model meets the note detector. The detector receives values
// only through its own set-up operations; these functions fix which of them
// run, and in which order, at start-up, when a settings file is opened and
// when a parameter file is opened. The window and the command-line converter
// both use them, so both start the engine identically.
#include "engine/AnalysisSettings.h"
#include "engine/NoteDetector.h"
#include "settings/NoteSwitch.h"
#include "settings/ParameterFiles.h"
#include "settings/Profile.h"
#include "settings/SettingsFileOutputs.h"
#include "settings/SettingsModel.h"

namespace reviv {

// The analysis part of the model in the detector's terms.
AnalysisSettings analysisSettingsOf(const SettingsModel& model);

// The effect of a settings load on the engine: stores every analysis value
// and the equalizer values, then runs resetAutoTune (with
// the detector's neighbourLeak of this moment) and computeGate. The
// coefficients and other derived values wait for the caller's set-up order.
void storeInEngine(NoteDetector& detector, const SettingsModel& model);

// Reads the settings of `profile` into `model` and stores them in the engine.
void loadSettingsIntoEngine(const Profile& profile, SettingsModel& model, NoteDetector& detector);

// Start-up, once the profile's settings are in the model: resets the filters,
// takes the amplitude scale, stores the settings and runs
// computeCoefficients, scaleInputs, computeGate, computeSharpness,
// setEqualizer for every note and computeHarmonicModel. The harmonic model
// values the engine raised to its minimum come back into the model. The note
// output takes the output controls and the note filter itself.
void startEngine(NoteDetector& detector, int spectrumHeight, SettingsModel& model);

// A settings file was opened and its values read into `model`: stores them
// (as the load does), silences every note with the words still in use and
// forgets the detected notes (the outputs take the new controls in that
// locked step), sends the program change, then runs computeCoefficients,
// scaleInputs, computeGate, setEqualizer for every note,
// computeHarmonicModel and computeSharpness. The window redraws its displays
// afterwards.
void applyOpenedSettings(NoteDetector& detector, SettingsModel& model, SettingsFileOutputs& outputs);

// Both steps of opening a settings file: load, then apply.
void openSettingsFile(const Profile& file, SettingsModel& model, NoteDetector& detector,
                      SettingsFileOutputs& outputs);

// Copies what the engine holds and may have changed since the model was
// filled (Auto Tune's tune position, the equalizer, the output controls) into
// the model, before it is saved; the note filter is the note output's. The minimal duration and the volume mode
// are the model's, applied to the recorder.
void collectEngineSettings(const NoteDetector& detector, SettingsModel& model);

// Parameter files opened: each note's equalizer value with its gains;
// the harmonic model values with the model coefficients (returns the stored
// values after the engine raised those below their minimum); the filter
// flags through the note switch (the note output's), note by note.
void applyEqualizer(NoteDetector& detector, const EqualizerValues& values);
HarmonicValues applyHarmonicModel(NoteDetector& detector, const HarmonicValues& values);
void applyFilterFlags(NoteSwitch& notes, const FilterFlags& flags);

// The current values for saving a parameter file.
EqualizerValues equalizerOf(const NoteDetector& detector);
HarmonicValues harmonicModelOf(const NoteDetector& detector);

}  // namespace reviv
