/*
 * Draws straight into the pixels of 32-bit QImages. setPixel clips a single point, and fillRect
 * clips a rectangle and fills it row by row. line and dottedLine trace a Bresenham path through
 * walk, which passes each pixel and its step index to a callback. Every line leaves out its end
 * point, so segments drawn end to end never set the joint twice. Vertical lines skip the walk and
 * become a one-column fillRect.
 */
#include "controls/PixelCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace reviv::canvas {

namespace {

bool inside(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height();
}

// Writes with no bounds check and treats the scan line as QRgb values; setPixel calls inside
// first.
void put(QImage& image, int x, int y, QRgb colour) {
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = colour;
}

// Visits the pixels of a line from `from` to `to`, end point left out.
template <class Plot>
void walk(QPoint from, QPoint to, Plot plot) {
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    // err tracks the distance from the ideal line, and dy is negative so one sum serves both axes.
    // From (0,0) to (3,1): dx 3, dy -1, err 2. The walk visits (0,0), (1,0) and (2,1), then stops
    // at (3,1) without plotting it.
    int err = dx + dy;
    // step counts the plotted pixels from 0; when from equals to, nothing is plotted.
    for (int step = 0; x != to.x() || y != to.y(); ++step) {
        plot(x, y, step);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

void setPixel(QImage& image, int x, int y, QRgb colour) {
    if (inside(image, x, y)) put(image, x, y, colour);
}

void fillRect(QImage& image, int left, int top, int width, int height, QRgb colour) {
    // A rectangle with left -2 and width 5 on a 10-wide image clips to columns 0 to 2; an empty or
    // fully outside rectangle returns at the next check.
    const int x0 = std::max(left, 0), x1 = std::min(left + width, image.width());
    const int y0 = std::max(top, 0), y1 = std::min(top + height, image.height());
    if (x0 >= x1 || y0 >= y1) return;
    uchar* bits = image.bits();  // one detach check for the whole rectangle
    const qsizetype stride = image.bytesPerLine();
    for (int y = y0; y < y1; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(row + x0, row + x1, colour);
    }
}

void line(QImage& image, QPoint from, QPoint to, QRgb colour) {
    if (from.x() == to.x()) {
        // Vertical runs are most of what the controls draw: one clipped span.
        const int top = from.y() < to.y() ? from.y() : to.y() + 1;
        fillRect(image, from.x(), top, 1, std::abs(to.y() - from.y()), colour);
        return;
    }
    walk(from, to, [&](int x, int y, int) { setPixel(image, x, y, colour); });
}

void dottedLine(QImage& image, QPoint from, QPoint to, QRgb colour) {
    walk(from, to, [&](int x, int y, int step) {
        // Only even steps are drawn: every other pixel of the walk, starting with `from`.
        if (step % 2 == 0) setPixel(image, x, y, colour);
    });
}

}  // namespace reviv::canvas
