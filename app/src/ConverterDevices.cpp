// The note output's and live capture's handlers: the MIDI Out and Wave In
// lists, the Start/Stop Wave In button, the MIDI Device and PC Speaker
// boxes, and the output's transpose, volume, channel and instrument.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "app/CConverterDlg.h"
#include "app/ConverterControls.h"
#include "controls/CStateButton.h"
#include "session/Session.h"

namespace reviv {

void CConverterDlg::connectDevices() {
    Controls& c = *c_;
    connect(c.midiOutList, &QComboBox::currentIndexChanged, this, [this](int i) { session_.selectMidiOut(i); });
    connect(c.midiDeviceBox, &QPushButton::clicked, this, [this](bool on) { session_.setMidiOutput(on); });
    connect(c.speakerBox, &QPushButton::clicked, this, [this](bool on) { session_.setSpeakerOutput(on); });
    connect(c.transpose, &QSpinBox::valueChanged, this, [this](int v) { session_.setTranspose(v); });
    connect(c.volume, &QSpinBox::valueChanged, this, [this](int v) { session_.setVolume(v); });
    connect(c.channelList, &QComboBox::currentIndexChanged, this, [this](int ch) { session_.setChannel(ch); });
    connect(c.instrumentList, &QComboBox::currentIndexChanged, this,
            [this](int program) { session_.setInstrument(program); });
    connect(c.waveInList, &QComboBox::currentIndexChanged, this, [this](int i) { session_.selectWaveIn(i); });
    connect(c.waveIn, &QPushButton::clicked, this, [this] { session_.toggleCapture(); });
}

}  // namespace reviv
