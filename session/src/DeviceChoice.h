#pragma once
// One device list as the user chooses from it: the system's default entry
// first ("Wave Mapper", "MIDI Mapper"), then the devices the system offers.
// Entries that share a description are shown with their identity after it,
// so that two alike devices can be told apart. The selection is remembered by
// the device's identity where it has one, else by its name (case aside), and
// follows its device when the list is made anew.
#include <string>
#include <vector>

namespace reviv {

struct DeviceEntry {
    int id = 0;        // what the device class opens
    std::string name;  // the list's text, and what the profile's name key holds
    std::string key;   // what names the device on its system for good; empty: none
};

class DeviceChoice {
public:
    DeviceChoice(int mapperId, std::string mapperName);

    // The mapper entry and `devices`. The selection stays on its device, or
    // goes to the mapper when that device is gone.
    void list(std::vector<DeviceEntry> devices);
    // Selects the device with identity `key`, else the one named `name`;
    // false, with the mapper selected, when neither is listed.
    bool choose(const std::string& name, const std::string& key);
    // False for an index outside the list (the selection stays).
    bool select(int index);
    // The selection that held last, for a change that had to be undone.
    void keepSelection() { kept_ = selected_; }
    void restoreSelection() { selected_ = kept_; }

    // Nothing was listed yet: the system's devices are not known.
    bool unlisted() const { return !listed_; }
    const std::vector<DeviceEntry>& entries() const { return entries_; }
    int selected() const { return selected_; }
    const DeviceEntry& selectedEntry() const { return entries_[static_cast<size_t>(selected_)]; }
    // The entry of identity `key`, else of `name`; 0 (the mapper) if neither.
    int find(const std::string& name, const std::string& key) const;

private:
    std::vector<DeviceEntry> entries_;
    int selected_ = 0;
    int kept_ = 0;
    bool listed_ = false;
};

}  // namespace reviv
