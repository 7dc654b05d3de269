// The device lists the user chooses from: the mapper entry first, the stored
// choice found by identity or name, alike devices told apart, and the
// selection following its device when the system lists them anew.
#include "DeviceChoice.h"

#include <gtest/gtest.h>

namespace reviv {
namespace {

DeviceChoice inputs(std::vector<DeviceEntry> devices) {
    DeviceChoice choice(-1, "Wave Mapper");
    choice.list(std::move(devices));
    return choice;
}

TEST(DeviceChoice, TheStoredChoiceIsFoundByItsNameIgnoringCaseElseTheMapper) {
    const struct {
        const char* stored;
        int selected;
    } cases[] = {
        {"Built-in Microphone", 1},
        {"MONITOR OF SPEAKERS", 2},  // without regard to case
        {"Monitor of", 0},           // whole names only
        {"USB Headset", 0},          // gone: the mapper
        {"Wave Mapper", 0},          // the mapper is not looked up
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        DeviceChoice choice = inputs({{0, "Built-in Microphone", {}}, {1, "Monitor of Speakers", {}}});
        EXPECT_EQ(choice.choose(c.stored, {}), c.selected > 0);
        EXPECT_EQ(choice.selected(), c.selected);
        ASSERT_EQ(choice.entries().size(), 3u);
        EXPECT_EQ(choice.entries()[0].id, -1);
        EXPECT_EQ(choice.entries()[0].name, "Wave Mapper");
    }
}

// Two sources of one description are listed apart, each with its identity;
// the stored identity finds its device again wherever it is listed, and a
// profile from before identities finds it by name.
TEST(DeviceChoice, DevicesSharingADescriptionAreToldApartAndFoundByIdentity) {
    DeviceChoice choice = inputs({{0, "Monitor of Null Output", "null.monitor"},
                                  {1, "Built-in Microphone", "alsa_input.pci"},
                                  {2, "Monitor of Null Output", "null2.monitor"}});
    ASSERT_TRUE(choice.choose("Monitor of Null Output", "null2.monitor"));
    ASSERT_EQ(choice.entries().size(), 4u);
    EXPECT_EQ(choice.entries()[1].name, "Monitor of Null Output (null.monitor)");
    EXPECT_EQ(choice.entries()[2].name, "Built-in Microphone");
    EXPECT_EQ(choice.entries()[3].name, "Monitor of Null Output (null2.monitor)");
    EXPECT_EQ(choice.selected(), 3);
    EXPECT_EQ(choice.selectedEntry().id, 2);

    // Listed in another order: still the same device.
    choice.list({{0, "Monitor of Null Output", "null2.monitor"}, {1, "Monitor of Null Output", "null.monitor"}});
    EXPECT_EQ(choice.selected(), 1);
    EXPECT_EQ(choice.selectedEntry().key, "null2.monitor");
    EXPECT_EQ(choice.selectedEntry().id, 0);

    DeviceChoice old = inputs({{0, "Monitor of Null Output", "null.monitor"}, {1, "Built-in Microphone", "pci"}});
    ASSERT_TRUE(old.choose("Built-in Microphone", {}));
    EXPECT_EQ(old.selectedEntry().key, "pci");
}

// Devices plugged in or out: the selection stays on its device, or falls
// back to the mapper when it is gone; so does the selection kept for undoing.
TEST(DeviceChoice, ListedAnewTheSelectionFollowsItsDevice) {
    DeviceChoice choice = inputs({{0, "Built-in Microphone", {}}, {1, "Monitor of Speakers", {}}});
    ASSERT_TRUE(choice.select(2));
    choice.keepSelection();
    choice.list({{0, "USB Microphone", {}}, {1, "Built-in Microphone", {}}, {2, "Monitor of Speakers", {}}});
    EXPECT_EQ(choice.selected(), 3);
    EXPECT_EQ(choice.selectedEntry().id, 2);
    ASSERT_TRUE(choice.select(1));
    choice.restoreSelection();
    EXPECT_EQ(choice.selected(), 3) << "the kept selection followed its device too";

    choice.list({{0, "USB Microphone", {}}});
    EXPECT_EQ(choice.selected(), 0);
    EXPECT_EQ(choice.entries().size(), 2u);
    EXPECT_FALSE(choice.select(2));
    EXPECT_FALSE(choice.select(-1));
    EXPECT_EQ(choice.selected(), 0);
}

// The user's choice outlives its device: while it is not listed the mapper
// stands in, the choice stays what it was, and the device is selected again
// once it is listed. Only a pick of the user's own changes the choice.
TEST(DeviceChoice, TheChoiceOutlivesItsDevice) {
    const struct {
        const char* stored;
        const char* key;
        bool standingIn;
        const char* chosen;
    } cases[] = {
        {"USB Headset", "usb.key", true, "USB Headset"},
        {"Wave Mapper", "", false, "Wave Mapper"},
        {"wave mapper", "", false, "Wave Mapper"},
        {"", "", false, "Wave Mapper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        DeviceChoice choice = inputs({});
        EXPECT_FALSE(choice.choose(c.stored, c.key));
        EXPECT_EQ(choice.standingIn(), c.standingIn);
        EXPECT_EQ(choice.chosen().name, c.chosen);
        choice.list({{0, "Built-in Microphone", "pci"}, {1, "USB Headset", "usb.key"}});
        EXPECT_EQ(choice.selected(), c.standingIn ? 2 : 0);
        EXPECT_FALSE(choice.standingIn());
        choice.list({});
        EXPECT_EQ(choice.selected(), 0);
        EXPECT_EQ(choice.chosen().name, c.chosen);
    }
    DeviceChoice choice = inputs({{0, "USB Headset", "usb.key"}});
    ASSERT_TRUE(choice.choose("USB Headset", "usb.key"));
    ASSERT_TRUE(choice.select(0));  // the user's pick
    choice.list({{0, "Built-in Microphone", "pci"}, {1, "USB Headset", "usb.key"}});
    EXPECT_EQ(choice.selected(), 0);
    EXPECT_EQ(choice.chosen().name, "Wave Mapper");
}

}  // namespace
}  // namespace reviv
