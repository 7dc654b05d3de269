#pragma once
// The 128 General MIDI instruments as the instrument lists show them: entry N
// is the number N, " - " and the name, "0 - Acoustic Grand Piano" to
// "127 - Gunshot".
#include <QStringList>

namespace reviv {

QStringList gmInstruments();

}  // namespace reviv
