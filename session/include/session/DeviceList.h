#pragma once
// A device list as the window shows it: the entries' names in list order and
// the selected entry.
#include <string>
#include <vector>

namespace reviv {

struct DeviceList {
    std::vector<std::string> names;
    int selected = 0;

    friend bool operator==(const DeviceList&, const DeviceList&) = default;
};

}  // namespace reviv
