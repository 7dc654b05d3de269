#pragma once
// One device list as the user chooses from it: the system's default entry
// first ("Wave Mapper", "MIDI Mapper"), then the devices the system offers.
// Entries that share a description are shown with their identity after it,
// so that two alike devices can be told apart. The selection is remembered by
// the device's identity where it has one, else by its name (case aside), and
// follows its device when the list is made anew.
//
// The user's choice is kept apart from the selection: while the chosen
// device is missing (its server is down, it is unplugged) the mapper stands
// in for it, and the chosen device is selected again as soon as it is
// listed. The choice changes only by choose() and select(), never because a
// device went away; it is what the profile keeps.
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

    // The mapper entry and `devices`. The chosen device is selected where it
    // is listed, else the mapper stands in for it.
    void list(std::vector<DeviceEntry> devices);
    // The stored choice: selects the device with identity `key`, else the one
    // named `name`; false, with the mapper standing in, when neither is
    // listed (the choice is kept for when it is).
    bool choose(const std::string& name, const std::string& key);
    // The user's pick; false for an index outside the list (nothing changes).
    bool select(int index);
    // The choice that held last, for a change that had to be undone.
    void keepSelection() { kept_ = chosen_; }
    void restoreSelection();

    // The user's choice: its name and identity as the profile keeps them.
    const DeviceEntry& chosen() const { return chosen_; }
    // The mapper is selected in place of a chosen device that is not listed.
    bool standingIn() const { return selected_ == 0 && !isMapper(chosen_); }

    // Nothing was listed yet: the system's devices are not known.
    bool unlisted() const { return !listed_; }
    const std::vector<DeviceEntry>& entries() const { return entries_; }
    int selected() const { return selected_; }
    const DeviceEntry& selectedEntry() const { return entries_[static_cast<size_t>(selected_)]; }
    // The entry of identity `key`, else of `name`; 0 (the mapper) if neither.
    int find(const std::string& name, const std::string& key) const;

private:
    bool isMapper(const DeviceEntry& e) const { return e.key.empty() && e.name == entries_.front().name; }

    std::vector<DeviceEntry> entries_;
    int selected_ = 0;
    DeviceEntry chosen_;  // the user's choice (its id unused)
    DeviceEntry kept_;
    bool listed_ = false;
};

}  // namespace reviv
