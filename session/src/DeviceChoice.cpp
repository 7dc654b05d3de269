/*
 * Keeps a device list with the mapper always at index 0, the selected index and the user's choice.
 * list, choose and restoreSelection derive the selected index from the choice through find, which
 * prefers the identity key and falls back to the name lookup.
 */
#include "DeviceChoice.h"

#include <utility>

#include "platform/DeviceNames.h"

namespace reviv {

DeviceChoice::DeviceChoice(int mapperId, std::string mapperName) {
    entries_.push_back({mapperId, std::move(mapperName), {}});
    chosen_ = kept_ = entries_.front();
}

void DeviceChoice::list(std::vector<DeviceEntry> devices) {
    // Cuts the list back to the mapper entry before the new devices are appended, so the last
    // listing leaves nothing behind.
    entries_.resize(1);
    listed_ = true;
    for (auto& device : devices) entries_.push_back(std::move(device));
    // Two sources of the same description (two "Monitor of Null Output")
    // would look alike: each such entry shows its identity too.
    std::vector<bool> shared(entries_.size(), false);
    // Example: with the entries A, B, A at indices 1..3, indices 1 and 3 are marked. The one with
    // an empty key becomes "A (3)", and the other gets its key in the brackets.
    for (size_t i = 1; i < entries_.size(); ++i)
        for (size_t j = i + 1; j < entries_.size(); ++j)
            if (entries_[i].name == entries_[j].name) shared[i] = shared[j] = true;
    for (size_t i = 1; i < entries_.size(); ++i)
        if (shared[i])
            entries_[i].name += " (" + (entries_[i].key.empty() ? std::to_string(i) : entries_[i].key) + ")";
    // When the chosen device is missing, find returns 0 and the mapper stands in, while chosen_
    // stays as it was.
    selected_ = isMapper(chosen_) ? 0 : find(chosen_.name, chosen_.key);
}

bool DeviceChoice::choose(const std::string& name, const std::string& key) {
    selected_ = find(name, key);
    // A positive index means a device matched. Otherwise the mapper is chosen when nothing or the
    // mapper's own name was asked for. Any other request is kept under the mapper's id with its
    // name and key.
    if (selected_ > 0)
        chosen_ = entries_[static_cast<size_t>(selected_)];
    else if ((name.empty() && key.empty()) || sameDeviceName(name, entries_.front().name))
        chosen_ = entries_.front();
    else
        chosen_ = {entries_.front().id, name, key};  // missing now, wanted when it comes
    // choose also sets kept_, and select does not, so a later restoreSelection returns to the
    // stored choice.
    kept_ = chosen_;
    return selected_ > 0;
}

bool DeviceChoice::select(int index) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
    selected_ = index;
    chosen_ = entries_[static_cast<size_t>(index)];
    return true;
}

void DeviceChoice::restoreSelection() {
    chosen_ = kept_;
    selected_ = isMapper(chosen_) ? 0 : find(chosen_.name, chosen_.key);
}

// The key search starts at 1, so the mapper entry is never matched by key; the name case goes to
// indexOfDeviceName.
int DeviceChoice::find(const std::string& name, const std::string& key) const {
    if (!key.empty())
        for (size_t i = 1; i < entries_.size(); ++i)
            if (entries_[i].key == key) return static_cast<int>(i);
    return indexOfDeviceName(entries_, name);
}

}  // namespace reviv
