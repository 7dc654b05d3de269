#pragma once
// The harmonic model editor: the levels of the fundamental and of the 2nd,
// 3rd and 4th harmonic as four bars labelled "1" to "4", set by pressing or
// dragging the left button over a bar. Bars are cyan while the button is held.
// The right button asks for the "Harmonics" popup.
#include <QRgb>
#include <array>
#include <cstdint>

#include "controls/AnalysisAccess.h"
#include "controls/ImageControl.h"
#include "controls/TextStamp.h"

namespace reviv {

class CHarmonicModelCtrl : public ImageControl {
    Q_OBJECT

public:
    static constexpr QRgb Background = qRgb(192, 192, 192);
    static constexpr QRgb White = qRgb(255, 255, 255);
    static constexpr QRgb Black = qRgb(0, 0, 0);
    static constexpr QRgb DragFill = qRgb(0, 255, 255);
    static constexpr QRgb Fill = qRgb(64, 128, 128);
    static constexpr std::array<int32_t, 4> ResetScale{900, 860, 500, 200};

    explicit CHarmonicModelCtrl(AnalysisAccess& access, QWidget* parent = nullptr);

    // Paints the whole control (after a file or settings load).
    void redrawAll();
    // Menu "&Reset": 900, 860, 500, 200.
    void reset();
    bool dragging() const { return dragging_; }

    void leftButtonDown(QPoint point, Qt::MouseButtons buttons) override;
    void mouseMove(QPoint point, Qt::MouseButtons buttons) override;
    void leftButtonUp(QPoint point, Qt::MouseButtons buttons) override;
    void rightButtonDown(QPoint point, Qt::MouseButtons buttons) override;

Q_SIGNALS:
    // The window shows its "Harmonics" popup at this screen position.
    void popupRequested(QPoint globalPosition);

protected:
    void render(QImage& canvas) override;

private:
    void drawBar(QImage& canvas, int bar, int top);
    void handlePoint(QPoint point);

    AnalysisAccess& access_;
    TextStamp labelFont_;
    bool dragging_ = false;
};

}  // namespace reviv
