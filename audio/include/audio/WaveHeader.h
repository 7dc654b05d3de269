#pragma once
// The RIFF/WAVE structure of a file: where the sample data lies and in which
// format. The chunk search follows the RIFF rules: a chunk is looked for among
// the children of the "RIFF" form, from a given start up to the end of the
// form (or of the file), stepping over each chunk and its pad byte. "data" is
// looked for only after "fmt ", so a "data" chunk before "fmt " is not found.
#include <cstdint>

#include "audio/WaveFormat.h"

namespace reviv {

class WaveFile;

enum class WaveStatus {
    Ok,
    ReadFailed,   // the file cannot be read where its structure says it must be
    BadFormat,    // not RIFF/WAVE, no usable "fmt " or "data", or an unsupported format
};

struct WaveHeader {
    WaveStatus status = WaveStatus::ReadFailed;
    WaveFormat format;
    uint64_t dataOffset = 0;  // file offset of the first sample byte
    // Size field of the "data" chunk (may exceed the file). A size field of
    // 0xFFFFFFFF, which recorders that stream write before they know the size,
    // means "up to the end of the file": dataSize is then what the file holds
    // after dataOffset, which may pass 4 GiB, and sizeToEnd is set.
    uint64_t dataSize = 0;
    bool sizeToEnd = false;

    static constexpr uint32_t StreamedDataSize = 0xFFFFFFFF;

    static WaveHeader parse(WaveFile& file);
    // For a RIFF/WAVE file in any format: the file offset where its "data"
    // chunk says the sample data ends; 0 for no such file or chunk, or for
    // the streamed size 0xFFFFFFFF.
    static uint64_t declaredDataEnd(WaveFile& file);

    // Playing time of the data: dataSize x 1000 / byte rate, rounded to nearest.
    int32_t lengthMs() const;
};

}  // namespace reviv
