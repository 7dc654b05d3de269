#pragma once
// The common ground of the display controls: each keeps a backing image of
// its client rectangle, draws into it (whole, on a resize, and piecewise
// through its public drawing operations, each followed by update()), and its
// paint event only copies the image to the screen. A control with a frame
// (the spectrum's sunken edge) has the frame's inner rectangle as its client
// rectangle.
//
// Mouse: the Qt events of the control are handed to the handlers below with
// the point in client coordinates and the buttons held. Qt delivers the moves
// and the release of a press to the pressed control (its implicit grab),
// which is what a control that "captures the mouse" needs; hasCapture() tells
// whether the control holds it by its own rules.
//
// Threads: like every widget, the controls and all their operations belong to
// the GUI thread; a periodic update computed elsewhere is handed to it first.
#include <QFrame>
#include <QImage>
#include <QPoint>

namespace reviv {

class ImageControl : public QFrame {
    Q_OBJECT

public:
    explicit ImageControl(QWidget* parent = nullptr);

    // The backing image, redrawn whole first when the client size changed.
    const QImage& image();
    QSize clientSize() const { return contentsRect().size(); }
    bool hasCapture() const { return captured_; }

    // Mouse handlers; the default does nothing.
    virtual void leftButtonDown(QPoint point, Qt::MouseButtons buttons);
    virtual void leftButtonDoubleClick(QPoint point, Qt::MouseButtons buttons);
    virtual void leftButtonUp(QPoint point, Qt::MouseButtons buttons);
    virtual void rightButtonDown(QPoint point, Qt::MouseButtons buttons);
    virtual void rightButtonDoubleClick(QPoint point, Qt::MouseButtons buttons);
    virtual void mouseMove(QPoint point, Qt::MouseButtons buttons);

protected:
    // Draws the whole control into `canvas`, which has the client size.
    virtual void render(QImage& canvas) = 0;

    // The image to draw on, sized and drawn whole if the client size changed.
    QImage& canvas();
    // Redraws the whole image and schedules the repaint.
    void renderAll();
    // Screen position of a client point (for popup menus).
    QPoint globalPosition(QPoint clientPoint) const;

    void capture() { captured_ = true; }
    void release() { captured_ = false; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint toClient(QPointF widgetPoint) const;
    bool sync();

    QImage image_;
    bool captured_ = false;
};

}  // namespace reviv
