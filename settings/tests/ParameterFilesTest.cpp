/*
 * Tests the readers and writers of the equalizer, harmonic model and filter files, which hold one
 * whole number per line. The parse cases show the rules for each kind of file. Equalizer lines
 * outside 0..2000 read as 970, and lines that cannot be read, or that are missing, read as 0.
 * Harmonic lines are kept signed and are not checked. Filter lines become 1 for any nonzero value.
 * The rest checks that a saved file reads back the same, that failed reads change nothing, and
 * that a write that runs out of space keeps the old file.
 */
#include "settings/ParameterFiles.h"

#include "FileSizeLimit.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace reviv {
namespace {

using test::slurp;
using test::spill;
using test::TempFolder;

// Each value is followed by end, the last one included, so lines({"1", "2"}, "\r\n") gives
// "1\r\n2\r\n".
std::string lines(std::initializer_list<const char*> values, const char* end = "\n") {
    std::string t;
    for (const char* v : values) t += std::string(v) + end;
    return t;
}

// "2001", "-1" and "4294967295" lie outside 0..2000 and read as 970, while "abc" and "" read as 0.
// The CR LF case shows that " 12", "+7" and "1999 " are still accepted, and that "-0" reads as 0.
TEST(ParameterFiles, EqualizerLinesOutsideTheRangeBecomeTheDefaultAndMissingLinesZero) {
    struct Case {
        const char* name;
        std::string text;
        std::array<int32_t, 6> firstSix;
        int32_t rest;
    };
    const Case cases[] = {
        {"ten lines", lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}), {1, 2, 3, 4, 5, 6}, 0},
        {"odd values", lines({"2001", "-1", "0", "abc", "", "2000"}), {970, 970, 0, 0, 0, 2000}, 0},
        {"CR LF", lines({"500", " 12", "-0", "+7", "4294967295", "1999 "}, "\r\n"), {500, 12, 0, 7, 970, 1999}, 0},
        {"empty file", "", {0, 0, 0, 0, 0, 0}, 0},
        {"no final line end", "5\n6", {5, 6, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EqualizerValues v = parseEqualizerText(c.text);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], c.firstSix[i]) << "note " << i;
        // Starting at note 10 skips the lines the ten-line case supplies. From there on no case
        // has a line, so every later note must be 0.
        for (int i = 10; i < NoteCount; ++i) EXPECT_EQ(v[i], c.rest) << "note " << i;
    }
}

