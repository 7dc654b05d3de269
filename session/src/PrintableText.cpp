/*
 * Escapes control bytes so that a path or message shows on one line with nothing hidden.
 */
#include "session/PrintableText.h"

#include <cstdio>

namespace reviv {

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        // Bytes 0x20 and up pass unchanged except DEL, so UTF-8 sequences survive. Byte 0x1B, for
        // example, becomes \x1B.
        if (byte >= 0x20 && byte != 0x7F) {
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\r') {
            out += "\\r";
        } else {
            // Five chars hold a backslash, x, two hex digits and the terminator.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

}  // namespace reviv
