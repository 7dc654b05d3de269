/*
 * Tests IniDocument. Lookups ignore case and the blanks around section names, keys and values.
 * Only the first section of a name and the first entry of a key count. set either rewrites one
 * line or appends one, keeping every other byte, the file's line ends and a byte order mark. Any
 * change that would alter the file's structure is refused and leaves the text as it was.
 */
#include "settings/IniDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reviv {
namespace {

TEST(IniDocument, FindsEntriesWithoutRegardToCaseAndTrimsAroundNamesAndValues) {
    const IniDocument doc = IniDocument::parse(
        "; leading comment\n"
        "orphan=1\n"
        "[Default]\n"
        "Gate=300\n"
        "  Tune Position  =  150  \n"
        "; Sensitivity=1\n"
        "Volume=12\n"
        "Volume=99\n"
        "[ working directory ]\n"
        "Wave Files=/home/me/Samples\n"
        "[DEFAULT]\n"
        "Sharpness=7\n");
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Blanks inside the brackets are trimmed too, so "[ working directory ]" is found as Working
    // Directory. Lines before any section belong to no section.
    const Case cases[] = {
        {"Default", "Gate", "300"},
        {"default", "GATE", "300"},
        {"Default", "tune position", "150"},
        {"Default", "Volume", "12"},          // first entry wins
        {"Default", "Sensitivity", std::nullopt},  // commented out
        {"Default", "orphan", std::nullopt},  // before any section
        {"Default", "Sharpness", std::nullopt},  // in a later duplicate section
        {"Working Directory", "wave files", "/home/me/Samples"},
        {"Missing", "Gate", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        const auto v = doc.find(c.section, c.key);
        // This is an ASSERT, so a value that is absent when one is expected stops the case before
        // the dereference below.
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_EQ(std::string(*v), *c.value);
        }
    }
}

TEST(IniDocument, ReadIntTakesTheLeadingSignedNumberOrTheFallback) {
    const IniDocument doc = IniDocument::parse(
        "[Default]\nA=-120\nB=  42 dB\nC=abc\nD=\nE=+7x\nF=99999999999\n");
    struct Case {
        const char* key;
        int32_t expected;
    };
    // An absent key gives the fallback. An entry without a number gives 0, and too large a number
    // clamps to INT32_MAX.
    const Case cases[] = {{"A", -120}, {"B", 42},  {"C", 0}, {"D", 0},
                          {"E", 7},    {"F", INT32_MAX}, {"absent", -777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(doc.readInt("Default", c.key, -777), c.expected);
    }
    // readString returns the whole trimmed value, including text after the number.
    EXPECT_EQ(doc.readString("Default", "B", "x"), "42 dB");
    EXPECT_EQ(doc.readString("Default", "absent", "fallback"), "fallback");
    EXPECT_EQ(IniDocument{}.readInt("Default", "A", -1), -1);
}

TEST(IniDocument, SetReplacesOneEntryInPlaceAndKeepsEveryOtherByte) {
    const std::string original =
        "; my notes\r\n"
        "[Default]\r\n"
        "GATE = 300\r\n"
        "Unknown=keep me\r\n"
        "\r\n"
        "[Other]\r\n"
        "Gate=5\r\n";
    IniDocument doc = IniDocument::parse(original);
    // The section and key match regardless of case. The rewritten line keeps the file's spelling
    // GATE, drops the blanks around "=", keeps CR LF, and leaves the Gate entry of [Other] alone.
    ASSERT_TRUE(doc.set("default", "Gate", "800"));
    EXPECT_EQ(doc.text(),
              "; my notes\r\n"
              "[Default]\r\n"
              "GATE=800\r\n"
              "Unknown=keep me\r\n"
              "\r\n"
              "[Other]\r\n"
              "Gate=5\r\n");
}

TEST(IniDocument, SetAppendsToTheSectionOrCreatesIt) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // A new entry goes right after the section's last entry, before blank lines and comments. A
    // new section is added after a blank line. A missing final line end is added first, and the
    // file's CR LF style and byte order mark are kept.
    const Case cases[] = {
        {"empty document", "", "[Default]\nGate=1\n"},
        {"after the last entry, before the blank line",
         "[Default]\nA=1\n\n; next\n[Other]\nB=2\n",
         "[Default]\nA=1\nGate=1\n\n; next\n[Other]\nB=2\n"},
        {"section without entries", "[Default]\n[Other]\n", "[Default]\nGate=1\n[Other]\n"},
        {"new section after other content", "[Other]\nB=2\n", "[Other]\nB=2\n\n[Default]\nGate=1\n"},
        {"last line without line end", "[Default]\nA=1", "[Default]\nA=1\nGate=1\n"},
        {"keeps CR LF files CR LF", "[Other]\r\nB=2\r\n", "[Other]\r\nB=2\r\n\r\n[Default]\r\nGate=1\r\n"},
        {"keeps a byte order mark", "\xEF\xBB\xBF[Default]\nA=1\n", "\xEF\xBB\xBF[Default]\nA=1\nGate=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument doc = IniDocument::parse(c.before);
        ASSERT_TRUE(doc.set("Default", "Gate", "1"));
        EXPECT_EQ(doc.text(), c.after);
        // Parsing the edited text again proves the added line reads back as 1.
        EXPECT_EQ(IniDocument::parse(doc.text()).readInt("Default", "Gate", -1), 1);
    }
}

// A last line that ends in a bare CR, with no newline after it, keeps its
// bytes when a line is added after it: its CR does not become part of a CR LF.
TEST(IniDocument, ALastLineEndingInABareCrKeepsItsBytes) {
    for (const std::string_view text : {"[Default]\nWaveIn Device=Mic\r", "[Default]\r\nWaveIn Device=Mic\r"}) {
        IniDocument doc = IniDocument::parse(text);
        // A CR with no newline after it is not a line end, so it stays part of the value.
        ASSERT_EQ(doc.readString("Default", "WaveIn Device", ""), "Mic\r");
        ASSERT_TRUE(doc.setInt("Default", "Loop", 1));
        const IniDocument saved = IniDocument::parse(doc.text());
        EXPECT_EQ(saved.readString("Default", "WaveIn Device", ""), "Mic\r") << doc.text();
        EXPECT_EQ(saved.readInt("Default", "Loop", 0), 1);
        // The original bytes must remain a prefix: the added line end goes after the bare CR
        // instead of pairing with it.
        EXPECT_TRUE(doc.text().starts_with(text));
    }
    // The same holds when a whole new section is appended after such a line.
    IniDocument other = IniDocument::parse("[Default]\nGate=5\r");
    ASSERT_TRUE(other.setInt("Other", "Key", 2));
    EXPECT_EQ(IniDocument::parse(other.text()).readString("Default", "Gate", ""), "5\r");
}

TEST(IniDocument, RefusesWhatWouldBreakTheFile) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Refused: line breaks or a CR in a value; "=", a leading ";" or "[", and empty or blank keys;
    // "]" or a line break in a section name.
    const Case cases[] = {
        {"Default", "Gate", "1\n[Evil]\nX=1"},
        {"Default", "Gate", "1\r"},
        {"Default", "a=b", "1"},
        {"Default", "", "1"},
        {"Default", "   ", "1"},
        {"Default", ";comment", "1"},
        {"Default", "[x", "1"},
        {"De]fault", "Gate", "1"},
        {"Default\n", "Gate", "1"},
    };
    const std::string original = "[Default]\nGate=300\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "|" + c.key + "|" + c.value);
        IniDocument doc = IniDocument::parse(original);
        EXPECT_FALSE(doc.set(c.section, c.key, c.value));
        // A refused set leaves the text byte for byte as it was.
        EXPECT_EQ(doc.text(), original);
    }
}

TEST(IniDocument, ListsSectionsAndKeysInFileOrder) {
    const IniDocument doc = IniDocument::parse("[B]\ny=1\nx=2\n[A]\n[b]\nz=3\n");
    // Each section name is listed once, in its first spelling. The later [b] adds nothing, so its
    // key z is not among the keys of b.
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(doc.keys("b"), (std::vector<std::string>{"y", "x"}));
    EXPECT_TRUE(doc.keys("none").empty());
}

}  // namespace
}  // namespace reviv