// "1500" is kept though it is outside any equalizer range, "12y" reads as its leading 12, "x" and
// "" read as 0, and a fifth line is ignored.
TEST(ParameterFiles, HarmonicModelLinesAreSignedAndUnchecked) {
    struct Case {
        const char* name;
        std::string text;
        HarmonicValues expected;
    };
    const Case cases[] = {
        {"zeros", lines({"0", "0", "0", "0"}), {0, 0, 0, 0}},
        {"out of range kept", lines({"1500", "-5", "860", "200"}), {1500, -5, 860, 200}},
        {"short file, CR LF", "900\r\n860\r\n", {900, 860, 0, 0}},
        {"extra lines ignored", lines({"1", "2", "3", "4", "5"}), {1, 2, 3, 4}},
        {"letters", lines({"x", "12y", "", " -3"}), {0, 12, 0, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseHarmonicModelText(c.text), c.expected);
    }
}

TEST(ParameterFiles, FilterLinesEnableOnAnyNonzeroValue) {
    std::string sevensText;
    for (int i = 0; i < NoteCount; ++i) sevensText += "7\n";
    const FilterFlags sevens = parseFilterText(sevensText);
    for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(sevens[i], 1);

    const FilterFlags empty = parseFilterText("");
    for (int i = 0; i < NoteCount; ++i) EXPECT_EQ(empty[i], 0);

    // "-5" counts as nonzero and gives 1, "abc" gives 0, and "  2" is accepted despite its leading
    // spaces.
    const FilterFlags mixed = parseFilterText("1\r\n0\r\n-5\r\nabc\r\n  2\r\n");
    EXPECT_EQ((std::array<int32_t, 5>{mixed[0], mixed[1], mixed[2], mixed[3], mixed[4]}),
              (std::array<int32_t, 5>{1, 0, 1, 0, 1}));
}

TEST(ParameterFiles, SavedFilesOpenToTheSameValues) {
    TempFolder dir;
    EqualizerValues eq{};
    FilterFlags flags{};
    for (int i = 0; i < NoteCount; ++i) {
        // The values cover the whole 0..2000 range in an uneven order. For example note 21 gives
        // 21 * 97 = 2037, and 2037 % 2001 = 36.
        eq[i] = (i * 97) % 2001;
        flags[i] = (i % 3) == 0;
    }
    const HarmonicValues harmonics{1, 0, 1000, 333};

    ASSERT_TRUE(writeEqualizerFile(dir / "a.equ", eq));
    ASSERT_TRUE(writeHarmonicModelFile(dir / "a.hrm", harmonics));
    ASSERT_TRUE(writeFilterFile(dir / "a.flt", flags));
    // The harmonic file is exactly one decimal number per line, each ending in "\n", with no
    // header.
    EXPECT_EQ(slurp(dir / "a.hrm"), "1\n0\n1000\n333\n");

    EqualizerValues eqBack{};
    HarmonicValues harmonicsBack{};
    FilterFlags flagsBack{};
    ASSERT_TRUE(readEqualizerFile(dir / "a.equ", eqBack));
    ASSERT_TRUE(readHarmonicModelFile(dir / "a.hrm", harmonicsBack));
    ASSERT_TRUE(readFilterFile(dir / "a.flt", flagsBack));
    EXPECT_EQ(eqBack, eq);
    EXPECT_EQ(harmonicsBack, harmonics);
    EXPECT_EQ(flagsBack, flags);

    std::string expectedEq;
    for (int i = 0; i < NoteCount; ++i) expectedEq += std::to_string(eq[i]) + "\n";
    EXPECT_EQ(slurp(dir / "a.equ"), expectedEq);
}

// A read that cannot open its file returns false and leaves the array as it was. dir.path() is a
// folder, so it cannot be read as a filter file, and writing into a folder that does not exist
// fails.
TEST(ParameterFiles, FilesThatCannotBeOpenedLeaveTheValuesAlone) {
    TempFolder dir;
    EqualizerValues eq{};
    eq.fill(123);
    HarmonicValues h{9, 9, 9, 9};
    FilterFlags f{};
    f.fill(1);
    EXPECT_FALSE(readEqualizerFile(dir / "none.equ", eq));
    EXPECT_FALSE(readHarmonicModelFile(dir / "none.hrm", h));
    EXPECT_FALSE(readFilterFile(dir.path(), f));
    EXPECT_EQ(eq[0], 123);
    EXPECT_EQ(h[0], 9);
    EXPECT_EQ(f[0], 1);
    EXPECT_FALSE(writeEqualizerFile(dir / "missing" / "x.equ", eq));

    spill(dir / "short.equ", "5\n");
    // Once a file opens, every value is replaced. Note 1, which the one-line file leaves out,
    // drops from 123 to 0 rather than keeping its old value.
    ASSERT_TRUE(readEqualizerFile(dir / "short.equ", eq));
    EXPECT_EQ(eq[0], 5);
    EXPECT_EQ(eq[1], 0);
}

// A full disk while saving: each writer fails, and the previous file is
// intact with no temporary file beside it.
TEST(ParameterFiles, AFullDiskKeepsThePreviousFiles) {
    TempFolder dir;
    spill(dir / "a.equ", "1\n");
    spill(dir / "a.hrm", "2\n");
    spill(dir / "a.flt", "0\n");
    EqualizerValues eq{};
    eq.fill(2000);
    FilterFlags flags{};
    flags.fill(1);
    {
        // The limit lasts only until the closing brace, so the slurp calls after it are not
        // limited.
        test::FileSizeLimit limit(16);
        EXPECT_FALSE(writeEqualizerFile(dir / "a.equ", eq));
        EXPECT_FALSE(writeHarmonicModelFile(dir / "a.hrm", {1000, 1000, 1000, 1000}));
        EXPECT_FALSE(writeFilterFile(dir / "a.flt", flags));
    }
    EXPECT_EQ(slurp(dir / "a.equ"), "1\n");
    EXPECT_EQ(slurp(dir / "a.hrm"), "2\n");
    EXPECT_EQ(slurp(dir / "a.flt"), "0\n");
    // entriesOf lists names in sorted order. Exactly these three names means no writer left a
    // second file behind.
    EXPECT_EQ(test::entriesOf(dir.path()), (std::vector<std::string>{"a.equ", "a.flt", "a.hrm"}));
}

}  // namespace
}  // namespace reviv
