#pragma once
// The main window's spectrum display is also the engine's amplitude scale:
// one unit of amplitude is one pixel of its client height (`spectrumHeight`).
// The window and the command-line converter start the engine with this same
// height, so both convert a file to the same notes.
//
// The display is 146 pixels high in the window's fixed layout, less the
// sunken edge's pixel at the top and at the bottom.

namespace reviv {

inline constexpr int MainSpectrumHeight = 144;

}  // namespace reviv
