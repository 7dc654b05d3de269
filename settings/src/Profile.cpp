#include "settings/Profile.h"

#include "settings/AtomicFile.h"

namespace reviv {

IniDocument Profile::read() const {
    std::string text;
    bool missing = false;
    if (!readWholeFile(path_, text, missing)) return {};
    return IniDocument::parse(text);
}

int32_t Profile::readInt(std::string_view section, std::string_view key, int32_t fallback) const {
    return read().readInt(section, key, fallback);
}

std::string Profile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
    return read().readString(section, key, fallback);
}

bool Profile::readForWriting(IniDocument& doc) const {
    std::string text;
    bool missing = false;
    if (readWholeFile(path_, text, missing)) {
        doc = IniDocument::parse(text);
        return true;
    }
    doc = {};
    return missing;
}

bool Profile::writeBack(const IniDocument& doc) const {
    return replaceFileAtomically(path_, doc.text());
}

bool Profile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    return update([&](IniDocument& doc) { return doc.set(section, key, value); });
}

bool Profile::writeInt(std::string_view section, std::string_view key, int64_t value) {
    return update([&](IniDocument& doc) { return doc.setInt(section, key, value); });
}

}  // namespace reviv
