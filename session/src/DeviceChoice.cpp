#include "DeviceChoice.h"

#include <utility>

#include "platform/DeviceNames.h"

namespace reviv {

DeviceChoice::DeviceChoice(int mapperId, std::string mapperName) {
    entries_.push_back({mapperId, std::move(mapperName), {}});
}

void DeviceChoice::list(std::vector<DeviceEntry> devices) {
    const DeviceEntry before = selectedEntry();
    const DeviceEntry keptBefore = entries_[static_cast<size_t>(kept_)];
    entries_.resize(1);
    listed_ = true;
    for (auto& device : devices) entries_.push_back(std::move(device));
    // Two sources of the same description (two "Monitor of Null Output")
    // would look alike: each such entry shows its identity too.
    std::vector<bool> shared(entries_.size(), false);
    for (size_t i = 1; i < entries_.size(); ++i)
        for (size_t j = i + 1; j < entries_.size(); ++j)
            if (entries_[i].name == entries_[j].name) shared[i] = shared[j] = true;
    for (size_t i = 1; i < entries_.size(); ++i)
        if (shared[i])
            entries_[i].name += " (" + (entries_[i].key.empty() ? std::to_string(i) : entries_[i].key) + ")";
    selected_ = find(before.name, before.key);
    kept_ = find(keptBefore.name, keptBefore.key);
}

bool DeviceChoice::choose(const std::string& name, const std::string& key) {
    selected_ = kept_ = find(name, key);
    return selected_ > 0;
}

bool DeviceChoice::select(int index) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
    selected_ = index;
    return true;
}

int DeviceChoice::find(const std::string& name, const std::string& key) const {
    if (!key.empty())
        for (size_t i = 1; i < entries_.size(); ++i)
            if (entries_[i].key == key) return static_cast<int>(i);
    return indexOfDeviceName(entries_, name);
}

}  // namespace reviv
