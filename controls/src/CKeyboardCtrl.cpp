/*
 * Draws a piano keyboard aligned with the note columns. A key is lit when its note is detected or
 * is held from this keyboard. render draws the key outlines and then fills every key. shownOn_
 * records the state each key was last drawn in, so updateKeys repaints only keys whose state
 * changed. Left press and drag play one key at a time through keyboardNoteOn and keyboardNoteOff,
 * with heldKey_ naming the sounding key or -1. A right click toggles the note in filter_ and
 * copies the result to its octaves.
 */
#include "controls/CKeyboardCtrl.h"

#include "controls/NoteColumns.h"
#include "controls/PixelCanvas.h"

namespace reviv {

using keyboard::KeyKind;

CKeyboardCtrl::CKeyboardCtrl(AnalysisAccess& access, CFilterCtrl& filter, QWidget* parent)
    : ImageControl(parent), access_(access), filter_(filter) {}

// Built from the client size for hit testing. It matches the canvas geometry render uses, because
// the image is kept at client size.
keyboard::Geometry CKeyboardCtrl::geometry() const {
    const QSize size = clientSize();
    return keyboard::computeGeometry(size.width(), size.height());
}

void CKeyboardCtrl::render(QImage& canvas) {
    const keyboard::Geometry g = keyboard::computeGeometry(canvas.width(), canvas.height());
    const QRgb black = keyboard::BlackKeyColour;
    canvas.fill(keyboard::WhiteKeyColour);
    canvas::line(canvas, {0, g.bottomLineY}, {g.width, g.bottomLineY}, black);
    // Skips separators that fall outside the image, which happens at the first and last keys.
    auto separator = [&](int s) {
        if (s >= 0 && s < g.width) canvas::line(canvas, {s, 0}, {s, g.bottomLineY}, black);
    };
    for (int i = 0; i < NoteCount; ++i) {
        const int x = columns::centreX(i);
        switch (keyboard::keyKind(i)) {
            case keyboard::WhiteRight:
                separator(x - 2);
                separator(x + 4);
                break;
            case keyboard::Black:
                // The black key's outline: down, across, up.
                canvas::line(canvas, {x - 2, 0}, {x - 2, g.blackBottom}, black);
                canvas::line(canvas, {x - 2, g.blackBottom}, {x + 2, g.blackBottom}, black);
                // The closing line runs up to -1 so that row 0 is included.
                canvas::line(canvas, {x + 2, g.blackBottom}, {x + 2, -1}, black);
                break;
            case keyboard::WhiteBoth:
                separator(x - 4);
                separator(x + 4);
                break;
            case keyboard::WhiteLeft:
                separator(x - 4);
                separator(x + 2);
                break;
        }
    }
    fillAllKeys(canvas);
}

void CKeyboardCtrl::fillKey(QImage& canvas, KeyKind kind, int x, QRgb colour) {
    const keyboard::KeyRects r = keyboard::keyRects(keyboard::computeGeometry(canvas.width(), canvas.height()), kind, x);
    canvas::fillRect(canvas, r.upper.x(), r.upper.y(), r.upper.width(), r.upper.height(), colour);
    // Black keys have only an upper rectangle, and keyRects gives them a null lower one.
    if (!r.lower.isNull())
        canvas::fillRect(canvas, r.lower.x(), r.lower.y(), r.lower.width(), r.lower.height(), colour);
}

// Refreshes the notes_ snapshot and rewrites all of shownOn_, so later updateKeys calls compare
// against what is now on screen.
void CKeyboardCtrl::fillAllKeys(QImage& canvas) {
    access_.snapshot(notes_);
    for (int i = 0; i < NoteCount; ++i) {
        const NoteView& n = notes_[static_cast<size_t>(i)];
        const bool on = n.detectedOn || n.keyboardOn;
        const KeyKind kind = keyboard::keyKind(i);
        fillKey(canvas, kind, columns::centreX(i), keyboard::keyColour(kind, on));
        shownOn_[static_cast<size_t>(i)] = on ? 1 : 0;
    }
}

void CKeyboardCtrl::drawKey(KeyKind kind, int x, QRgb colour) {
    fillKey(canvas(), kind, x, colour);
    update();
}

void CKeyboardCtrl::redraw() {
    fillAllKeys(canvas());
    update();
}

// Repaints only keys whose lit state differs from shownOn_. For example, if key 5 was drawn lit
// and neither flag is now set, it gets the unlit colour and shownOn_[5] becomes 0. The widget is
// updated only if at least one key changed.
void CKeyboardCtrl::updateKeys(const NoteSnapshot& notes) {
    QImage& image = canvas();
    bool changed = false;
    for (int i = 0; i < NoteCount; ++i) {
        const NoteView& n = notes[static_cast<size_t>(i)];
        const int32_t on = (n.detectedOn || n.keyboardOn) ? 1 : 0;
        if (on == shownOn_[static_cast<size_t>(i)]) continue;
        const KeyKind kind = keyboard::keyKind(i);
        fillKey(image, kind, columns::centreX(i), keyboard::keyColour(kind, on != 0));
        shownOn_[static_cast<size_t>(i)] = on;
        changed = true;
    }
    if (changed) update();
}

// Draws the key unlit even if the note is still detected. Setting shownOn_ to 0 lets the next
// updateKeys relight it.
void CKeyboardCtrl::releaseKey() {
    if (heldKey_ < 0) return;
    const int k = heldKey_;
    access_.keyboardNoteOff(k);
    const KeyKind kind = keyboard::keyKind(k);
    drawKey(kind, columns::centreX(k), keyboard::keyColour(kind, false));
    shownOn_[static_cast<size_t>(k)] = 0;
    heldKey_ = -1;
}

void CKeyboardCtrl::pressAt(QPoint point) {
    const int k = keyboard::keyAt(geometry(), point.x(), point.y());
    if (k < 0) {
        releaseKey();
        return;
    }
    // A key that is already keyboard-on, including the one held now, is left alone. This way a
    // drag within one key does not retrigger it.
    if (access_.keyboardOn(k)) return;
    // The previous key must be released before heldKey_ is overwritten, or its note-off would be
    // lost.
    releaseKey();
    heldKey_ = k;
    access_.keyboardNoteOn(k);
    const KeyKind kind = keyboard::keyKind(k);
    drawKey(kind, columns::centreX(k), keyboard::OnColour);
    shownOn_[static_cast<size_t>(k)] = 1;
}

void CKeyboardCtrl::leftButtonDown(QPoint point, Qt::MouseButtons) {
    capture();
    pressAt(point);
}

// Treated as a press, because Qt delivers the second press of a double click as this event.
void CKeyboardCtrl::leftButtonDoubleClick(QPoint point, Qt::MouseButtons) {
    capture();
    pressAt(point);
}

void CKeyboardCtrl::mouseMove(QPoint point, Qt::MouseButtons buttons) {
    if (hasCapture() && (buttons & Qt::LeftButton)) pressAt(point);
}

void CKeyboardCtrl::leftButtonUp(QPoint, Qt::MouseButtons) {
    releaseKey();
    release();
}

// Toggles the note first and then copies its new state outward. Every octave then ends in the
// toggled state; for example, with 15 on, 15, 3, 27 and so on all turn off.
void CKeyboardCtrl::toggleOctaves(QPoint point) {
    const int k = keyboard::keyAt(geometry(), point.x(), point.y());
    if (k < 0) return;
    filter_.toggleNote(k);
    filter_.copyToOctaves(k);
}

void CKeyboardCtrl::rightButtonDown(QPoint point, Qt::MouseButtons) { toggleOctaves(point); }

void CKeyboardCtrl::rightButtonDoubleClick(QPoint point, Qt::MouseButtons) { toggleOctaves(point); }

}  // namespace reviv
