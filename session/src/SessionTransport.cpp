// The session's transport commands: the document's buttons, the position
// slider and the time display's periodic step.
#include <utility>

#include "SessionParts.h"
#include "session/Session.h"

namespace reviv {

namespace {

// What a held Forward or Rewind moves at each periodic step.
constexpr int HeldStepMs = 500;

}  // namespace

void Session::play() {
    parts_->transport.play();
    parts_->changed();
}

void Session::pause() {
    parts_->transport.pause();
    parts_->changed();
}

bool Session::stop() {
    const bool ok = parts_->transport.stop();
    parts_->changed();
    return ok;
}

void Session::toggleLoop() {
    Parts& p = *parts_;
    p.transport.setLoop(!p.transport.loop());
    p.player.setLoop(p.transport.loop() && !recording());
    p.changed();
}

bool Session::newDocument() {
    Parts& p = *parts_;
    const bool closed = p.transport.stopAndClose();
    if (closed) {
        p.transport.clear();
        p.recorder.clearRecordModified();
        ++p.untitledCount;
        p.documentTitle = "Untitled" + std::to_string(p.untitledCount);
        p.documentFolder.clear();
    }
    p.changed();
    return closed;
}

void Session::beginOpen() { parts_->playAfterOpen = parts_->player.state() == PlayerState::Playing; }

bool Session::openDocument(const std::string& path) {
    Parts& p = *parts_;
    const bool playAfter = std::exchange(p.playAfterOpen, false);
    if (!p.transport.stopAndClose()) {
        p.changed();
        return false;
    }
    p.transport.clear();
    p.recorder.clearRecordModified();
    p.documentTitle = std::filesystem::path(path).stem().string();
    p.documentFolder = folderOf(path);
    if (!p.transport.load(path)) {
        p.documentTitle.clear();
        p.documentFolder.clear();
        p.changed();
        return false;
    }
    if (playAfter) p.transport.play();
    p.changed();
    return true;
}

void Session::seek(int slider) {
    const int before = parts_->transport.slider();
    parts_->transport.seek(slider);
    // Without a document nothing moves: the slider rests where the state has it.
    if (parts_->transport.slider() != before && parts_->player.state() != PlayerState::Closed) parts_->changed();
}

void Session::stepPosition(int deltaMs) {
    const uint32_t before = parts_->transport.positionMs();
    const int slider = parts_->transport.slider();
    parts_->transport.step(deltaMs);
    if (parts_->transport.positionMs() != before || parts_->transport.slider() != slider) parts_->changed();
}

void Session::followPosition(HeldButtons held) {
    Parts& p = *parts_;
    // A held button moves on by half a second a step.
    if (held.forward) stepPosition(HeldStepMs);
    if (held.rewind) stepPosition(-HeldStepMs);
    // A conversion's position waits for the file's length: the record clock
    // alone would first take the slider to the end.
    if (converting() && !p.conversionLengthKnown) return;
    if (recording() || converting()) {
        // Room for the next events is kept here, off the detector's path.
        p.recorder.keepEventRoom();
        if (const int32_t length = p.conversionLengthMs.exchange(-1); length >= 0)
            p.transport.setLength(static_cast<uint32_t>(length));
        p.transport.followRecordClock(static_cast<uint32_t>(p.recordClockMs()));
        p.changed();
    } else if (p.transport.followPlayer()) {
        p.changed();
    }
}

}  // namespace reviv
