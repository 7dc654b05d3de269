/*
 * Checks that gmInstruments returns 128 entries, each starting with its own zero-based program
 * number, and that sampled entries across the range have the expected full names.
 */
#include "app/GmInstruments.h"

#include <gtest/gtest.h>

TEST(GmInstruments, HoldsTheNumberedEntriesInProgramOrder) {
    const QStringList entries = reviv::gmInstruments();
    ASSERT_EQ(entries.size(), 128);
    // The separator makes the prefix exact, so "4 - " does not match the start of "40 - Violin".
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(entries[i].startsWith(QStringLiteral("%1 - ").arg(i))) << entries[i].toStdString();

    const std::vector<std::pair<int, const char*>> samples{
        {0, "0 - Acoustic Grand Piano"}, {3, "3 - Honky-tonk Piano"},
        {24, "24 - Acoustic Guitar (nylon)"}, {40, "40 - Violin"},
        {44, "44 - Tremolo Strings"}, {50, "50 - Synth. Strings 1"},
        {87, "87 - Lead 8 (brass + lead)"}, {96, "96 - FX1 (rain)"},
        {111, "111 - Shanai"}, {127, "127 - Gunshot"},
    };
    for (const auto& [index, text] : samples) EXPECT_EQ(entries[index].toStdString(), text);
}
