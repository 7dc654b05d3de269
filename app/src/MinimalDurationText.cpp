#include "app/MinimalDurationText.h"

#include <cerrno>
#include <cstdlib>

#include "settings/SettingsModel.h"

namespace reviv {

MinimalDurationEdit minimalDurationEdit(const std::string& text, int32_t storedMs) {
    MinimalDurationEdit edit;
    if (text.empty()) {
        edit.acceptedMs = 0;
        return edit;
    }
    // A signed decimal number whose unsigned decimal form gives back the text
    // exactly: no sign, no leading zeros or blanks, nothing after it.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    const bool parsed = errno == 0 && end != text.c_str() && *end == '\0';
    const auto asUnsigned = static_cast<unsigned long>(static_cast<uint32_t>(value));
    if (parsed && std::to_string(asUnsigned) == text && asUnsigned <= static_cast<unsigned long>(MaxMinimalDurationMs)) {
        edit.acceptedMs = static_cast<int32_t>(asUnsigned);
        if (asUnsigned == 0) edit.replaceText = std::string();  // "0" is shown as an empty edit
        return edit;
    }
    if (storedMs != 0) {
        const std::string shown = std::to_string(static_cast<uint32_t>(storedMs));
        if (text != shown) edit.replaceText = shown;
    } else {
        edit.replaceText = std::string();
    }
    return edit;
}

}  // namespace reviv
