/*
 * Reads and writes the profile INI file at path_. Plain reads load and parse the file again on
 * every call, and any read failure gives an empty document, so every fallback applies. For
 * changes, readForWriting loads the document and says whether existing content could not be read,
 * and writeBack saves the whole text through saveWholeFile, reporting the error message on
 * failure.
 */
#include "settings/Profile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/AtomicFile.h"

namespace reviv {

IniDocument Profile::read() const {
    std::string text;
    // Every status other than Read, a missing file or one over MaxProfileFileBytes included, gives
    // an empty document.
    if (readFileContent(path_, text, MaxProfileFileBytes) != ReadStatus::Read) return {};
    return IniDocument::parse(text);
}

int32_t Profile::readInt(std::string_view section, std::string_view key, int32_t fallback) const {
    // Each call reads the file again.
    return read().readInt(section, key, fallback);
}

std::string Profile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
    return read().readString(section, key, fallback);
}

WriteResult Profile::readForWriting(IniDocument& doc) const {
    std::string text;
    // errno is cleared first, so a failure that sets none is reported as EIO rather than as a
    // stale code; it is saved straight after the call.
    errno = 0;
    const ReadStatus status = readFileContent(path_, text, MaxProfileFileBytes);
    const int error = errno;
    doc = status == ReadStatus::Read ? IniDocument::parse(text) : IniDocument{};
    // Only content that could not be read would be lost by writing; a file
    // far larger than a profile is none of ours.
    if (status == ReadStatus::TooLarge) return {false, std::strerror(EFBIG)};
    if (status == ReadStatus::Failed) return {false, std::strerror(error != 0 ? error : EIO)};
    // Every other status, a missing file among them, counts as success with an empty document to
    // write into.
    return {true, {}};
}

WriteResult Profile::writeBack(const IniDocument& doc) const {
    const std::string text = doc.text();
    std::error_code reason;
    if (saveWholeFile(path_, {text}, reason) == SaveStatus::Saved) return {true, {}};
    return {false, reason.message()};
}

WriteResult Profile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    return update([&](IniDocument& doc) { return doc.set(section, key, value); });
}

WriteResult Profile::writeInt(std::string_view section, std::string_view key, int64_t value) {
    return update([&](IniDocument& doc) { return doc.setInt(section, key, value); });
}

}  // namespace reviv
