#include "controls/CSpectrumCtrl.h"

#include "controls/PixelCanvas.h"
#include "controls/SpectrumGeometry.h"

namespace reviv {

namespace {
// The status text stands in for the system's default font: a plain face with
// a 16-pixel cell.
constexpr int StatusCellHeight = 16;
}  // namespace

CSpectrumCtrl::CSpectrumCtrl(AnalysisAccess& access, QWidget* parent)
    : ImageControl(parent), access_(access), statusFont_(StatusCellHeight) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void CSpectrumCtrl::render(QImage& canvas) {
    canvas.fill(Background);
    if (access_.inputActive()) {
        // A fresh panel holds no gate line to erase.
        gateLineY_ = -1;
        drawGateLine();
        drawBars();
    } else if (access_.captureWanted()) {
        statusFont_.draw(canvas, 130, 70, ErrorText, ErrorColour, Background);
    } else {
        statusFont_.draw(canvas, 125, 70, StoppedText, StoppedColour, Background);
    }
}

void CSpectrumCtrl::redraw() { renderAll(); }

void CSpectrumCtrl::drawGateLine() {
    if (!access_.inputActive()) return;
    QImage& image = canvas();
    const int h = image.height(), w = image.width();
    const int y = spectrum::gateLineRow(access_.gatePixels(), h, access_.amplitudeScale());
    if (y != gateLineY_) {
        if (gateLineY_ >= 0 && gateLineY_ < h) canvas::line(image, {0, gateLineY_}, {w, gateLineY_}, Background);
        gateLineY_ = y;
    }
    if (y >= 0 && y < h) canvas::line(image, {0, y}, {w, y}, GateColour);
    update();
}

void CSpectrumCtrl::drawBars() {
    access_.snapshot(notes_);
    drawBarColumns(canvas(), notes_, true);
    update();
}

void CSpectrumCtrl::drawLevelBars(const NoteSnapshot& notes) {
    drawBarColumns(canvas(), notes, false);
    update();
}

void CSpectrumCtrl::drawBarColumns(QImage& image, const NoteSnapshot& notes, bool fromEnergy) {
    // The display's own height; the amplitude scale's full amplitude fills it.
    const int height = image.height();
    const int scale = access_.amplitudeScale();
    for (int i = 0; i < NoteCount; ++i) {
        const NoteView& note = notes[static_cast<size_t>(i)];
        const int x = spectrum::barX(i);
        const float value = fromEnergy ? spectrum::energyValue(note) : spectrum::levelValue(note);
        const int y = spectrum::barTop(spectrum::toPixels(value, scale, height), height);
        // Black above the top, bar colour from the top down.
        canvas::line(image, {x, 0}, {x, y}, Background);
        canvas::line(image, {x, y}, {x, height}, BarColour);
    }
}

}  // namespace reviv
