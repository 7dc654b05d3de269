/*
 * A horizontal or vertical QSlider that brackets each user adjustment with beginCurveHighlight and
 * endCurveHighlight. A left-button press and release emit the pair, and so do the first press and
 * final release of a navigation key. The base handler runs first in each event, so the slider
 * value has already moved when the signal goes out.
 */
#include "controls/CHighlightSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace reviv {

CHighlightSlider::CHighlightSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

// These are the keys QSlider uses to change its value. Any other key, such as Tab, starts no
// highlight.
bool CHighlightSlider::isNavigationKey(int key) {
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

void CHighlightSlider::mousePressEvent(QMouseEvent* event) {
    QSlider::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) Q_EMIT beginCurveHighlight();
}

void CHighlightSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) Q_EMIT endCurveHighlight();
}

void CHighlightSlider::keyPressEvent(QKeyEvent* event) {
    QSlider::keyPressEvent(event);
    // Only the first press of a held key.
    if (isNavigationKey(event->key()) && !event->isAutoRepeat()) Q_EMIT beginCurveHighlight();
}

void CHighlightSlider::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // A held key's repeats come as release and press pairs; only the last release counts.
    if (isNavigationKey(event->key()) && !event->isAutoRepeat()) Q_EMIT endCurveHighlight();
}

}  // namespace reviv
