#pragma once
// The commands of the editors' popup menus, by the ids their actions carry.

namespace reviv {

enum class MenuCommand : int {
    FilterReset = 32790,
    EqualizerReset = 32791,
    HarmonicsReset = 32792,
    EqualizerOpen = 32793,
    HarmonicsOpen = 32794,
    FilterOpen = 32795,
    EqualizerSave = 32796,
    HarmonicsSave = 32797,
    FilterSave = 32798,
    FilterClear = 32812,
    EqualizerSmooth = 32813,
};

}  // namespace reviv
