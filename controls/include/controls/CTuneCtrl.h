#pragma once
// The tune ruler under the keyboard: a mark at the note A of every octave,
// in the spectrum's 4-pixel columns, labelled with its frequency in hertz.
// Its picture depends only on its size.
#include <QRgb>

#include "controls/ImageControl.h"
#include "controls/TextStamp.h"

namespace reviv {

class CTuneCtrl : public ImageControl {
    Q_OBJECT

public:
    static constexpr QRgb TextBackground = qRgb(192, 192, 192);
    static constexpr QRgb TextColour = qRgb(128, 128, 128);
    static constexpr QRgb LineColour = qRgb(0, 0, 0);

    explicit CTuneCtrl(QWidget* parent = nullptr);

    // The labels' font (a 13-pixel cell).
    const TextStamp& labelFont() const { return font_; }

protected:
    void render(QImage& canvas) override;

private:
    TextStamp font_;
};

}  // namespace reviv
