#pragma once
// The spectrum display: a black panel with one bar per note, 4 pixels per
// note, and the gate line; while no audio input runs, a status text instead.
// Its client height is the engine's amplitude scale (one unit, one pixel), so
// it sits in a 1-pixel sunken frame and the window starts the engine with
// its client height.
#include <QRgb>

#include "controls/AnalysisAccess.h"
#include "controls/ImageControl.h"
#include "controls/TextStamp.h"
#include "engine/NoteSnapshot.h"

namespace reviv {

class CSpectrumCtrl : public ImageControl {
    Q_OBJECT

public:
    static constexpr QRgb Background = qRgb(0, 0, 0);
    static constexpr QRgb BarColour = qRgb(0, 128, 255);
    static constexpr QRgb GateColour = qRgb(128, 128, 64);
    static constexpr QRgb ErrorColour = qRgb(255, 0, 0);
    static constexpr QRgb StoppedColour = qRgb(100, 100, 255);
    static constexpr const char* ErrorText = "waveIn: Error";
    static constexpr const char* StoppedText = "waveIn: Stopped";

    explicit CSpectrumCtrl(AnalysisAccess& access, QWidget* parent = nullptr);

    // The whole panel: black, then the gate line and the bars from the
    // energies while input is active, else the status text. Called when
    // capture or a conversion starts or stops and when the device changes.
    void redraw();
    // Draws or moves the gate line (only while input is active); called after
    // the gate level changed.
    void drawGateLine();
    // The bars from the notes' energies, as the paint draws them.
    void drawBars();
    // The window timer's bars: amplitude times equalizer gain of each note.
    // Allocates nothing. The gate line is not redrawn, so a bar drawn across
    // it hides it in that column until the next redraw or gate change.
    void drawLevelBars(const NoteSnapshot& notes);

    // Row of the gate line last drawn; -1 = none.
    int gateLineY() const { return gateLineY_; }

protected:
    void render(QImage& canvas) override;

private:
    void drawBarColumns(QImage& canvas, const NoteSnapshot& notes, bool fromEnergy);

    AnalysisAccess& access_;
    TextStamp statusFont_;
    NoteSnapshot notes_{};  // the paint's copy of the notes
    int gateLineY_ = -1;
};

}  // namespace reviv
