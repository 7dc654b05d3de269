#pragma once
// The filter editor: one lamp per note, lit (orange and magenta) when the
// note passes the note filter, dark (gray and black) when it is muted.
// Clicking toggles a note, dragging toggles every note the pointer crosses
// (and back again when the drag turns), a double click gives all octaves of
// the note its new state. The right button asks for the "Filter" popup.
#include <QPoint>
#include <QRgb>

#include "controls/AnalysisAccess.h"
#include "controls/ImageControl.h"

namespace reviv {

class CFilterCtrl : public ImageControl {
    Q_OBJECT

public:
    static constexpr QRgb White = qRgb(255, 255, 255);
    static constexpr QRgb Orange = qRgb(255, 128, 64);
    static constexpr QRgb Magenta = qRgb(255, 0, 255);
    static constexpr QRgb Gray = qRgb(128, 128, 128);
    static constexpr QRgb Black = qRgb(0, 0, 0);

    explicit CFilterCtrl(AnalysisAccess& access, QWidget* parent = nullptr);

    // The lamp's centre pixel (x0, y0) of a note in a client area `clientHeight` high.
    static QPoint lampOrigin(int note, int clientHeight) { return {4 * note + 1, (clientHeight >> 1) - 1}; }

    // Switch one note; a note already in that state is left alone. A note
    // detected as sounding is sounded or silenced at once.
    void enableNote(int note);
    void muteNote(int note);
    void toggleNote(int note);
    // Gives every octave of the note (down to 0, then up to 87) its state.
    void copyToOctaves(int note);
    // Menu "&Reset": enable all. Menu "&Clear": mute all.
    void reset();
    void clear();
    void drawNote(int note);
    // All 88 lamps (after a settings load).
    void redrawAll();

    void leftButtonDown(QPoint point, Qt::MouseButtons buttons) override;
    void leftButtonDoubleClick(QPoint point, Qt::MouseButtons buttons) override;
    void mouseMove(QPoint point, Qt::MouseButtons buttons) override;
    void leftButtonUp(QPoint point, Qt::MouseButtons buttons) override;
    void rightButtonDown(QPoint point, Qt::MouseButtons buttons) override;

Q_SIGNALS:
    // The window shows its "Filter" popup at this screen position.
    void popupRequested(QPoint globalPosition);

protected:
    void render(QImage& canvas) override;

private:
    // The lamp of `note`, lit when `on`.
    void paintNote(QImage& canvas, int note, bool on);
    // Every lamp, from one snapshot of the flags.
    void paintAll(QImage& canvas);

    AnalysisAccess& access_;
    int lastNote_ = -1;  // note of the last drag position handled
    int prevNote_ = -1;  // the one before it
};

}  // namespace reviv
