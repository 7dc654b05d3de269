#pragma once
// The equalizer editor: one bar per note in the 4-pixel columns of the
// spectrum and keyboard, showing the note's equalizer position (0..2000) by a
// marker, drawn with the left mouse button. Every change goes to the analysis
// at once. The right button asks the window for its "Equalizer" popup.
#include <QRgb>

#include "controls/AnalysisAccess.h"
#include "controls/ImageControl.h"

namespace reviv {

class CEqualizerCtrl : public ImageControl {
    Q_OBJECT

public:
    static constexpr QRgb Gray = qRgb(128, 128, 128);
    static constexpr QRgb White = qRgb(255, 255, 255);
    static constexpr QRgb Azure = qRgb(0, 128, 255);
    static constexpr QRgb Black = qRgb(0, 0, 0);
    static constexpr QRgb Brown = qRgb(128, 64, 64);
    static constexpr QRgb Yellow = qRgb(255, 255, 0);

    explicit CEqualizerCtrl(AnalysisAccess& access, QWidget* parent = nullptr);

    // Stores v (0..2000) as the note's equalizer position and redraws its bar.
    void setNoteValue(int note, int32_t value);
    // Draws bar `note` from its current value.
    void drawNote(int note);
    // Draws all 88 bars without clearing the background (after a settings load).
    void redrawAll();
    // Menu "&Reset": every note to 970.
    void reset();
    // Menu "S&mooth": five-point weighted average of the curve.
    void smooth();

    // The note of the last drag position handled (may lie outside 0..87
    // while the pointer is beyond the control); -1 when no drag runs.
    int lastNote() const { return lastNote_; }

    void leftButtonDown(QPoint point, Qt::MouseButtons buttons) override;
    void mouseMove(QPoint point, Qt::MouseButtons buttons) override;
    void leftButtonUp(QPoint point, Qt::MouseButtons buttons) override;
    void rightButtonDown(QPoint point, Qt::MouseButtons buttons) override;

Q_SIGNALS:
    // The right button was pressed over the control: the window shows its
    // "Equalizer" popup at this screen position.
    void popupRequested(QPoint globalPosition);

protected:
    void render(QImage& canvas) override;

private:
    // The bar of `note` with its marker at equalizer position `pos`.
    void paintNote(QImage& canvas, int note, int32_t pos);
    // Every bar, from one snapshot of the positions.
    void paintAll(QImage& canvas);

    AnalysisAccess& access_;
    int lastNote_ = -1;
    int32_t lastValue_ = 0;
};

}  // namespace reviv
