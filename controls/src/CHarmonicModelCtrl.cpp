/*
 * Shows four vertical bars, one per entry of the harmonic scale held by access_, and lets the user
 * set each one by dragging. render draws the number labels and then every bar. A drag writes the
 * value under the cursor into the bar it is over and repaints only that bar. A left press sets
 * dragging_ and re-renders everything, so all bars take the drag fill. A left release clears it
 * and re-renders in the normal fill.
 */
#include "controls/CHarmonicModelCtrl.h"

#include <QRect>

#include "controls/HarmonicModelGeometry.h"
#include "controls/PixelCanvas.h"

namespace reviv {

namespace {
constexpr int LabelCellHeight = 12;
constexpr const char* Labels[harmonics::BarCount] = {"1", "2", "3", "4"};
}  // namespace

CHarmonicModelCtrl::CHarmonicModelCtrl(AnalysisAccess& access, QWidget* parent)
    : ImageControl(parent), access_(access), labelFont_(LabelCellHeight) {}

void CHarmonicModelCtrl::render(QImage& canvas) {
    canvas.fill(Background);
    const int H = canvas.height();
    // The labels keep the drawing context's default colours: black on white.
    for (int i = 0; i < harmonics::BarCount; ++i) labelFont_.draw(canvas, harmonics::labelX(i), H - 15, Labels[i], Black, White);
    const std::array<int32_t, 4> scale = access_.harmonicScale();
    for (int i = 0; i < harmonics::BarCount; ++i) drawBar(canvas, i, harmonics::barTop(scale[static_cast<size_t>(i)], H));
}

// Bars are 9 pixels wide. A top at or below the height means an empty bar, so the column is only
// cleared. Otherwise the column is cleared down to top, and then the white left and top edges, the
// black right edge and a 7-pixel fill are drawn.
void CHarmonicModelCtrl::drawBar(QImage& canvas, int bar, int top) {
    const int x = harmonics::barLeft(bar);
    const int H = canvas.height();
    if (top >= H) {
        canvas::fillRect(canvas, x, 0, 9, H, Background);
        return;
    }
    canvas::fillRect(canvas, x, 0, 9, top + 1, Background);
    canvas::fillRect(canvas, x, top, 1, H - top, White);   // left edge
    canvas::line(canvas, {x, top}, {x + 8, top}, White);    // top edge
    canvas::fillRect(canvas, x + 8, top + 1, 1, H - top - 1, Black);  // right edge
    canvas::fillRect(canvas, x + 1, top + 1, 7, H - top - 1, dragging_ ? DragFill : Fill);
}

void CHarmonicModelCtrl::redrawAll() { renderAll(); }

void CHarmonicModelCtrl::reset() {
    access_.setHarmonicScale(ResetScale);
    renderAll();
}

// Ignores points outside the client area, points between bars and rows that valueAtRow rejects. It
// reads the whole scale, replaces one entry and writes the array back.
void CHarmonicModelCtrl::handlePoint(QPoint point) {
    const QSize size = clientSize();
    if (!QRect(QPoint(0, 0), size).contains(point)) return;
    const int bar = harmonics::barAt(point.x());
    if (bar < 0) return;
    const std::optional<int32_t> v = harmonics::valueAtRow(bar, point.y(), size.height());
    if (!v) return;
    std::array<int32_t, 4> scale = access_.harmonicScale();
    scale[static_cast<size_t>(bar)] = *v;
    access_.setHarmonicScale(scale);
    QImage& image = canvas();
    drawBar(image, bar, harmonics::barTop(*v, image.height()));
    update();
}

void CHarmonicModelCtrl::leftButtonDown(QPoint point, Qt::MouseButtons) {
    capture();
    dragging_ = true;
    // Re-rendering before handling the point switches every bar to DragFill, not only the one
    // under the cursor.
    renderAll();
    handlePoint(point);
}

void CHarmonicModelCtrl::mouseMove(QPoint point, Qt::MouseButtons buttons) {
    if (hasCapture() && (buttons & Qt::LeftButton)) handlePoint(point);
}

void CHarmonicModelCtrl::leftButtonUp(QPoint, Qt::MouseButtons) {
    release();
    dragging_ = false;
    renderAll();
}

void CHarmonicModelCtrl::rightButtonDown(QPoint point, Qt::MouseButtons) { Q_EMIT popupRequested(globalPosition(point)); }

}  // namespace reviv
