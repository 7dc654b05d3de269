#pragma once
// The keyboard display: 88 keys, one per note, 4 pixels per semitone, lit red
// while their note is detected or held with the mouse. The left button plays
// a key (dragging glides from key to key, one key at a time); the right button
// switches a pitch class in the note filter: the key's note and all its
// octaves.
#include <QRgb>
#include <array>
#include <cstdint>

#include "controls/AnalysisAccess.h"
#include "controls/CFilterCtrl.h"
#include "controls/ImageControl.h"
#include "controls/KeyboardGeometry.h"
#include "engine/NoteSnapshot.h"

namespace reviv {

class CKeyboardCtrl : public ImageControl {
    Q_OBJECT

public:
    // `filter` carries out the right button's filter changes, so its lamps follow.
    CKeyboardCtrl(AnalysisAccess& access, CFilterCtrl& filter, QWidget* parent = nullptr);

    keyboard::Geometry geometry() const;

    // Fills one key of this kind centred at x in `colour`. Allocates nothing.
    void drawKey(keyboard::KeyKind kind, int x, QRgb colour);
    // Fills every key in the colour of its current on state.
    void redraw();
    // The window timer: redraws each key whose on state (detected or held)
    // differs from the state last drawn. Allocates nothing.
    void updateKeys(const NoteSnapshot& notes);
    // Ends the note held with the mouse, if any.
    void releaseKey();

    // The key held with the left button; -1 = none.
    int heldKey() const { return heldKey_; }
    // The on state last drawn of a note.
    bool shownOn(int note) const { return shownOn_[static_cast<size_t>(note)] != 0; }

    void leftButtonDown(QPoint point, Qt::MouseButtons buttons) override;
    void leftButtonDoubleClick(QPoint point, Qt::MouseButtons buttons) override;
    void mouseMove(QPoint point, Qt::MouseButtons buttons) override;
    void leftButtonUp(QPoint point, Qt::MouseButtons buttons) override;
    void rightButtonDown(QPoint point, Qt::MouseButtons buttons) override;
    void rightButtonDoubleClick(QPoint point, Qt::MouseButtons buttons) override;

protected:
    void render(QImage& canvas) override;

private:
    void fillKey(QImage& canvas, keyboard::KeyKind kind, int x, QRgb colour);
    void fillAllKeys(QImage& canvas);
    void pressAt(QPoint point);
    void toggleOctaves(QPoint point);

    AnalysisAccess& access_;
    CFilterCtrl& filter_;
    NoteSnapshot notes_{};
    // The on state drawn last per note: display state of this control alone.
    std::array<int32_t, NoteCount> shownOn_{};
    int heldKey_ = -1;
};

}  // namespace reviv
