#pragma once
// Pixel-exact drawing into a control's backing image (Format_RGB32). The
// controls' pictures are defined pixel by pixel, and lines leave out their
// end point, which QPainter's aliased lines do not do the same way in every
// direction; these few operations do. Everything is clipped to the image and
// allocates nothing, so the timer's drawing can use them.
#include <QImage>
#include <QPoint>
#include <QRgb>

namespace reviv::canvas {

void setPixel(QImage& image, int x, int y, QRgb colour);
// The rectangle of `width` x `height` pixels whose top left pixel is (left, top).
void fillRect(QImage& image, int left, int top, int width, int height, QRgb colour);
// Pixels from `from` towards `to`, the end point left out (Bresenham steps).
// A line to its own start sets nothing.
void line(QImage& image, QPoint from, QPoint to, QRgb colour);
// As line, setting every other pixel, the first one included.
void dottedLine(QImage& image, QPoint from, QPoint to, QRgb colour);

}  // namespace reviv::canvas
