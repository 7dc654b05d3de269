/*
 * Plots the filter response from access_.curveValues() on a fresh image on each redraw. The
 * drawing has the bandwidth-shaped curve, three vertical marks (lower, note and upper), a
 * sharpness triangle and dotted lines at the sharpness and neighbour leak levels. setHighlight
 * switches the background colour and redraws everything.
 */
#include "controls/CResponseCurveCtrl.h"

#include "controls/PixelCanvas.h"
#include "controls/ResponseCurveGeometry.h"

namespace reviv {

CResponseCurveCtrl::CResponseCurveCtrl(AnalysisAccess& access, QWidget* parent) : ImageControl(parent), access_(access) {}

void CResponseCurveCtrl::setHighlight(bool on) {
    highlight_ = on;
    redraw();
}

void CResponseCurveCtrl::redraw() { renderAll(); }

void CResponseCurveCtrl::render(QImage& canvas) {
    const int w = canvas.width(), h = canvas.height();
    canvas.fill(highlight_ ? HighlightBackground : Background);
    const CurveValues values = access_.curveValues();

    // The curve is sampled at every column from 0 to w inclusive, and neighbouring samples are
    // joined so steep parts stay connected.
    QPoint previous(0, curve::responseRow(0, w, h, values.bandwidth));
    for (int x = 1; x <= w; ++x) {
        const QPoint next(x, curve::responseRow(x, w, h, values.bandwidth));
        canvas::line(canvas, previous, next, CurveColour);
        previous = next;
    }

    for (int q : {curve::lowerMark(w), curve::noteMark(w), curve::upperMark(w)})
        canvas::line(canvas, {q, 0}, {q, h}, GridColour);

    const int ys = curve::levelRow(h, values.sharpnessLeak);
    // The triangle peaks at row 0 on the note mark and falls to the sharpness level at the lower
    // and upper marks.
    canvas::line(canvas, {curve::lowerMark(w), ys}, {curve::noteMark(w), 0}, SharpnessColour);
    canvas::line(canvas, {curve::noteMark(w), 0}, {curve::upperMark(w), ys}, SharpnessColour);

    const int yn = curve::levelRow(h, values.neighbourLeak);
    canvas::dottedLine(canvas, {0, ys}, {w, ys}, LevelColour);
    canvas::dottedLine(canvas, {0, yn}, {w, yn}, LevelColour);
}

}  // namespace reviv
