#include "settings/Profile.h"

#include "platform/AtomicFile.h"

namespace reviv {

IniDocument Profile::read() const {
    std::string text;
    if (readFileContent(path_, text, MaxProfileFileBytes) != ReadStatus::Read) return {};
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
    const ReadStatus status = readFileContent(path_, text, MaxProfileFileBytes);
    doc = status == ReadStatus::Read ? IniDocument::parse(text) : IniDocument{};
    // Only content that could not be read would be lost by writing; a file
    // far larger than a profile is none of ours.
    return status != ReadStatus::Failed && status != ReadStatus::TooLarge;
}

bool Profile::writeBack(const IniDocument& doc) const {
    return saveWholeFile(path_, doc.text());
}

bool Profile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    return update([&](IniDocument& doc) { return doc.set(section, key, value); });
}

bool Profile::writeInt(std::string_view section, std::string_view key, int64_t value) {
    return update([&](IniDocument& doc) { return doc.setInt(section, key, value); });
}

}  // namespace reviv
