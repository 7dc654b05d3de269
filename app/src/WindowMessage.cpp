#include "app/WindowMessage.h"

#include "audio/WaveMessages.h"

namespace reviv {

namespace {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

WindowMessage windowMessage(std::string_view text, std::string_view cause) {
    WindowMessage shown{fromUtf8(text), fromUtf8(cause)};
    if (text != wave_messages::BadFormat) return shown;
    shown.text = QStringLiteral(
        "Bad wave file format. Supported formats: WAV of any encoding, FLAC, Ogg Vorbis, Opus, MP3 and AIFF.");
    // The formats once are enough: the line under it keeps the file and the reason.
    const qsizetype list = shown.cause.indexOf(QStringLiteral(" (the formats read are "));
    const qsizetype end = list < 0 ? -1 : shown.cause.indexOf(QStringLiteral("): "), list);
    if (end >= 0) shown.cause.remove(list, end + 1 - list);
    return shown;
}

}  // namespace reviv
