#pragma once
// The main window's spectrum display is also the engine's amplitude scale:
// one unit of amplitude is one pixel of its client height (`spectrumHeight`).
// The window and the command-line converter start the engine with this same
// height, so both convert a file to the same notes.
//
// The display is 90 dialog units high; with the dialog font's vertical base
// unit of 13 pixels per 8 dialog units that is 146 pixels, less the sunken
// edge's pixel at the top and at the bottom.

namespace reviv {

inline constexpr int MainSpectrumHeight = 144;

}  // namespace reviv
