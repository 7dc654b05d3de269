/*
 * Keeps an INI text as a list of lines, each holding its text and its own line end, so that text()
 * gives back the parsed input exactly, byte-order mark included. Lookups go section by section:
 * findSection finds the first header whose name matches ignoring ASCII case, together with the
 * lines up to the next header, and findEntry finds the first key=value line inside that span.
 * find, readInt and readString build on these two. set edits in place: it rewrites an existing
 * value, inserts a new entry after the section's last entry, or appends a new section at the end.
 * New lines take the first line end the document already uses.
 */
#include "settings/IniDocument.h"

#include "settings/DecimalParse.h"

#include <algorithm>

namespace reviv {

namespace {

// The UTF-8 byte-order mark: parse strips it and keeps it, so that text() can put it back.
constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";

// Only spaces and tabs are stripped, so a stray CR or any other whitespace stays part of the text.
std::string_view trim(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Case is ignored for A to Z only; any other byte, UTF-8 included, must match exactly. For
// example, "Default" matches "DEFAULT".
bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    // The name is whatever lies between '[' and the first ']', and anything after it is ignored,
    // so "[Default] ; x" gives "Default" and "[]" gives an empty name.
    const size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(t.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

// The key and value of a key=value line; comments and other lines give nothing.
std::optional<Entry> entryOf(std::string_view line) {
    const std::string_view t = trim(line);
    // Comment and header lines never count as entries, even when they hold '='.
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
    // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c", and "=x" gives an
    // empty key.
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Entry{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

// set uses this to refuse parts that would split into extra lines.
bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

// Splits on LF only, and a CR just before the LF becomes part of the line end, so "a\r\nb" gives
// {"a","\r\n"} and {"b",""}. A text ending in LF leaves no empty last line, which is why text()
// rebuilds the input exactly.
IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    if (text.starts_with(utf8Bom)) {
        doc.bom_ = utf8Bom;
        text.remove_prefix(utf8Bom.size());
    }
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        if (nl == std::string_view::npos) {
            doc.lines_.push_back({std::string(text), ""});
            break;
        }
        std::string_view body = text.substr(0, nl);
        std::string end = "\n";
        // A CR anywhere else in a line stays in its text.
        if (!body.empty() && body.back() == '\r') {
            body.remove_suffix(1);
            end = "\r\n";
        }
        doc.lines_.push_back({std::string(body), end});
        text.remove_prefix(nl + 1);
    }
    return doc;
}

std::string IniDocument::text() const {
    std::string out = bom_;
    for (const Line& l : lines_) {
        out += l.text;
        out += l.end;
    }
    return out;
}

std::optional<IniDocument::SectionSpan> IniDocument::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i].text);
        if (!name || !sameName(*name, section)) continue;
        size_t end = i + 1;
        while (end < lines_.size() && !sectionName(lines_[end].text)) ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> IniDocument::findEntry(const SectionSpan& span, std::string_view key) const {
    // When a key repeats within the section, only its first line counts.
    for (size_t i = span.header + 1; i < span.end; ++i) {
        const auto e = entryOf(lines_[i].text);
        if (e && sameName(e->key, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string_view> IniDocument::find(std::string_view section, std::string_view key) const {
    const auto span = findSection(section);
    if (!span) return std::nullopt;
    const auto at = findEntry(*span, key);
    if (!at) return std::nullopt;
    // This cannot be empty, because findEntry matched this very line. The returned view points
    // into lines_, so it holds only until the document changes.
    return entryOf(lines_[*at].text)->value;
}

int32_t IniDocument::readInt(std::string_view section, std::string_view key, int32_t fallback) const {
    const auto v = find(section, key);
    // The fallback applies only when the key is absent; a present value that does not parse still
    // goes through parseLeadingSigned.
    return v ? parseLeadingSigned(*v) : fallback;
}

std::string IniDocument::readString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
    const auto v = find(section, key);
    // A key present with an empty value gives an empty string, not the fallback.
    return std::string(v ? *v : fallback);
}

// New lines take the line end the file already uses.
std::string IniDocument::newLineEnd() const {
    // The first line end found wins. An empty document, or one with a single unterminated line,
    // gets LF.
    for (const Line& l : lines_)
        if (!l.end.empty()) return l.end;
    return "\n";
}

// Gives the last line a line end before a line is added after it. A last
// line that ends in a bare CR gets CR LF, so that its CR stays part of it
// rather than becoming the CR of a CR LF.
void IniDocument::endLastLine(const std::string& eol) {
    if (lines_.empty() || !lines_.back().end.empty()) return;
    lines_.back().end = lines_.back().text.ends_with('\r') ? "\r\n" : eol;
}

// Returns false and changes nothing when any part holds CR or LF, when the key is empty, holds '='
// or starts like a comment or header, or when the section holds ']'. Each of these would turn the
// new line into another kind of line.
bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    // The section and key are trimmed just as reading trims them. The value is not trimmed, so
    // blanks around it are written but dropped when it is read back.
    section = trim(section);
    key = trim(key);
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == ';' ||
        key.front() == '#' || key.front() == '[')
        return false;
    if (section.find(']') != std::string_view::npos) return false;

    const std::string eol = newLineEnd();
    if (auto span = findSection(section)) {
        if (const auto at = findEntry(*span, key)) {
            // Keep the stored spelling of the key; only the value changes.
            const std::string storedKey(entryOf(lines_[*at].text)->key);
            // Spacing around '=' is lost on rewrite, so "Key = 5" becomes "Key=7".
            lines_[*at].text = storedKey + "=" + std::string(value);
            return true;
        }
        // Append after the section's last entry, before trailing blank lines
        // and comments that introduce the next section.
        size_t insertAt = span->header + 1;
        // insertAt starts just below the header, so a section without entries gets the entry right
        // under it. With the header at 3, entries at 4 and 5, a blank at 6 and the next header at
        // 7, the entry goes in at 6.
        for (size_t i = span->header + 1; i < span->end; ++i)
            if (entryOf(lines_[i].text)) insertAt = i + 1;
        // Only an insert after the document's last line needs that line to get an end first;
        // otherwise the new text would join it.
        if (insertAt == lines_.size()) endLastLine(eol);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                      Line{std::string(key) + "=" + std::string(value), eol});
        return true;
    }
    // No matching section exists, so a new one goes at the end, separated by a blank line from any
    // non-blank text before it.
    if (!lines_.empty()) {
        endLastLine(eol);
        if (!trim(lines_.back().text).empty()) lines_.push_back({"", eol});
    }
    lines_.push_back({"[" + std::string(section) + "]", eol});
    lines_.push_back({std::string(key) + "=" + std::string(value), eol});
    return true;
}

bool IniDocument::setInt(std::string_view section, std::string_view key, int64_t value) {
    // The full int64_t is written as given; no range is checked here.
    return set(section, key, std::to_string(value));
}

// Names appear in the order they first occur. A later header that differs only in ASCII case is
// left out, and the first spelling is kept.
std::vector<std::string> IniDocument::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        const auto name = sectionName(l.text);
        if (!name) continue;
        const bool seen = std::any_of(out.begin(), out.end(), [&](const std::string& s) { return sameName(s, *name); });
        if (!seen) out.emplace_back(*name);
    }
    return out;
}

// Keys come in file order, repeats included, and only from the first matching section.
std::vector<std::string> IniDocument::keys(std::string_view section) const {
    std::vector<std::string> out;
    const auto span = findSection(section);
    if (!span) return out;
    for (size_t i = span->header + 1; i < span->end; ++i)
        if (const auto e = entryOf(lines_[i].text)) out.emplace_back(e->key);
    return out;
}

}  // namespace reviv
