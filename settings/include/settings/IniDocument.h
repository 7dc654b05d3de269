#pragma once
// The text of one INI file held in memory: "[Section]" lines and key=value
// entries. Sections and keys match without regard to ASCII case; the first
// occurrence wins. Setting a value rewrites only that entry (or appends it to
// its section, or appends the section); every other line, comments and
// unknown entries included, is kept byte for byte, line ends included.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reviv {

class IniDocument {
public:
    IniDocument() = default;
    static IniDocument parse(std::string_view text);

    // The whole file as it is to be written.
    std::string text() const;

    // The trimmed value text of an entry, or nothing when absent.
    std::optional<std::string_view> find(std::string_view section, std::string_view key) const;

    // The leading signed decimal number of the value; `fallback` when absent.
    int32_t readInt(std::string_view section, std::string_view key, int32_t fallback) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;

    // Replaces or adds one entry. Returns false, changing nothing, when the
    // names or the value cannot be stored in this format (line breaks, an
    // empty key, "=" in a key, "]" in a section name).
    bool set(std::string_view section, std::string_view key, std::string_view value);
    bool setInt(std::string_view section, std::string_view key, int64_t value);

    // Names of the sections in file order (first occurrence of each).
    std::vector<std::string> sections() const;
    // Keys of one section in file order.
    std::vector<std::string> keys(std::string_view section) const;

private:
    struct Line {
        std::string text;   // without its line end
        std::string end;    // "\n", "\r\n" or "" for a last line without one
    };
    struct SectionSpan {
        size_t header;      // index of the "[...]" line
        size_t end;         // one past its last line
    };

    std::optional<SectionSpan> findSection(std::string_view section) const;
    std::optional<size_t> findEntry(const SectionSpan& span, std::string_view key) const;
    std::string newLineEnd() const;
    void endLastLine(const std::string& eol);

    std::string bom_;
    std::vector<Line> lines_;
};

}  // namespace reviv
