/*
 * Shows two time readouts, a position and a length, each in milliseconds and formatted by
 * timeText. showPosition and showLength store the value and redraw only their own line. render
 * redraws both lines, for example after a resize. When recording_ is set, the position is drawn in
 * the recording colour.
 */
#include "controls/CTimeCtrl.h"

#include "controls/TimeText.h"

namespace reviv {

namespace {
constexpr int TextCellHeight = 12;
}

CTimeCtrl::CTimeCtrl(QWidget* parent) : ImageControl(parent), font_(TextCellHeight) {}

void CTimeCtrl::render(QImage& canvas) {
    canvas.fill(Background);
    drawPositionOn(canvas);
    drawLengthOn(canvas);
}

void CTimeCtrl::drawPositionOn(QImage& canvas) {
    font_.draw(canvas, TextX, PositionY, timeText(positionMs_).view(), recording_ ? RecordingColour : PositionColour,
               Background);
}

void CTimeCtrl::drawLengthOn(QImage& canvas) {
    font_.draw(canvas, TextX, LengthY, timeText(lengthMs_).view(), LengthColour, Background);
}

void CTimeCtrl::drawPosition() {
    drawPositionOn(canvas());
    update();
}

void CTimeCtrl::drawLength() {
    drawLengthOn(canvas());
    update();
}

void CTimeCtrl::showPosition(uint32_t ms, bool recording) {
    positionMs_ = ms;
    recording_ = recording;
    drawPosition();
}

void CTimeCtrl::showLength(uint32_t ms) {
    lengthMs_ = ms;
    drawLength();
}

}  // namespace reviv
