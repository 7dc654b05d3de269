/*
 * Draws a frequency ruler over the note columns. Each mark note gets a vertical line and, where it
 * fits, a label giving its frequency.
 */
#include "controls/CTuneCtrl.h"

#include <QPalette>
#include <string>

#include "controls/PixelCanvas.h"
#include "controls/TuneGeometry.h"
#include "engine/NoteFilter.h"

namespace reviv {

namespace {
constexpr int LabelCellHeight = 13;
}

CTuneCtrl::CTuneCtrl(QWidget* parent) : ImageControl(parent), font_(LabelCellHeight) {}

void CTuneCtrl::render(QImage& canvas) {
    canvas.fill(palette().color(QPalette::Window).rgb());
    const int w = canvas.width(), h = canvas.height();
    for (int p : tune::MarkNotes) {
        // Stops at the first mark at or beyond NoteCount, so any entries after it are skipped as
        // well.
        if (p >= NoteCount) break;
        const int x = tune::markX(p);
        const double f = tune::markFrequency(p);
        // The label with its unit if it fits, else without, else none.
        for (bool withUnit : {true, false}) {
            const std::string text = tune::labelText(f, withUnit);
            // Strict comparison, so the text must end before the last column. For example, with w
            // = 200 and the label at x = 190, a 10-pixel label is dropped.
            if (x + font_.width(text) < w) {
                font_.draw(canvas, x, 0, text, TextColour, TextBackground);
                break;
            }
        }
        const int lx = tune::markLineX(p);
        canvas::line(canvas, {lx, 0}, {lx, h}, LineColour);
    }
}

}  // namespace reviv
