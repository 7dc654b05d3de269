#pragma once
// The equalizer editor's mapping between values (0..2000) and rows, the note
// under a column, and the straight line a fast drag fills skipped notes with.
#include <array>
#include <cstdint>

#include "engine/NoteFilter.h"

namespace reviv::equalizer {

inline constexpr int32_t MaxValue = 2000;
inline constexpr int32_t ResetValue = 970;

struct Geometry {
    int h = 0;          // client height - 1
    int middleRow = 0;  // h / 2
    int barBottom = 0;  // h - 2
    float scale = 0;    // pixels per unit: (h - 2) / 2000
};
Geometry geometry(int clientHeight);

// Row of the marker of value v: 2000 at the top (row 1), 0 at the bottom (h - 2).
int markerRow(const Geometry& g, int32_t value);
// Value under row y, limited to 0..2000.
int32_t valueAtRow(const Geometry& g, int y);
// The straight line through (fromNote, fromValue) and (toNote, toValue), with
// slope and intercept held as floats, at note k, truncated and limited to 0..2000.
struct DragLine {
    float slope = 0;
    float intercept = 0;
    int32_t at(int k) const;
};
DragLine dragLine(int fromNote, int32_t fromValue, int toNote, int32_t toValue);

// Five-point weighted average (weights 1, 2, 3, 2, 1; three points at the
// second and the last but one note; the end notes unchanged), each from the
// values as they were before.
std::array<int32_t, NoteCount> smoothed(const std::array<int32_t, NoteCount>& values);

}  // namespace reviv::equalizer
