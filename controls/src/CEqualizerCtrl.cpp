/*
 * The equalizer editor's drawing and input: each note's value is kept by the analysis access and
 * shown as a column with a three-pixel marker at its row. Every change (press, drag, reset,
 * smoothing) goes through setNoteValue, which stores the value and repaints only that note's
 * column. A left press starts a drag and records the note and value; later moves then set notes
 * until the release. A fast drag fills the notes it skips along a straight line.
 */
#include "controls/CEqualizerCtrl.h"

#include "controls/EqualizerGeometry.h"
#include "controls/NoteColumns.h"
#include "controls/PixelCanvas.h"

namespace reviv {

CEqualizerCtrl::CEqualizerCtrl(AnalysisAccess& access, QWidget* parent) : ImageControl(parent), access_(access) {}

void CEqualizerCtrl::render(QImage& canvas) {
    canvas.fill(Gray);
    const equalizer::Geometry g = equalizer::geometry(canvas.height());
    canvas::line(canvas, {0, g.middleRow}, {canvas.width(), g.middleRow}, Yellow);
    paintAll(canvas);
}

// All columns come from one snapshot, so a full repaint shows a single consistent set of values.
void CEqualizerCtrl::paintAll(QImage& canvas) {
    NoteSnapshot notes;
    access_.snapshot(notes);
    for (int i = 0; i < NoteCount; ++i) paintNote(canvas, i, notes[static_cast<size_t>(i)].equalizerPos);
}

// Note 0 covers columns 1..3 around x0 = 2. Rows y-1..y+1 are left to the marker, and rows 0..h-1
// are painted here; row h keeps the gray of render's fill.
void CEqualizerCtrl::paintNote(QImage& canvas, int note, int32_t pos) {
    const equalizer::Geometry g = equalizer::geometry(canvas.height());
    const int x0 = 4 * note + 2;
    const int y = equalizer::markerRow(g, pos);
    const int h = g.h;
    // The side columns: gray above and below the marker.
    for (int x : {x0 - 1, x0 + 1}) {
        canvas::fillRect(canvas, x, 0, 1, y - 1, Gray);
        canvas::fillRect(canvas, x, y + 2, 1, h - y - 2, Gray);
    }
    // The centre column: black above the marker, brown below, gray ends.
    canvas::setPixel(canvas, x0, 0, Gray);
    canvas::fillRect(canvas, x0, 1, 1, y - 2, Black);
    canvas::fillRect(canvas, x0, y + 2, 1, h - y - 3, Brown);
    canvas::setPixel(canvas, x0, h - 1, Gray);
    // The marker, three pixels wide.
    canvas::fillRect(canvas, x0 - 1, y - 1, 3, 1, White);
    canvas::fillRect(canvas, x0 - 1, y, 3, 1, Azure);
    canvas::fillRect(canvas, x0 - 1, y + 1, 3, 1, Black);
}

void CEqualizerCtrl::drawNote(int note) {
    if (!columns::validNote(note)) return;
    paintNote(canvas(), note, access_.equalizerPos(note));
    update();
}

void CEqualizerCtrl::redrawAll() {
    paintAll(canvas());
    update();
}

void CEqualizerCtrl::setNoteValue(int note, int32_t value) {
    if (!columns::validNote(note)) return;
    access_.setEqualizer(note, value);
    drawNote(note);
}

void CEqualizerCtrl::reset() {
    for (int i = 0; i < NoteCount; ++i) setNoteValue(i, equalizer::ResetValue);
}

// Smoothing reads every value from one snapshot before writing any, so each result comes from the
// old values.
void CEqualizerCtrl::smooth() {
    NoteSnapshot notes;
    access_.snapshot(notes);
    std::array<int32_t, NoteCount> values{};
    for (int i = 0; i < NoteCount; ++i) values[static_cast<size_t>(i)] = notes[static_cast<size_t>(i)].equalizerPos;
    const std::array<int32_t, NoteCount> result = equalizer::smoothed(values);
    for (int i = 0; i < NoteCount; ++i) setNoteValue(i, result[static_cast<size_t>(i)]);
}

void CEqualizerCtrl::leftButtonDown(QPoint point, Qt::MouseButtons) {
    const int n = columns::noteAt(point.x());
    if (!columns::validNote(n)) return;
    const int32_t v = equalizer::valueAtRow(equalizer::geometry(clientSize().height()), point.y());
    setNoteValue(n, v);
    lastNote_ = n;
    lastValue_ = v;
    // Moves count only while this capture holds, until leftButtonUp releases it.
    capture();
}

void CEqualizerCtrl::mouseMove(QPoint point, Qt::MouseButtons buttons) {
    // Moves count only during a drag, and the gap columns between bars not at all.
    if (!hasCapture() || !(buttons & Qt::LeftButton) || columns::isGapColumn(point.x())) return;
    const int n = columns::noteAt(point.x());
    const int32_t v = equalizer::valueAtRow(equalizer::geometry(clientSize().height()), point.y());
    const int d = n - lastNote_;
    // Example: from note 10 to note 14, d = 4. Notes 11 to 14 take values on the line from (10,
    // lastValue_) to (14, v). Notes outside 0..87 are skipped, but lastNote_ still follows the
    // pointer.
    if (d <= -2 || d >= 2) {
        const equalizer::DragLine fill = equalizer::dragLine(lastNote_, lastValue_, n, v);
        const int step = d > 0 ? 1 : -1;
        for (int k = lastNote_ + step; k != n + step; k += step)
            if (columns::validNote(k)) setNoteValue(k, fill.at(k));
    } else if (columns::validNote(n)) {
        setNoteValue(n, v);
    }
    lastNote_ = n;
    lastValue_ = v;
}

void CEqualizerCtrl::leftButtonUp(QPoint, Qt::MouseButtons) {
    lastNote_ = -1;
    release();
}

void CEqualizerCtrl::rightButtonDown(QPoint point, Qt::MouseButtons) { Q_EMIT popupRequested(globalPosition(point)); }

}  // namespace reviv
