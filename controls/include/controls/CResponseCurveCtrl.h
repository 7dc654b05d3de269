#pragma once
// The response curve display: the frequency response of one note analyser
// over two semitones either side of its note, as Selectivity and Sharpness
// set it, with marks at the note and its neighbours, the neighbours' leak
// level and the level the sharpness test asks for. Its background lightens
// while one of those sliders is operated.
#include <QRgb>

#include "controls/AnalysisAccess.h"
#include "controls/ImageControl.h"

namespace reviv {

class CResponseCurveCtrl : public ImageControl {
    Q_OBJECT

public:
    static constexpr QRgb Background = qRgb(93, 93, 93);
    static constexpr QRgb HighlightBackground = qRgb(128, 128, 128);
    static constexpr QRgb CurveColour = qRgb(255, 255, 0);
    static constexpr QRgb GridColour = qRgb(255, 255, 255);
    static constexpr QRgb SharpnessColour = qRgb(128, 255, 255);
    static constexpr QRgb LevelColour = qRgb(255, 255, 255);  // dotted

    explicit CResponseCurveCtrl(AnalysisAccess& access, QWidget* parent = nullptr);

    bool highlight() const { return highlight_; }
    // Sets or clears the highlight and redraws.
    void setHighlight(bool on);
    // Draws the whole display from the current analysis values (after a
    // selectivity, sharpness or settings change).
    void redraw();

protected:
    void render(QImage& canvas) override;

private:
    AnalysisAccess& access_;
    bool highlight_ = false;
};

}  // namespace reviv
