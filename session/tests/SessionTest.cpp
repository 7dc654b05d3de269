// The session itself: what it takes from the profile, what it writes back,
// and the operations the window calls, on in-process devices.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "RecorderRig.h"
#include "WiredRig.h"
#include "midi/PitchBendWords.h"

namespace reviv {
namespace {

using test::WiredRig;

TEST(Session, StartTakesTheProfilesSettingsAndWindowKeys) {
    SettingsModel settings;
    settings.transpose = 3;
    settings.midiChannel = 4;
    settings.volume = 77;
    settings.midiInstrument = 40;
    settings.notMuted[5] = 0;
    WiredRig rig(settings);

    // Opening the port sent the program change for the channel and
    // instrument; the note words carry transpose, channel and volume.
    rig.session.keyboardNoteOn(47);
    const std::vector<uint32_t> words = rig.words();
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words.front(), 0xC4u | (40u << 8));
    EXPECT_EQ(words.back(), test::noteOnWord(47 + 22 + 3, 4, 77));
    rig.session.keyboardNoteOff(47);
    EXPECT_FALSE(rig.session.notMuted(5));
    EXPECT_TRUE(rig.session.notMuted(6));
    EXPECT_EQ(rig.session.state().midiOut, (DeviceList{{"MIDI Mapper", WiredRig::PortName}, 1}));
    EXPECT_TRUE(rig.output.midiOutIsOpen());
    EXPECT_FALSE(rig.session.state().waveInButtonOn);
    EXPECT_EQ(rig.session.settings(), [&] {
        SettingsModel expected = settings;
        expected.harmonicScale = rig.session.settings().harmonicScale;
        return expected;
    }());
}

TEST(Session, SavedProfileStartsTheNextSessionTheSameWay) {
    SettingsModel settings;
    settings.tunePosition = 230;
    settings.gatePosition = 640;
    settings.minimalDurationMs = 120;
    WiredRig rig(settings);
    rig.output.onSpeakerBoxToggled(true);
    ASSERT_TRUE(rig.detector.setSensitivityPosition(300));
    ASSERT_TRUE(rig.session.saveProfile());

    const IniDocument saved = Profile(rig.profilePath()).read();
    SettingsModel reread;
    loadSettings(saved, reread);
    EXPECT_EQ(reread.tunePosition, 230);
    EXPECT_EQ(reread.gatePosition, 640);
    EXPECT_EQ(reread.minimalDurationMs, 120);
    EXPECT_EQ(reread.sensitivityPosition, 300);  // moved in the engine, collected on save
    WindowSettings window;
    loadWindowSettings(saved, window, true);
    EXPECT_EQ(window.midiOutDevice, WiredRig::PortName);
    EXPECT_EQ(window.speakerMustPlay, 1);
    EXPECT_EQ(window.startWaveIn, 0);
}

// A save that fails says so with the system's reason: a settings file in a
// folder that is not there, a profile that has become a folder.
TEST(Session, AFailedSaveTellsTheSystemsReason) {
    WiredRig rig{SettingsModel{}};
    Profile nowhere(rig.profilePath().parent_path() / "gone" / "voice.stx");
    const WriteResult settings = rig.session.saveSettingsFile(nowhere);
    EXPECT_FALSE(settings.ok);
    EXPECT_EQ(settings.reason, std::strerror(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(nowhere.path()));

    std::filesystem::remove(rig.profilePath());
    std::filesystem::create_directory(rig.profilePath());
    const WriteResult closed = rig.session.close();
    EXPECT_FALSE(closed.ok);
    EXPECT_EQ(closed.reason, std::strerror(EISDIR));
}

// The low-latency option reaches the detector and capture, is saved under
// its own key once used (and only then), and the next session starts with it.
TEST(Session, LowLatencyIsWiredAndSavedOnlyOnceUsed) {
    {
        WiredRig rig{SettingsModel{}};
        ASSERT_TRUE(rig.session.saveProfile());
        EXPECT_EQ(Profile(rig.profilePath()).read().readInt(DefaultSection, LowLatencyKey, -1), -1);
    }
    WiredRig rig{SettingsModel{}};
    rig.session.setLowLatency(true);
    EXPECT_EQ(rig.session.settings().lowLatency, 1);
    EXPECT_EQ(rig.detector.settingsSnapshot().lowLatency, 1);
    EXPECT_TRUE(SessionInternals::capture(rig.session).lowLatency());
    ASSERT_TRUE(rig.session.saveProfile());
    EXPECT_EQ(Profile(rig.profilePath()).read().readInt(DefaultSection, LowLatencyKey, -1), 1);

    SettingsModel saved;
    loadSettings(Profile(rig.profilePath()).read(), saved);
    WiredRig next(saved);
    EXPECT_EQ(next.detector.settingsSnapshot().lowLatency, 1);
    EXPECT_TRUE(SessionInternals::capture(next.session).lowLatency());

    rig.session.setLowLatency(false);
    EXPECT_EQ(rig.detector.settingsSnapshot().lowLatency, 0);
    EXPECT_FALSE(SessionInternals::capture(rig.session).lowLatency());
    ASSERT_TRUE(rig.session.saveProfile());
    EXPECT_EQ(Profile(rig.profilePath()).read().readInt(DefaultSection, LowLatencyKey, -1), 0);
}

// Pitch bend reaches the detector and the output: the bend range goes out
// when it is turned on, when the range changes and when the next session
// opens its port; a detuned tone is played and recorded bent; the keys are
// saved once used, and only then.
TEST(Session, PitchBendIsWiredPlayedRecordedAndSavedOnlyOnceUsed) {
    const auto range = [](int semitones) {
        const auto words = bendRangeWords(0, semitones);
        return std::vector<uint32_t>(words.begin(), words.end());
    };
    const auto bends = [](const std::vector<uint32_t>& words) {
        std::vector<uint32_t> values;
        for (const uint32_t w : words)
            if (isPitchBend(w)) values.push_back(bendValueOf(w));
        return values;
    };
    {
        WiredRig rig{SettingsModel{}};
        ASSERT_TRUE(rig.session.saveProfile());
        const IniDocument saved = Profile(rig.profilePath()).read();
        EXPECT_EQ(saved.readInt(DefaultSection, PitchBendKey, -1), -1);
        EXPECT_EQ(saved.readInt(DefaultSection, PitchBendRangeKey, -1), -1);
    }
    WiredRig rig{SettingsModel{}};
    rig.outs.clearEvents();
    rig.session.setPitchBend(true);
    rig.session.setPitchBendRange(5);
    rig.session.setPitchBendRange(25);  // out of range: ignored
    std::vector<uint32_t> expected = range(2);
    for (const uint32_t w : range(5)) expected.push_back(w);
    EXPECT_EQ(rig.words(), expected);
    EXPECT_EQ(rig.session.settings().pitchBendRange, 5);
    EXPECT_EQ(rig.detector.settingsSnapshot().output.pitchBend, 1);
    EXPECT_EQ(rig.detector.settingsSnapshot().output.bendRange, 5);

    // A4 30 cents sharp: with a range of 5 semitones that is 8192 + 491.5.
    rig.outs.clearEvents();
    ASSERT_TRUE(rig.startRecording());
    std::vector<float> signal;
    test::Tone tone = test::bankTone(47, test::samplesOf(0.1), test::samplesOf(0.8), test::ModelHarmonics);
    tone.frequency *= std::exp2(30.0 / 1200);
    test::addTone(signal, tone);
    signal.resize(signal.size() + test::samplesOf(0.3), 0.0f);
    rig.feed(signal);
    const std::vector<uint32_t> played = bends(rig.words());
    ASSERT_GE(played.size(), 1u);
    EXPECT_NEAR(static_cast<double>(played.back()), 8192 + 491.5, 8 * 8192.0 / 500);
    EXPECT_EQ(rig.finishRecording().outcome, RecordOutcome::TrackAdded);

    ASSERT_TRUE(rig.session.saveProfile());
    SettingsModel saved;
    loadSettings(Profile(rig.profilePath()).read(), saved);
    EXPECT_EQ(saved.pitchBend, 1);
    EXPECT_EQ(saved.pitchBendRange, 5);
    WiredRig next(saved);
    EXPECT_EQ(next.detector.settingsSnapshot().output.pitchBend, 1);
    // The port opens with the program change and the range (then the notes are silenced).
    std::vector<uint32_t> opened = {0xC0};
    for (const uint32_t w : range(5)) opened.push_back(w);
    const std::vector<uint32_t> words = next.words();
    ASSERT_GE(words.size(), opened.size());
    EXPECT_EQ(std::vector<uint32_t>(words.begin(), words.begin() + 7), opened);

    rig.session.setPitchBend(false);
    EXPECT_EQ(rig.detector.settingsSnapshot().output.pitchBend, 0);
    ASSERT_TRUE(rig.session.saveProfile());
    EXPECT_EQ(Profile(rig.profilePath()).read().readInt(DefaultSection, PitchBendKey, -1), 0);
}

// A settings file sets pitch bend as the menu does: with it on, its range
// goes out; with it off, a channel left bent is centred, so that the next
// note (which no longer centres it) does not start bent.
TEST(Session, ASettingsFileSetsPitchBendAsTheMenuDoes) {
    SettingsModel settings;
    settings.pitchBend = 1;
    WiredRig rig(settings);
    std::vector<float> signal;
    test::Tone tone = test::bankTone(47, test::samplesOf(0.1), test::samplesOf(0.6), test::ModelHarmonics);
    tone.frequency *= std::exp2(40.0 / 1200);
    test::addTone(signal, tone);
    rig.feed(signal);  // the tone still sounds: the channel is bent
    const auto bentWords = [&] {
        std::vector<uint32_t> words;
        for (const uint32_t w : rig.words())
            if ((w & 0xF0) == 0xE0 || (w & 0xF0) == 0xB0) words.push_back(w);
        return words;
    };
    ASSERT_TRUE(isPitchBend(bentWords().back()));
    ASSERT_NE(bendValueOf(bentWords().back()), BendCentre);

    SettingsModel wide = settings;
    wide.pitchBendRange = 7;
    Profile file(rig.profilePath().parent_path() / "wide.stx");
    ASSERT_TRUE(saveSettings(file, wide));
    rig.outs.clearEvents();
    rig.session.openSettingsFile(file);
    const auto range = bendRangeWords(0, 7);
    EXPECT_EQ(bentWords(), std::vector<uint32_t>(range.begin(), range.end()));

    rig.feed(signal);
    Profile plain(rig.profilePath().parent_path() / "plain.stx");
    ASSERT_TRUE(saveSettings(plain, SettingsModel{}));
    rig.outs.clearEvents();
    rig.session.openSettingsFile(plain);
    EXPECT_EQ(bentWords(), (std::vector<uint32_t>{pitchBendWord(0, BendCentre)}));
    EXPECT_EQ(rig.session.settings().pitchBend, 0);
}

TEST(Session, KeyboardNotesSoundAndAreRecorded) {
    WiredRig rig(SettingsModel{});
    rig.outs.clearEvents();
    ASSERT_TRUE(rig.startRecording());
    rig.session.keyboardNoteOn(47);
    EXPECT_TRUE(rig.session.keyboardOn(47));
    rig.session.keyboardNoteOff(47);
    EXPECT_FALSE(rig.session.keyboardOn(47));
    EXPECT_EQ(rig.words(), (std::vector<uint32_t>{test::noteOnWord(69, 0, 100), test::noteOffWord(69, 0)}));
    const RecordingResult r = rig.finishRecording();
    EXPECT_EQ(r.outcome, RecordOutcome::TrackAdded);
    EXPECT_TRUE(rig.recorder.recordModified());
}

TEST(Session, AnArmedRecordingStartsAtTheFirstNoteOrEndsEmptyWhenDisarmed) {
    WiredRig rig(SettingsModel{});
    ASSERT_TRUE(rig.session.armRecording());
    EXPECT_TRUE(rig.session.recordingArmed());
    EXPECT_FALSE(rig.session.recording());
    EXPECT_EQ(rig.session.finishRecording().outcome, RecordOutcome::NothingRecorded);
    EXPECT_FALSE(rig.session.recordingArmed());

    ASSERT_TRUE(rig.session.armRecording());
    std::vector<float> signal;
    test::addTone(signal, test::bankTone(47, test::samplesOf(0.1), test::samplesOf(0.6), test::ModelHarmonics));
    signal.resize(signal.size() + test::samplesOf(0.3), 0.0f);
    rig.feed(signal);
    EXPECT_TRUE(rig.session.recording());
    EXPECT_FALSE(rig.session.recordingArmed());
    // The detector's thread only queued its report; the session's thread
    // takes it and the position display follows the take's clock.
    EXPECT_FALSE(rig.session.state().positionIsRecordClock);
    rig.session.takeReports();
    EXPECT_TRUE(rig.session.state().positionIsRecordClock);
    EXPECT_EQ(rig.session.finishRecording().outcome, RecordOutcome::TrackAdded);
}

// Transpose, channel, volume and instrument live once, in the detector: what
// the window's handlers or a settings file set is what sounds, what is
// recorded and what the profile keeps.
TEST(Session, OutputControlsAreWhatSoundsIsRecordedAndIsSaved) {
    SettingsModel settings;
    settings.floatingVolume = 0;
    WiredRig rig(settings);
    rig.output.onChannelChanged(3);
    rig.output.onInstrumentChanged(40);
    rig.output.onVolumeChanged(90);
    rig.output.onTransposeChanged(2);
    EXPECT_EQ(rig.output.controls(), (OutputControls{2, 3, 90, 40}));

    const auto recordKey47 = [&] {
        rig.outs.clearEvents();
        ASSERT_TRUE(rig.startRecording());
        rig.session.keyboardNoteOn(47);
        rig.session.keyboardNoteOff(47);
        ASSERT_EQ(rig.finishRecording().outcome, RecordOutcome::TrackAdded);
    };
    recordKey47();
    EXPECT_EQ(rig.words(), (std::vector<uint32_t>{test::noteOnWord(71, 3, 90), test::noteOffWord(71, 3)}));
    test::ParsedFile f = test::parseSmf(rig.player.image(), rig.player.imageSize());
    ASSERT_EQ(f.tracks.size(), 2u);
    EXPECT_EQ(f.tracks[1][0].status, 0xC3);
    EXPECT_EQ(f.tracks[1][0].data1, 40);
    EXPECT_EQ(f.tracks[1][1].status, 0x93);
    EXPECT_EQ(f.tracks[1][1].data1, 71);
    EXPECT_EQ(f.tracks[1][1].data2, 90);

    ASSERT_TRUE(rig.session.saveProfile());
    SettingsModel saved;
    loadSettings(Profile(rig.profilePath()).read(), saved);
    EXPECT_EQ(saved.transpose, 2);
    EXPECT_EQ(saved.midiChannel, 3);
    EXPECT_EQ(saved.volume, 90);
    EXPECT_EQ(saved.midiInstrument, 40);

    // A settings file replaces them for the output, the recorder and the
    // keyboard notes' level alike.
    SettingsModel other = settings;
    other.transpose = -1;
    other.midiChannel = 5;
    other.volume = 60;
    other.midiInstrument = 7;
    Profile file(rig.profilePath().parent_path() / "other.stx");
    ASSERT_TRUE(saveSettings(file, other));
    rig.session.openSettingsFile(file);
    EXPECT_EQ(rig.output.controls(), (OutputControls{-1, 5, 60, 7}));
    EXPECT_FLOAT_EQ(rig.recorder.keyboardLevel(), MidiRecorder::keyboardLevelFor(60, rig.session.spectrumHeight()));
    recordKey47();
    EXPECT_EQ(rig.words(), (std::vector<uint32_t>{test::noteOnWord(68, 5, 60), test::noteOffWord(68, 5)}));
    f = test::parseSmf(rig.player.image(), rig.player.imageSize());
    ASSERT_EQ(f.tracks.size(), 3u);
    EXPECT_EQ(f.tracks[2][0].status, 0xC5);
    EXPECT_EQ(f.tracks[2][0].data1, 7);
    EXPECT_EQ(f.tracks[2][1].data2, 60);
}

// Each device is remembered by its identity beside its name: among alike
// outputs and alike inputs, listed in another order at the next start, the
// next session opens the same ones.
TEST(Session, ANewSessionOpensTheSameDevicesAmongAlikeOnes) {
    const std::filesystem::path profilePath =
        std::filesystem::path(::testing::TempDir()) / "reviv-alike-devices.cfg";
    std::filesystem::remove(profilePath);
    Profile profile(profilePath);
    EXPECT_TRUE(profile.writeInt("Default", "Start Wave In", 1));
    struct Devices {
        explicit Devices(std::vector<MidiOutDeviceInfo> ports) : outs(std::move(ports)) {}
        FakeMidiOutSystem outs;
        TimedMidiStreamSystem streams{outs};
        FakeSpeaker speaker;
        FakeWaveInSystem waveIn;
        test::RigHost host;
    };
    const auto midiIdOf = [](const FakeMidiOutSystem& outs) {
        const auto events = outs.events();
        return events.empty() ? -2 : events.back().deviceId;
    };
    {
        Devices d({{0, "Synth", "alsa:Synth:Synth 20:0"}, {1, "Synth", "alsa:Synth:Synth 24:0"}});
        d.waveIn.setDevices({{0, "Monitor of Null Output", "a.monitor"}, {1, "Monitor of Null Output", "b.monitor"}});
        Session session({d.waveIn, d.outs, d.streams, d.speaker}, profile, d.host);
        session.start(100);
        session.startDevices();
        EXPECT_EQ(session.state().midiOut.names,
                  (std::vector<std::string>{"MIDI Mapper", "Synth (alsa:Synth:Synth 20:0)", "Synth (alsa:Synth:Synth 24:0)"}));
        session.selectMidiOut(2);
        session.selectWaveIn(2);
        EXPECT_EQ(midiIdOf(d.outs), 1);
        EXPECT_EQ(d.waveIn.openCalls().back().deviceId, 1);
        ASSERT_TRUE(session.close());
        session.shutDown();
    }
    {
        Devices d({{0, "Synth", "alsa:Synth:Synth 24:0"}, {1, "Synth", "alsa:Synth:Synth 20:0"}});
        d.waveIn.setDevices({{0, "Monitor of Null Output", "b.monitor"}, {1, "Monitor of Null Output", "a.monitor"}});
        Session session({d.waveIn, d.outs, d.streams, d.speaker}, profile, d.host);
        session.start(100);
        session.startDevices();
        EXPECT_EQ(session.state().midiOut.selected, 1);
        EXPECT_EQ(session.state().waveIn.selected, 1);
        EXPECT_EQ(midiIdOf(d.outs), 0);
        ASSERT_FALSE(d.waveIn.openCalls().empty());
        EXPECT_EQ(d.waveIn.openCalls().back().deviceId, 0);
        EXPECT_TRUE(d.host.errors().empty());
        session.shutDown();
    }
    std::filesystem::remove(profilePath);
}

// The window shows the device lists and the capture status from the
// session's state alone; the session tells it when they change.
TEST(Session, TheWindowReadsTheDeviceListsAndTheCaptureStatusFromTheSession) {
    WiredRig rig(SettingsModel{});
    EXPECT_GE(rig.host.stateChanges, 1);
    EXPECT_EQ(rig.session.state().midiOut, (DeviceList{{"MIDI Mapper", WiredRig::PortName}, 1}));
    EXPECT_EQ(rig.session.state().waveIn, (DeviceList{{"Wave Mapper"}, 0}));

    const int changes = rig.host.stateChanges;
    rig.session.selectMidiOut(0);
    EXPECT_EQ(rig.session.state().midiOut.selected, 0);
    EXPECT_GT(rig.host.stateChanges, changes);

    struct Step {
        const char* name;
        bool openFails;
        const char* status;  // null: the spectrum grid
    };
    const Step steps[] = {
        {"button on", false, nullptr},
        {"button off", false, "waveIn: Stopped"},
        {"button on, the device cannot be opened", true, "waveIn: Error"},
        {"button off again", false, "waveIn: Stopped"},
    };
    EXPECT_STREQ(rig.session.state().captureStatus, "waveIn: Stopped");
    for (const Step& s : steps) {
        if (s.openFails) rig.waveIn.scriptOpenResults({WaveInResult::DeviceBusy, WaveInResult::DeviceBusy});
        rig.session.toggleCapture();
        if (s.status == nullptr) {
            EXPECT_EQ(rig.session.state().captureStatus, nullptr) << s.name;
        } else {
            EXPECT_STREQ(rig.session.state().captureStatus, s.status) << s.name;
        }
    }
    EXPECT_EQ(rig.host.errors().size(), 1u);
}

}  // namespace
}  // namespace reviv
