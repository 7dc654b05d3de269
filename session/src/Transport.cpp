/*
 * Drives the MIDI file player and keeps the time display's own position, length and slider, which
 * the player's reports, the record clock or the user's slider move. The slider runs from 0 to
 * SliderMaximum and maps linearly onto lengthMs_ through mulDiv, while the player is asked in
 * ticks, so each move converts milliseconds to ticks through the player. The note output's MIDI
 * device is closed around stops and prerolls and opened again afterwards, at the end of playback
 * and on failures. Each failure goes to report_, together with whether the device is at fault.
 */
#include "Transport.h"

#include <algorithm>
#include <utility>

#include "midi/NoteOutput.h"
#include "platform/MulDiv.h"
#include "playback/MidiStreamPlayer.h"
#include "playback/PlayerNotify.h"

namespace reviv {

namespace {

// Milliseconds at a slider position, and the slider position of a time.
uint32_t msAtSlider(int slider, uint32_t lengthMs) {
    // Example: a slider at half of SliderMaximum over 60000 ms gives 30000; a mulDiv without a
    // result gives 0, and a negative result is held at 0.
    const int32_t ms = mulDiv(slider, static_cast<int32_t>(lengthMs), SliderMaximum).value_or(0);
    return ms < 0 ? 0 : static_cast<uint32_t>(ms);
}
// Only called with a length: a time too far past it is the slider's end.
int sliderAt(uint32_t ms, uint32_t lengthMs) {
    // Callers check that lengthMs_ is not 0 first, since it is the divisor; example: 15000 ms of
    // 60000 gives a quarter of SliderMaximum.
    return mulDiv(SliderMaximum, static_cast<int32_t>(ms), static_cast<int32_t>(lengthMs))
        .value_or(SliderMaximum);
}

}  // namespace

Transport::Transport(MidiStreamPlayer& player, NoteOutput& output, DeviceChoice& midiOut,
                     Report report)
    : player_(player), output_(output), midiOut_(midiOut), report_(std::move(report)) {}

TransportPosition Transport::position(bool converting) const {
    TransportPosition t{converting, slider_, SliderMaximum, loop_};
    // The player's own position where it has one; else the transport's,
    // which follows the slider while the document stands still.
    uint32_t tick = 0;
    // The player is asked only while it is playing or paused and not busy; a failed query falls
    // back to positionMs_, and a closed player leaves the position as constructed.
    if ((player_.state() == PlayerState::Playing || player_.state() == PlayerState::Paused) && !player_.busy() &&
        player_.position(tick) == PlayerResult::Ok)
        t.positionMs = player_.ticksToMs(tick);
    else if (player_.state() != PlayerState::Closed)
        t.positionMs = positionMs_;
    return t;
}

bool Transport::stop() {
    // The note output's device is closed before the player stops and opened again afterwards,
    // whether or not the stop worked.
    if (output_.midiOutEnabled()) output_.closeMidiOut();
    const bool ok = player_.stop() == PlayerResult::Ok;
    if (!ok) report_("Attempt to stop playback failed", false);
    if (output_.midiOutEnabled()) output_.openMidiOut();
    return ok;
}

bool Transport::stopAndClose() {
    if (!stop()) return false;
    // Nothing is unloaded when the stop fails; whether the unload worked is judged by the player's
    // state.
    player_.unloadFile();
    if (player_.state() != PlayerState::Closed) {
        report_("Attempt to close file failed", false);
        return false;
    }
    return true;
}

bool Transport::preroll(uint32_t startTick, uint32_t endTick) {
    if (output_.midiOutEnabled()) output_.closeMidiOut();
    // On failure the player's device is reset to 0 and the note output stays closed here; play and
    // pause open it again after startSequence.
    if (player_.preroll(startTick, endTick) != PlayerResult::Ok) {
        player_.setDeviceId(0);
        report_("Preroll of MIDI file failed", true);
        return false;
    }
    return true;
}

void Transport::startSequence() {
    // A slider at its end starts over from 0; otherwise playback starts at the slider's time, and
    // the position no longer shows the record clock.
    if (slider_ == SliderMaximum) {
        slider_ = 0;
        positionMs_ = 0;
        recordClock_ = false;
    }
    positionMs_ = msAtSlider(slider_, lengthMs_);
    player_.setDeviceId(output_.deviceId());
    // Play starts only when the preroll from the slider's tick to the file's end worked.
    if (preroll(player_.msToTicks(positionMs_), player_.lengthTicks())) player_.play();
}

void Transport::play() {
    // Play toggles: while playing it stops, while paused it resumes, and from any other state it
    // needs a listed MIDI device.
    if (player_.state() == PlayerState::Playing) {
        stop();
    } else if (player_.state() == PlayerState::Paused) {
        player_.resume();
    } else if (midiOut_.unlisted()) {
        report_("No MIDI device found", true);
    } else {
        startSequence();
        output_.openMidiOut();
    }
}

void Transport::pause() {
    switch (player_.state()) {
        case PlayerState::Paused: player_.resume(); break;
        case PlayerState::Playing: player_.pause(); break;
        // From a loaded file, Pause starts the sequence and pauses it at once, so the file waits,
        // prerolled, at the slider's position.
        case PlayerState::Loaded:
            if (midiOut_.unlisted()) {
                report_("No MIDI device found", true);
                break;
            }
            startSequence();
            if (player_.state() == PlayerState::Playing) player_.pause();
            output_.openMidiOut();
            break;
        default: break;
    }
}

void Transport::clear() {
    positionMs_ = 0;
    lengthMs_ = 0;
    slider_ = 0;
    recordClock_ = false;
}

bool Transport::load(const std::string& path) {
    player_.setFileName(path);
    // On failure the file name is cleared again, and lengthMs_ is left as it was.
    if (player_.loadFile() != PlayerResult::Ok) {
        report_("Open of MIDI file failed: " + path, false);
        player_.setFileName({});
        return false;
    }
    lengthMs_ = player_.ticksToMs(player_.lengthTicks());
    return true;
}

void Transport::seek(int slider) {
    // Out-of-range values are clamped, and an unchanged slider asks nothing of the player; with
    // the player closed, only the slider moves.
    slider = std::clamp(slider, 0, SliderMaximum);
    if (slider == slider_) return;
    slider_ = slider;
    if (player_.state() == PlayerState::Closed) return;
    positionMs_ = msAtSlider(slider, lengthMs_);
    player_.requestSeek(player_.msToTicks(positionMs_));
}

void Transport::step(int deltaMs) {
    // Example: at 59800 ms of 60000, +500 gives 60300, past the end, so the slider goes to
    // SliderMaximum; at 300 ms, -500 goes to 0 rather than wrapping the unsigned time.
    if (lengthMs_ == 0) return;
    if (deltaMs > 0) {
        const uint32_t t = positionMs_ + static_cast<uint32_t>(deltaMs);
        seek(t < lengthMs_ ? sliderAt(t, lengthMs_) : SliderMaximum);
    } else {
        const auto back = static_cast<uint32_t>(-deltaMs);
        seek(positionMs_ <= back ? 0 : sliderAt(positionMs_ - back, lengthMs_));
    }
}

void Transport::moveSliderToPosition() {
    if (lengthMs_ == 0) return;
    // Guarded because sliderAt divides by the length.
    slider_ = sliderAt(positionMs_, lengthMs_);
}

bool Transport::moveToDevice(int deviceId) {
    // The playing file moves with the output: stopped, then started again
    // on the new device from where it was.
    const bool paused = player_.state() == PlayerState::Paused;
    uint32_t tick = 0;
    // The resume point is the player's own tick, else the slider's time converted to ticks.
    if (player_.position(tick) != PlayerResult::Ok) tick = player_.msToTicks(msAtSlider(slider_, lengthMs_));
    // A failed stop returns the output selection to the kept one and reopens live notes on that
    // device.
    if (player_.stop() != PlayerResult::Ok) {
        midiOut_.restoreSelection();
        output_.setDevice(midiOut_.selectedEntry().id);
        output_.openMidiOut();
        report_("Attempt to stop playback failed", false);
        return false;
    }
    player_.setDeviceId(deviceId);
    if (player_.preroll(tick, player_.lengthTicks()) != PlayerResult::Ok) {
        player_.setDeviceId(0);
        output_.openMidiOut();
        report_("Preroll of MIDI file failed", true);
        return false;
    }
    player_.play();
    // A paused file is played and then paused again, so it stays paused on the new device.
    if (paused) player_.pause();
    return true;
}

void Transport::playerMessage(uint32_t message) {
    // Playback stopped on its own (the device failed while playing or
    // moving): live notes get the device back.
    const auto failed = [this](const char* text) {
        // Only a loaded player has its device reset; both failures report the device as the cause.
        if (player_.state() == PlayerState::Loaded) player_.setDeviceId(0);
        recordClock_ = false;
        output_.openMidiOut();
        report_(text, true);
    };
    switch (message) {
        case PlayerEndMessage:
            // Position and slider go to the document's end, so the next Play starts over from 0 in
            // startSequence.
            positionMs_ = lengthMs_;
            recordClock_ = false;
            slider_ = SliderMaximum;
            output_.openMidiOut();
            return;
        case PlayerStreamFailedMessage: failed("Playback of MIDI file stopped: the MIDI device failed"); return;
        case PlayerMoveFailedMessage: failed("Preroll of MIDI file failed"); return;
        default: break;
    }
    // Any other message also ends the record clock and gives the device back to live notes.
    recordClock_ = false;
    // A move beyond the end leaves the player stopped: live notes get the device back.
    output_.openMidiOut();
}

bool Transport::followPlayer() {
    // Called at each periodic step; a repeated tick reports no change, so nothing is redrawn, and
    // lastPolledTick_ at -1 means no tick has been read.
    if (player_.state() != PlayerState::Playing || player_.busy()) return false;
    uint32_t tick = 0;
    if (player_.position(tick) == PlayerResult::Ok) {
        if (static_cast<int64_t>(tick) == lastPolledTick_) return false;
        lastPolledTick_ = tick;
        positionMs_ = player_.ticksToMs(tick);
        recordClock_ = false;
        moveSliderToPosition();
        return true;
    }
    // A failed query resets the position to 0 once; further failures report nothing until a tick
    // is read again.
    if (lastPolledTick_ == -1) return false;
    lastPolledTick_ = -1;
    positionMs_ = 0;
    recordClock_ = false;
    slider_ = 0;
    return true;
}

void Transport::followRecordClock(uint32_t clockMs) {
    positionMs_ = clockMs;
    recordClock_ = true;
    // A clock past the known length stretches the length with it and holds the slider at its end;
    // example: a clock of 61000 over a length of 60000 makes the length 61000.
    if (positionMs_ > lengthMs_) {
        lengthMs_ = positionMs_;
        slider_ = SliderMaximum;
    } else {
        moveSliderToPosition();
    }
}

void Transport::showRecordingResult(const RecordingResult& result) {
    // Negative times in the result become 0, and the slider is taken as given.
    lengthMs_ = static_cast<uint32_t>(std::max(result.lengthMs, 0));
    positionMs_ = static_cast<uint32_t>(std::max(result.positionMs, 0));
    slider_ = result.sliderPosition;
    recordClock_ = false;
}

void Transport::showDocumentEnd() {
    // With no file the length is 0, and the slider goes to its end either way.
    lengthMs_ = player_.state() == PlayerState::Closed ? 0 : player_.ticksToMs(player_.lengthTicks());
    positionMs_ = lengthMs_;
    recordClock_ = false;
    slider_ = SliderMaximum;
}

}  // namespace reviv
