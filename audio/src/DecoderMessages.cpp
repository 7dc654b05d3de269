#include "audio/DecoderMessages.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace reviv {

namespace {

thread_local DecoderMessages* listening = nullptr;

// The write function of the stream that stands in for standard error. The
// C library calls it under the stream's own lock, once per formatted write
// (the stream is unbuffered), on the writing thread.
ssize_t writeStandardError(void*, const char* text, size_t size) {
    if (DecoderMessages* messages = listening) {
        messages->take(std::string_view(text, size));
        return static_cast<ssize_t>(size);
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDERR_FILENO, text + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && text.substr(0, start.size()) == start;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

}  // namespace

void DecoderMessages::captureStandardError() {
    static std::once_flag once;
    std::call_once(once, [] {
        cookie_io_functions_t functions{};
        functions.write = writeStandardError;
        std::FILE* stream = fopencookie(nullptr, "w", functions);
        if (!stream) return;  // text then reaches the terminal as before
        std::setvbuf(stream, nullptr, _IONBF, 0);
        std::fflush(stderr);
        // The C library lets a program set its standard streams.
        stderr = stream;
    });
}

DecoderMessages::Listen::Listen(DecoderMessages& messages) : previous_(listening) { listening = &messages; }

DecoderMessages::Listen::~Listen() { listening = previous_; }

void DecoderMessages::clear() {
    used_ = 0;
    others_ = 0;
    errors_ = 0;
    pendingLength_ = 0;
}

void DecoderMessages::take(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view piece = text.substr(0, end);
        // Past the room for a line the rest of it is left out.
        const size_t room = sizeof pending_ - pendingLength_;
        const size_t copied = std::min(room, piece.size());
        std::memcpy(pending_ + pendingLength_, piece.data(), copied);
        pendingLength_ += copied;
        if (end == std::string_view::npos) return;
        addLine(std::string_view(pending_, pendingLength_));
        pendingLength_ = 0;
        text.remove_prefix(end + 1);
    }
}

void DecoderMessages::addLine(std::string_view line) {
    line = trimmed(line);
    // "[src/file.c:function():123] error: what": the position means nothing
    // to the user; the kind decides.
    if (startsWith(line, "[")) {
        const size_t close = line.find("] ");
        if (close != std::string_view::npos) line = trimmed(line.substr(close + 2));
    }
    bool error = false;
    for (const std::string_view kind : {"error:", "Error:", "ERROR:"}) {
        if (startsWith(line, kind)) {
            line = trimmed(line.substr(kind.size()));
            error = true;
        }
    }
    for (const std::string_view kind : {"warning:", "Warning:", "Note:", "note:"}) {
        if (startsWith(line, kind)) line = trimmed(line.substr(kind.size()));
    }
    if (line.empty()) return;
    errors_ += error;
    // Numbers in brackets differ from frame to frame ("part2_3_length (3709)
    // too large for available bit count (2016)"): without them the same
    // fault is one line with a count.
    char plain[MaxTextLength];
    size_t length = 0;
    for (size_t i = 0; i < line.size() && length < sizeof plain; ++i) {
        if (line[i] == ' ' && i + 2 < line.size() && line[i + 1] == '(') {
            size_t j = i + 2;
            while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
            if (j > i + 2 && j < line.size() && line[j] == ')') {
                i = j;
                continue;
            }
        }
        plain[length++] = line[i];
    }
    line = std::string_view(plain, length);
    for (size_t i = 0; i < used_; ++i) {
        if (std::string_view(entries_[i].text, entries_[i].length) == line) {
            ++entries_[i].count;
            return;
        }
    }
    if (used_ == MaxTexts) {
        ++others_;
        return;
    }
    Entry& entry = entries_[used_++];
    std::memcpy(entry.text, line.data(), line.size());
    entry.length = static_cast<uint8_t>(line.size());
    entry.count = 1;
}

std::string DecoderMessages::summary() const {
    std::string text;
    const auto add = [&text](std::string_view line, uint32_t count) {
        // A sentence's full stop goes where the next one starts; "..." stays.
        if (line.size() > 1 && line.back() == '.' && line[line.size() - 2] != '.') line.remove_suffix(1);
        if (!text.empty()) text += "; ";
        text += line;
        if (count > 1) text += " (" + std::to_string(count) + " times)";
    };
    for (size_t i = 0; i < used_; ++i) add(std::string_view(entries_[i].text, entries_[i].length), entries_[i].count);
    if (pendingLength_ > 0) add(trimmed(std::string_view(pending_, pendingLength_)), 1);
    if (others_ > 0) text += "; " + std::to_string(others_) + " more line" + (others_ == 1 ? "" : "s");
    return text;
}

}  // namespace reviv
