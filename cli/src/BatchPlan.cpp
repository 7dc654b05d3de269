#include "cli/BatchPlan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "audio/AudioFileTypes.h"

namespace reviv::cli {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct Found {
    fs::path input;
    fs::path relativeFolder;  // below the output folder
};

}  // namespace

bool isAudioFileName(const std::string& name) {
    const std::string ext = lower(fs::path(name).extension().string());
    if (ext.size() < 2) return false;
    const std::string_view bare = std::string_view(ext).substr(1);
    return std::find(AudioFileExtensions.begin(), AudioFileExtensions.end(), bare) != AudioFileExtensions.end();
}

BatchPlan planBatch(const Options& options) {
    BatchPlan plan;
    std::vector<Found> found;
    for (const std::string& input : options.inputs) found.push_back({input, {}});
    for (const std::string& folder : options.folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            plan.error = "-r " + folder + ": not a folder";
            return plan;
        }
        std::vector<Found> inFolder;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code typeError;
            if (!it->is_regular_file(typeError) || !isAudioFileName(it->path().filename().string())) continue;
            inFolder.push_back({it->path(), it->path().parent_path().lexically_relative(folder)});
        }
        if (ec) {
            plan.error = "-r " + folder + ": " + ec.message();
            return plan;
        }
        std::sort(inFolder.begin(), inFolder.end(), [](const Found& a, const Found& b) { return a.input < b.input; });
        found.insert(found.end(), inFolder.begin(), inFolder.end());
    }

    // NAME.mid after the input's name without its extension; where two
    // inputs would share that, each keeps its extension (NAME.flac.mid).
    const auto outputFor = [&](const Found& f, bool keepExtension) {
        const fs::path name = keepExtension ? f.input.filename() : f.input.stem();
        return (fs::path(options.outDir) / f.relativeFolder / name).lexically_normal().string() + ".mid";
    };
    std::map<std::string, int> plainUses;
    for (const Found& f : found) ++plainUses[outputFor(f, false)];
    std::map<std::string, int> uses;
    std::vector<std::string> outputs;
    for (const Found& f : found) {
        const std::string plain = outputFor(f, false);
        outputs.push_back(plainUses[plain] > 1 ? outputFor(f, true) : plain);
        ++uses[outputs.back()];
    }
    plan.batchSize = found.size();
    for (size_t k = 0; k < found.size(); ++k) {
        if (options.shard && k % static_cast<size_t>(options.shard->count) != static_cast<size_t>(options.shard->index))
            continue;
        BatchJob job{found[k].input.string(), outputs[k], {}};
        std::error_code ec;
        if (fs::equivalent(job.output, job.input, ec) && !ec)
            job.refusal = job.output + " is the input file; the MIDI file would replace the audio";
        else if (uses[job.output] > 1)
            job.refusal = job.output + " would be written for more than one input";
        else if (!options.force && fs::exists(fs::symlink_status(job.output, ec))) {
            // A shard run again after an interruption goes on where it stopped.
            if (options.shard)
                job.kept = true;
            else
                job.refusal = job.output + " exists; --force replaces it";
        }
        plan.jobs.push_back(std::move(job));
    }
    return plan;
}

}  // namespace reviv::cli
