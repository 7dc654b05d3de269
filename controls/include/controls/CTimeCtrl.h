#pragma once
// The time display: the play, record or conversion position on the upper
// line (red while recording, else dark blue) and the length of the MIDI
// document or WAV file on the lower line, both as hh:mm:ss.mmm. The lines are
// drawn over the previous text without clearing it; only a repaint clears.
#include <QRgb>
#include <cstdint>

#include "controls/ImageControl.h"
#include "controls/TextStamp.h"

namespace reviv {

class CTimeCtrl : public ImageControl {
    Q_OBJECT

public:
    static constexpr QRgb Background = qRgb(192, 192, 192);
    static constexpr QRgb PositionColour = qRgb(0, 0, 128);
    static constexpr QRgb RecordingColour = qRgb(255, 0, 0);
    static constexpr QRgb LengthColour = qRgb(0, 0, 0);
    static constexpr int TextX = 2;
    static constexpr int PositionY = 5;
    static constexpr int LengthY = 20;

    explicit CTimeCtrl(QWidget* parent = nullptr);

    uint32_t positionMs() const { return positionMs_; }
    uint32_t lengthMs() const { return lengthMs_; }
    bool recording() const { return recording_; }
    // Values for the next drawing; nothing is drawn.
    void setPositionMs(uint32_t ms) { positionMs_ = ms; }
    void setLengthMs(uint32_t ms) { lengthMs_ = ms; }
    void setRecording(bool recording) { recording_ = recording; }

    // Draw one line from its value. Allocate nothing.
    void drawPosition();
    void drawLength();
    // The timer's step: store the position and the recording state, draw the upper line.
    void showPosition(uint32_t ms, bool recording);
    // Store the length and draw the lower line.
    void showLength(uint32_t ms);

    const TextStamp& font() const { return font_; }

protected:
    void render(QImage& canvas) override;

private:
    void drawPositionOn(QImage& canvas);
    void drawLengthOn(QImage& canvas);

    TextStamp font_;
    uint32_t positionMs_ = 0;
    uint32_t lengthMs_ = 0;
    bool recording_ = false;
};

}  // namespace reviv
