#pragma once
// Small helpers of the control tests: pixels of an image, and the places the
// window gives the controls.
#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdio>
#include <string>

namespace reviv::test {

// A colour as text, so that a failing comparison reads well.
inline std::string rgb(QRgb c) {
    char text[32];
    std::snprintf(text, sizeof text, "rgb(%d,%d,%d)", qRed(c), qGreen(c), qBlue(c));
    return text;
}
inline std::string pixel(const QImage& image, int x, int y) { return rgb(image.pixel(x, y)); }

// Number of pixels of `colour` inside `area`.
inline int countColour(const QImage& image, QRgb colour, QRect area) {
    area = area.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

// Smallest rectangle holding every pixel of `colour`; null when there is none.
inline QRect boundsOf(const QImage& image, QRgb colour) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) r |= QRect(x, y, 1, 1);
    return r;
}

}  // namespace reviv::test
