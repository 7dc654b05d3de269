/*
 * Base for controls that draw into an off-screen RGB32 QImage the size of the client area and copy
 * it to the screen in paintEvent. sync reallocates the image whenever the size changes, fills it
 * black and calls the subclass render. Subclasses therefore always see a fully drawn canvas, which
 * they can patch through canvas() before calling update(). Mouse events are moved into client
 * coordinates and passed to virtual hooks, which do nothing by default.
 */
#include "controls/ImageControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace reviv {

ImageControl::ImageControl(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
    // The image covers the client rectangle; the frame paints the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Returns true only when a new image was allocated and rendered. An empty client size leaves a
// null image and returns false.
bool ImageControl::sync() {
    const QSize size = clientSize().expandedTo(QSize(0, 0));
    if (image_.size() == size && !image_.isNull()) return false;
    if (size.isEmpty()) {
        image_ = QImage();
        return false;
    }
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::black);
    render(image_);
    return true;
}

const QImage& ImageControl::image() {
    sync();
    return image_;
}

QImage& ImageControl::canvas() {
    sync();
    return image_;
}

void ImageControl::renderAll() {
    // Renders explicitly only when sync did not already do so, so a resize never renders twice.
    if (!sync() && !image_.isNull()) render(image_);
    update();
}

// Adds the frame offset back that toClient removed, so popups open at the cursor.
QPoint ImageControl::globalPosition(QPoint clientPoint) const {
    return mapToGlobal(clientPoint + contentsRect().topLeft());
}

void ImageControl::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    sync();
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), image_);
}

void ImageControl::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    sync();
}

// floor keeps fractional negative positions on the correct pixel; -0.5 becomes -1, not 0.
QPoint ImageControl::toClient(QPointF widgetPoint) const {
    return QPoint(static_cast<int>(std::floor(widgetPoint.x())), static_cast<int>(std::floor(widgetPoint.y()))) -
           contentsRect().topLeft();
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = toClient(event->position());
    if (event->button() == Qt::LeftButton)
        leftButtonDown(p, event->buttons());
    else if (event->button() == Qt::RightButton)
        rightButtonDown(p, event->buttons());
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = toClient(event->position());
    if (event->button() == Qt::LeftButton)
        leftButtonDoubleClick(p, event->buttons());
    else if (event->button() == Qt::RightButton)
        rightButtonDoubleClick(p, event->buttons());
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    // Only left releases are forwarded, since no hook exists for a right release.
    if (event->button() == Qt::LeftButton) leftButtonUp(toClient(event->position()), event->buttons());
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
    mouseMove(toClient(event->position()), event->buttons());
}

void ImageControl::leftButtonDown(QPoint, Qt::MouseButtons) {}
void ImageControl::leftButtonDoubleClick(QPoint, Qt::MouseButtons) {}
void ImageControl::leftButtonUp(QPoint, Qt::MouseButtons) {}
void ImageControl::rightButtonDown(QPoint, Qt::MouseButtons) {}
void ImageControl::rightButtonDoubleClick(QPoint, Qt::MouseButtons) {}
void ImageControl::mouseMove(QPoint, Qt::MouseButtons) {}

}  // namespace reviv
