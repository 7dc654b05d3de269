#pragma once
// One INI file on disk: the program's profile or a settings file. Every read
// takes the file as it is now; an absent or unreadable file reads as empty, so
// every key gives the caller's fallback. Every write reads the file, changes
// the entries and saves the whole file as saveWholeFile does (AtomicFile.h); a
// file that exists but cannot be read is never overwritten (its content would
// be lost). A FIFO or a device as the target is written a fresh document.
// Used from the window's thread only.
#include "settings/IniDocument.h"
#include "settings/WriteResult.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace reviv {

// A profile or settings file is a few kilobytes: a larger file reads as
// empty and is never written over.
inline constexpr uint64_t MaxProfileFileBytes = 1024 * 1024;

class Profile {
public:
    explicit Profile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

    // The file's current content; empty when absent or unreadable.
    IniDocument read() const;

    int32_t readInt(std::string_view section, std::string_view key, int32_t fallback) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;

    WriteResult writeString(std::string_view section, std::string_view key, std::string_view value);
    WriteResult writeInt(std::string_view section, std::string_view key, int64_t value);

    // Several entries in one replacement: `edit` changes the document, which
    // is then written back. Not written: the file could not be read or
    // written (the system's reason), or `edit` refused.
    template <typename Edit>
    WriteResult update(Edit&& edit) {
        IniDocument doc;
        if (WriteResult read = readForWriting(doc); !read) return read;
        if (!edit(doc)) return WriteResult{false, "the entry cannot be written"};
        return writeBack(doc);
    }

private:
    WriteResult readForWriting(IniDocument& doc) const;
    WriteResult writeBack(const IniDocument& doc) const;

    std::filesystem::path path_;
};

}  // namespace reviv
