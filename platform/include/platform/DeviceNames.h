#pragma once
// Device lists remember their selection by the entry's visible name, compared
// without regard to case (so a name stored in the profile still matches after
// a driver changes its capitalisation).
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace reviv {

inline bool sameDeviceName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Index of the first entry from `first` on whose name matches, or 0 (the
// system default entry at the head of every list) when none does.
template <class Entry>
int indexOfDeviceName(const std::vector<Entry>& entries, const std::string& name, size_t first = 1) {
    for (size_t i = first; i < entries.size(); ++i)
        if (sameDeviceName(entries[i].name, name)) return static_cast<int>(i);
    return 0;
}

}  // namespace reviv
