/*
 * Draws one small lamp per note showing whether that note passes the filter, and edits that flag
 * through access_. A full render fills the window background and paints every lamp from one
 * snapshot. enableNote and muteNote are the only places that write the flag, and each repaints
 * just its own lamp. Toggling, octave copying, reset and clear are built on those two. Mouse
 * handling works like this: a left press toggles the note under the cursor and captures the mouse,
 * a drag toggles every note it crosses, a double click copies a note's state to its octaves, and a
 * right press asks for a popup.
 */
#include "controls/CFilterCtrl.h"

#include <QPalette>

#include "controls/NoteColumns.h"
#include "controls/PixelCanvas.h"

namespace reviv {

CFilterCtrl::CFilterCtrl(AnalysisAccess& access, QWidget* parent) : ImageControl(parent), access_(access) {}

void CFilterCtrl::render(QImage& canvas) {
    // The lamps lie on the window's own background.
    canvas.fill(palette().color(QPalette::Window).rgb());
    paintAll(canvas);
}

void CFilterCtrl::paintAll(QImage& canvas) {
    NoteSnapshot notes;
    access_.snapshot(notes);
    for (int i = 0; i < NoteCount; ++i) paintNote(canvas, i, notes[static_cast<size_t>(i)].notMuted != 0);
}

// Each lamp is a small block anchored at lampOrigin. White pixels sit to the left of and above the
// origin, the origin pixel takes the first colour, its right and lower neighbours take the second,
// and a black edge closes the right and bottom.
void CFilterCtrl::paintNote(QImage& canvas, int note, bool on) {
    const QPoint o = lampOrigin(note, canvas.height());
    const int x0 = o.x(), y0 = o.y();
    const QRgb first = on ? Orange : Gray;
    const QRgb second = on ? Magenta : Black;
    canvas::setPixel(canvas, x0 - 1, y0, White);
    canvas::setPixel(canvas, x0, y0 - 1, White);
    canvas::setPixel(canvas, x0, y0, first);
    canvas::setPixel(canvas, x0 + 1, y0, second);
    canvas::setPixel(canvas, x0 + 1, y0 + 1, second);
    canvas::setPixel(canvas, x0, y0 + 1, second);
    canvas::setPixel(canvas, x0 + 2, y0, Black);
    canvas::setPixel(canvas, x0 + 2, y0 + 1, Black);
    canvas::setPixel(canvas, x0 + 2, y0 + 2, Black);
    canvas::setPixel(canvas, x0 + 1, y0 + 2, Black);
    canvas::setPixel(canvas, x0, y0 + 2, Black);
}

void CFilterCtrl::drawNote(int note) {
    if (!columns::validNote(note)) return;
    paintNote(canvas(), note, access_.notMuted(note));
    update();
}

void CFilterCtrl::redrawAll() {
    paintAll(canvas());
    update();
}

// Returns early when the note is already on, so reset and copyToOctaves write and repaint only
// notes that actually change.
void CFilterCtrl::enableNote(int note) {
    if (!columns::validNote(note) || access_.notMuted(note)) return;
    access_.setNotMuted(note, true);
    drawNote(note);
}

void CFilterCtrl::muteNote(int note) {
    if (!columns::validNote(note) || !access_.notMuted(note)) return;
    access_.setNotMuted(note, false);
    drawNote(note);
}

// Goes through muteNote or enableNote rather than writing the flag directly, so the lamp is
// repainted by the same path.
void CFilterCtrl::toggleNote(int note) {
    if (!columns::validNote(note)) return;
    if (access_.notMuted(note))
        muteNote(note);
    else
        enableNote(note);
}

// Copies the note's current state to every note 12 apart, downward to 0 and upward below
// NoteCount. For example, note 15 sets 3, 27, 39 and so on, while the note itself is left as it
// is.
void CFilterCtrl::copyToOctaves(int note) {
    if (!columns::validNote(note)) return;
    const bool on = access_.notMuted(note);
    auto apply = [&](int k) { on ? enableNote(k) : muteNote(k); };
    for (int k = note - 12; k >= 0; k -= 12) apply(k);
    for (int k = note + 12; k < NoteCount; k += 12) apply(k);
}

void CFilterCtrl::reset() {
    for (int i = 0; i < NoteCount; ++i) enableNote(i);
}

void CFilterCtrl::clear() {
    for (int i = 0; i < NoteCount; ++i) muteNote(i);
}

// lastNote_ and prevNote_ both start at the pressed note, so the first move in either direction is
// never seen as turning back.
void CFilterCtrl::leftButtonDown(QPoint point, Qt::MouseButtons) {
    const int n = columns::noteAt(point.x());
    if (!columns::validNote(n)) return;
    capture();
    toggleNote(n);
    lastNote_ = prevNote_ = n;
}

void CFilterCtrl::mouseMove(QPoint point, Qt::MouseButtons buttons) {
    if (!hasCapture() || !(buttons & Qt::LeftButton) || columns::isGapColumn(point.x())) return;
    const int c = columns::noteAt(point.x());
    if (c == lastNote_) return;
    // A drag that turns back toggles the note it turned on back as well.
    const bool turned = (c < lastNote_ && prevNote_ < lastNote_) || (c > lastNote_ && prevNote_ > lastNote_);
    if (turned) toggleNote(lastNote_);
    const int step = c > lastNote_ ? 1 : -1;
    // Toggles every note from the one after lastNote_ up to and including c, so a fast move that
    // skips columns still flips each note it passed over.
    for (int k = lastNote_ + step; k != c + step; k += step) toggleNote(k);
    prevNote_ = lastNote_;
    lastNote_ = c;
}

void CFilterCtrl::leftButtonDoubleClick(QPoint point, Qt::MouseButtons) {
    const int n = columns::noteAt(point.x());
    if (columns::validNote(n) && !columns::isGapColumn(point.x())) copyToOctaves(n);
}

void CFilterCtrl::leftButtonUp(QPoint, Qt::MouseButtons) { release(); }

void CFilterCtrl::rightButtonDown(QPoint point, Qt::MouseButtons) { Q_EMIT popupRequested(globalPosition(point)); }

}  // namespace reviv
