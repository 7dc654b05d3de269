/*
 * Accepts a capture format only if it is PCM, mono or stereo, 8 or 16 bits, 1000 to 192000 Hz, and
 * its derived fields match.
 */
#include "platform/WaveIn.h"

namespace reviv {

bool isSupportedCaptureFormat(const CaptureFormat& format) {
    if (format.formatTag != WaveFormatPcm) return false;
    if (format.channels != 1 && format.channels != 2) return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
    if (format.samplesPerSec < 1000 || format.samplesPerSec > 192000) return false;
    if (format.blockAlign != format.channels * format.bitsPerSample / 8) return false;
    // For example, stereo 16-bit at 44100 Hz needs blockAlign 4 and avgBytesPerSec 176400.
    return format.avgBytesPerSec == format.samplesPerSec * format.blockAlign;
}

}  // namespace reviv
