/*
 * Turns the options' inputs and -r folders into a batch plan: the jobs with their output paths,
 * the files no output may overwrite, and the reasons a job may not run. Folders are searched
 * recursively and their entries sorted, so the order depends only on the names found; --shard
 * picks jobs by their place in that order. Output names are chosen once every input is known.
 * Inputs that would share a name keep their extensions, and a name still shared after that refuses
 * its jobs. Entries that could not be read become refused jobs of their own.
 */
#include "cli/BatchPlan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "session/AudioFiles.h"
#include "session/PrintableText.h"

namespace reviv::cli {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct Found {
    // relativeFolder is empty for an input named on the command line, so its output goes straight
    // into the output folder.
    fs::path input;
    fs::path relativeFolder;  // below the output folder
};

struct Unreadable {
    fs::path path;
    std::string reason;
};

// The audio files below `folder` (sub-folders followed, links to folders not),
// and what could not be looked at there.
void search(const fs::path& folder, const fs::path& top, std::vector<Found>& found, std::vector<Unreadable>& failed) {
    std::error_code ec;
    // The error-code forms are used, so an unreadable folder is recorded in `failed` instead of
    // throwing.
    fs::directory_iterator it(folder, ec);
    std::vector<fs::path> folders;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& entry = it->path();
        std::error_code typeError;
        // symlink_status looks at the entry itself, so a link to a folder is not a directory here
        // and is never followed. Such a link goes on through the name test and stat like a file.
        const fs::file_status own = it->symlink_status(typeError);
        if (fs::is_directory(own)) {
            folders.push_back(entry);
            continue;
        }
        if (!isAudioFileName(entry.filename().string())) continue;
        struct stat st {};
        // stat follows links: a link to a regular audio file is accepted, and a link that leads
        // nowhere is recorded with errno's reason.
        if (::stat(entry.c_str(), &st) != 0) {
            failed.push_back({entry, fs::is_symlink(own) ? std::string("a symbolic link to nothing (") +
                                                               std::strerror(errno) + ")"
                                                         : std::string(std::strerror(errno))});
            continue;
        }
        // Only regular files are taken; anything else with an audio name is passed over silently.
        // For example, top "in" and folder "in/a/b" give the relative folder "a/b".
        if (S_ISREG(st.st_mode)) found.push_back({entry, folder.lexically_relative(top)});
    }
    // Set when the listing could not start or broke off part way; what was listed before that is
    // still used.
    if (ec) failed.push_back({folder, "the folder cannot be read: " + ec.message()});
    std::sort(folders.begin(), folders.end());
    // Sub-folders are searched after this folder's files, in sorted order.
    for (const fs::path& sub : folders) search(sub, top, found, failed);
}

}  // namespace

bool isAudioFileName(const std::string& name) {
    // The extension is lowercased and compared without its dot, so "Take.FLAC" matches "flac". A
    // name with no extension, or with only a dot, has fewer than 2 characters here and is not an
    // audio file.
    const std::string ext = lower(fs::path(name).extension().string());
    if (ext.size() < 2) return false;
    const std::string_view bare = std::string_view(ext).substr(1);
    const auto extensions = audioFileExtensions();
    return std::find(extensions.begin(), extensions.end(), bare) != extensions.end();
}

BatchPlan planBatch(const Options& options) {
    BatchPlan plan;
    std::vector<Found> found;
    std::vector<Unreadable> unreadable;
    // Named inputs are taken as given and keep their order; they are not checked here.
    for (const std::string& input : options.inputs) found.push_back({input, {}});
    for (const std::string& folder : options.folders) {
        std::error_code ec;
        // A -r that is not a folder stops the whole plan with that error.
        if (!fs::is_directory(folder, ec)) {
            plan.error = "-r " + printable(folder) + ": not a folder";
            return plan;
        }
        std::vector<Found> inFolder;
        search(folder, folder, inFolder, unreadable);
        // Sorted by full path, so each -r folder's files come in one order on every run.
        std::sort(inFolder.begin(), inFolder.end(), [](const Found& a, const Found& b) { return a.input < b.input; });
        found.insert(found.end(), inFolder.begin(), inFolder.end());
    }
    // Each input and the settings file go into the kept files, and checkOutput refuses an output
    // that is any of them.
    for (const Found& f : found) plan.keep.add({f.input.string(), "the input file " + printable(f.input.string())});
    plan.keep.add({options.settingsPath, "the settings file"});

    // NAME.mid after the input's name without its extension; where two
    // inputs would share that, each keeps its extension (NAME.flac.mid).
    const auto outputFor = [&](const Found& f, bool keepExtension) {
        // For example, output folder "out", relative folder "a" and input "song.flac" give
        // "out/a/song.mid", or "out/a/song.flac.mid" when the extension is kept.
        const fs::path name = keepExtension ? f.input.filename() : f.input.stem();
        return (fs::path(options.outDir) / f.relativeFolder / name).lexically_normal().string() + ".mid";
    };
    std::map<std::string, int> plainUses;
    // Counts each plain name first. For example, "x.wav" and "x.flac" in one folder both give
    // "x.mid", so both keep their extensions: "x.wav.mid" and "x.flac.mid".
    for (const Found& f : found) ++plainUses[outputFor(f, false)];
    std::map<std::string, int> uses;
    std::vector<std::string> outputs;
    for (const Found& f : found) {
        const std::string plain = outputFor(f, false);
        outputs.push_back(plainUses[plain] > 1 ? outputFor(f, true) : plain);
        // A name still used twice, for example the same input given twice, refuses both jobs
        // below.
        ++uses[outputs.back()];
    }
    // The size before sharding, which convertBatch uses to tell an empty shard from an empty
    // batch.
    plan.batchSize = found.size();
    for (size_t k = 0; k < found.size(); ++k) {
        // Keeps the places equal to the index modulo the count: --shard 1/3 keeps places 1, 4, 7
        // and so on.
        if (options.shard && k % static_cast<size_t>(options.shard->count) != static_cast<size_t>(options.shard->index))
            continue;
        BatchJob job{found[k].input.string(), outputs[k], {}};
        // The shared name is checked first, then a refused output. An existing MIDI file is kept,
        // and a broken one refused, only without --force.
        const OutputCheck check = checkOutput(job.output, plan.keep);
        if (uses[job.output] > 1)
            job.refusal = printable(job.output) + " would be written for more than one input";
        else if (check.state == OutputState::Refused)
            job.refusal = refusalMessage(job.output, check);
        else if (!options.force && check.state == OutputState::MidiFile)
            job.kept = true;  // a batch run again goes on where it stopped
        else if (!options.force && check.state == OutputState::BrokenMidi)
            job.refusal = printable(job.output) + " exists and does not read as a MIDI file; --force replaces it";
        plan.jobs.push_back(std::move(job));
    }
    // Added after the sharded jobs and without sharding, so every shard reports them; they have no
    // output.
    for (const Unreadable& u : unreadable)
        plan.jobs.push_back(BatchJob{u.path.string(), {}, printable(u.path.string()) + ": " + u.reason});
    return plan;
}

}  // namespace reviv::cli
