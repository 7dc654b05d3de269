#pragma once
// A message for the user as the window shows it: the session's text and the
// line under it, where the window words one better. A file no decoder reads
// is refused with the WAV check's message, whose list of formats is the WAV
// layouts read byte for byte; the window lists every format read instead,
// so that the message and the line under it say the same.
#include <QString>
#include <string_view>

namespace reviv {

struct WindowMessage {
    QString text;
    QString cause;
};

WindowMessage windowMessage(std::string_view text, std::string_view cause);

}  // namespace reviv
