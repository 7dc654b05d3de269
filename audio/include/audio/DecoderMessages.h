#pragma once
// What a decoding library writes to standard error about the file it reads.
// The MP3 decoder behind the audio file library reports damaged frames there
// as it decodes on, and neither library offers a way to turn that off or to
// ask for it: while a file decodes, such text is kept with the file instead
// (on the thread that decodes it), so that the program passes it on once
// under the file's name, and a file the decoder found damaged does not pass
// as read. Collecting allocates nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace reviv {

class DecoderMessages {
public:
    // From now on text written to standard error (the C library's stream)
    // goes to the DecoderMessages the writing thread listens with, if any,
    // else to file descriptor 2 as before. The program calls it once at
    // start, before it starts threads; later calls do nothing.
    static void captureStandardError();

    // While alive, what the calling thread writes to standard error is
    // kept by `messages`.
    class Listen {
    public:
        explicit Listen(DecoderMessages& messages);
        ~Listen();
        Listen(const Listen&) = delete;
        Listen& operator=(const Listen&) = delete;

    private:
        DecoderMessages* previous_;
    };

    void clear();
    // Text as written: split into lines; a line without its end waits for it.
    void take(std::string_view text);

    bool empty() const { return used_ == 0 && others_ == 0 && pendingLength_ == 0; }
    // A line said "error": the decoder met data it could not decode.
    bool anyError() const { return errors_ > 0; }
    // The lines, each once and without the library's source position or
    // numbers in brackets, in the order they first came, joined by "; ":
    // "dequantization failed! (7 times)".
    std::string summary() const;

    static constexpr size_t MaxTexts = 8;
    static constexpr size_t MaxTextLength = 150;

private:
    void addLine(std::string_view line);

    struct Entry {
        char text[MaxTextLength];
        uint8_t length;
        uint32_t count;
    };
    Entry entries_[MaxTexts] = {};
    size_t used_ = 0;
    uint32_t others_ = 0;  // lines past MaxTexts different ones
    uint32_t errors_ = 0;
    char pending_[MaxTextLength] = {};
    size_t pendingLength_ = 0;
};

}  // namespace reviv
