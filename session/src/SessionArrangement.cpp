// The document saved with a tempo, bars, a key, a grid or a scale.
#include <filesystem>

#include "SessionParts.h"
#include "music/ArrangedFile.h"
#include "session/Session.h"

namespace reviv {

SaveResult Session::saveDocument(const std::string& path, const music::Arrangement& arrangement) {
    // An empty arrangement falls back to the plain save. Otherwise the document is checked, its
    // image is rearranged into new bytes, and those bytes are written.
    if (!arrangement.any()) return saveDocument(path);
    Parts& p = *parts_;
    if (const char* problem = SmfWriter::checkDocument(p.document)) return SaveResult{false, problem};
    const auto arranged = music::arrangeFile({p.document.image(), p.document.imageSize()}, arrangement);
    if (!arranged) return SaveResult{false, "Invalid data for saving."};
    // The title changes even when the save then fails. The modified flag is cleared and the folder
    // is remembered only after a successful write.
    p.documentTitle = std::filesystem::path(path).stem().string();
    const SaveResult saved =
        SmfWriter::saveImage(arranged->bytes.data(), static_cast<uint32_t>(arranged->bytes.size()), path);
    if (saved.ok) {
        p.recorder.clearRecordModified();
        p.documentFolder = folderOf(path);
    }
    p.changed();
    return saved;
}

}  // namespace reviv
