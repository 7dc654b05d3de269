#pragma once
// The slider of Selectivity and Sharpness: a plain slider that also asks for
// the response curve's highlight while the user holds it with the mouse or
// steps it with the navigation keys, so that the curve it shapes stands out.
#include <QSlider>

namespace reviv {

class CHighlightSlider : public QSlider {
    Q_OBJECT

public:
    explicit CHighlightSlider(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    // Page Up, Page Down, End, Home and the four arrows.
    static bool isNavigationKey(int key);

Q_SIGNALS:
    // The window sets the response curve's highlight and redraws it.
    void beginCurveHighlight();
    // The window clears the highlight and redraws the curve.
    void endCurveHighlight();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace reviv
