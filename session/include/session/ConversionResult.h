#pragma once
// How an audio file's conversion ended, as the converter acts on it.

namespace reviv {

enum class ConversionResult {
    None,        // no conversion has ended yet
    Completed,   // the whole file was converted
    Aborted,     // stopped on request
    ReadFailed,  // the file could not be read (said)
    BadFormat,   // the file is no audio the program reads (said); nothing was converted
    // The file failed or ended early after part of it was converted (said):
    // what was found is incomplete and is not to be saved.
    Incomplete,
};

}  // namespace reviv
