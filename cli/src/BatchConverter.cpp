/*
 * Runs a batch plan on a pool of worker threads, then prints one summary and picks the exit
 * status. convertBatch resolves the settings, asks planBatch for the jobs and makes the output
 * folder, then hands the jobs to runBatch. Workers take job indexes from a shared atomic counter
 * and store each outcome in that job's own slot, so the outcomes keep the plan's order whatever
 * order the jobs end in. Each conversion writes its messages into its own memory buffer rather
 * than onto the terminal. Meanwhile the calling thread draws the combined progress from per-job
 * per-mille counters until a condition variable reports that every job has ended, and printSummary
 * and batchExitStatus read the outcomes only after the workers are joined.
 */
#include "cli/BatchConverter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/Interruption.h"
#include "session/PrintableText.h"
#include "cli/ProgressBar.h"

namespace reviv::cli {

namespace {

// The messages of one conversion, kept until the summary.
class MessageBuffer {
public:
    // open_memstream gives a stream whose written text it keeps in text_ and size_. text_ and
    // size_ are declared before file_, so their initialisers run first and do not overwrite what
    // open_memstream stores in them. If the stream cannot be made, file_ stays null and file()
    // falls back to standard error.
    MessageBuffer() : file_(open_memstream(&text_, &size_)) {}
    // The stream is closed before the buffer is freed, so its last update of text_ is done first;
    // free on a null text_ does nothing.
    ~MessageBuffer() {
        if (file_) std::fclose(file_);
        std::free(text_);
    }
    // A copy would close the same stream and free the same text a second time.
    MessageBuffer(const MessageBuffer&) = delete;
    MessageBuffer& operator=(const MessageBuffer&) = delete;
    // Where the conversion writes; standard error when no buffer could be made.
    std::FILE* file() { return file_ ? file_ : stderr; }
    // fflush brings text_ and size_ up to date with what has been written so far, and the text is
    // copied out of them. Without a buffer the messages already went to standard error, so the
    // outcome gets none.
    std::string take() {
        if (!file_) return {};
        std::fflush(file_);
        return std::string(text_, size_);
    }

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

// The outcome starts as Failed, so each early return that sets no other result counts as a
// failure. A refused job reports its reason and a kept job counts as Kept even after a signal;
// only a job that would really run becomes Interrupted.
BatchOutcome runJob(const Options& options, const BatchJob& job, const KeptFiles& keep, std::atomic<int>& perMille) {
    BatchOutcome outcome{job.input, job.output, JobResult::Failed, {}};
    if (!job.refusal.empty()) {
        outcome.messages = job.refusal + "\n";
        return outcome;
    }
    if (job.kept) {
        outcome.result = JobResult::Kept;
        return outcome;
    }
    if (Interruption::interrupted()) {
        outcome.result = JobResult::Interrupted;
        return outcome;
    }
    std::error_code ec;
    // The output's folder may lie below the output folder, for an input found under -r. Failing to
    // make it fails only this job, with the folder and the error as its message.
    std::filesystem::create_directories(std::filesystem::path(job.output).parent_path(), ec);
    if (ec) {
        outcome.messages =
            printable(std::filesystem::path(job.output).parent_path().string()) + ": " + ec.message() + "\n";
        return outcome;
    }
    MessageBuffer messages;
    // No progress bar of its own: the batch draws one combined bar from perMille. With --force an
    // existing output is replaced.
    outcome.result =
        convertOne(options, job.input, job.output, messages.file(), false, options.force, keep, &perMille);
    outcome.messages = messages.take();
    return outcome;
}

}  // namespace

std::vector<BatchOutcome> runBatch(const Options& options, const std::vector<BatchJob>& plan, const KeptFiles& keep,
                                   int jobs, std::FILE* progressOut, bool showProgress) {
    // Sized up front so each worker writes only its own index and no lock is needed for the
    // outcomes.
    std::vector<BatchOutcome> outcomes(plan.size());
    // Per job: its progress in per mille, 1000 once it has ended.
    std::unique_ptr<std::atomic<int>[]> progress(new std::atomic<int>[plan.size()]);
    // Each counter is set to 0 before any worker starts reading or writing it.
    for (size_t k = 0; k < plan.size(); ++k) progress[k] = 0;
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    std::mutex mutex;
    std::condition_variable allDone;

    const auto work = [&] {
        // next++ is an atomic fetch-and-add, so each index goes to exactly one worker. A worker
        // stops once the counter passes the plan's size.
        for (size_t k = next++; k < plan.size(); k = next++) {
            outcomes[k] = runJob(options, plan[k], keep, progress[k]);
            // Set only after the outcome is stored. A job that ended at once (kept or refused)
            // therefore counts as a full 1000 in the bar.
            progress[k] = 1000;
            // finished is raised under the mutex, so the main thread's check of the predicate
            // cannot fall between the increment and the notify and miss the wake-up.
            std::lock_guard lock(mutex);
            if (++finished == plan.size()) allDone.notify_all();
        }
    };
    // The number of workers is --jobs, taken as at least 1 and at most the number of jobs. For
    // example, --jobs 8 with 3 jobs starts 3 threads. With an empty plan no thread starts, and the
    // loop below ends on its first check.
    const size_t threads = std::min<size_t>(plan.size(), static_cast<size_t>(std::max(jobs, 1)));
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t) workers.emplace_back(work);

    ProgressBar bar(progressOut, showProgress);
    // 1000 per job: with 4 jobs, two ended and one halfway, done is 1000 + 1000 + 500 + 0 = 2500
    // of 4000.
    const long long total = static_cast<long long>(plan.size()) * 1000;
    for (;;) {
        long long done = 0;
        for (size_t k = 0; k < plan.size(); ++k) done += progress[k].load();
        bar.update(done, total);
        std::unique_lock lock(mutex);
        // The wait returns true once every job has ended. Otherwise it wakes every 100 ms so the
        // bar is redrawn.
        if (allDone.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished == plan.size(); })) break;
    }
    // A full bar and then a fresh line, so the summary that follows starts on its own line.
    bar.update(total, total);
    bar.breakLine();
    // Joining before returning makes every outcome the workers stored visible to the caller.
    for (std::thread& t : workers) t.join();
    return outcomes;
}

void printSummary(const std::vector<BatchOutcome>& outcomes, std::FILE* out) {
    // Each comparison adds 1 or 0 to its count.
    size_t written = 0, kept = 0, silent = 0, failed = 0, interrupted = 0;
    for (const BatchOutcome& o : outcomes) {
        written += o.result == JobResult::Written;
        kept += o.result == JobResult::Kept;
        silent += o.result == JobResult::NothingRecorded;
        failed += o.result == JobResult::Failed;
        interrupted += o.result == JobResult::Interrupted;
    }
    // Counts that are rare stay out of the summary while they are 0.
    const std::string keptCount = kept > 0 ? std::to_string(kept) + " kept, " : "";
    const std::string interruptedCount =
        interrupted > 0 ? ", " + std::to_string(interrupted) + " not converted (interrupted)" : "";
    // For example, "3 files: 2 converted, 1 nothing recorded, 0 failed", with "N kept, " and the
    // interrupted count put in only when they are not 0.
    std::fprintf(out, "%zu file%s: %zu converted, %s%zu nothing recorded, %zu failed%s\n", outcomes.size(),
                 outcomes.size() == 1 ? "" : "s", written, keptCount.c_str(), silent, failed, interruptedCount.c_str());
    for (const BatchOutcome& o : outcomes) {
        // A converted file is listed only with what was said about it (a
        // decoder's notes on a file it still read to its end).
        if (o.result == JobResult::Kept || o.result == JobResult::Interrupted) continue;
        if (o.result == JobResult::Written && o.messages.empty()) continue;
        // What is left is failed, written with messages, or nothing recorded.
        const char* label = o.result == JobResult::Failed    ? "failed"
                            : o.result == JobResult::Written ? "converted with notes"
                                                             : "nothing recorded";
        std::fprintf(out, "%s: %s\n", label, printable(o.input).c_str());
        // Each message line indented under its file: for a file that recorded
        // nothing, only what happened to an earlier output.
        size_t from = 0;
        // The messages are split at each newline. A final newline leaves from at the end, so no
        // empty last line is printed: "a\nb\n" gives "a" and "b".
        while (from < o.messages.size()) {
            size_t end = o.messages.find('\n', from);
            if (end == std::string::npos) end = o.messages.size();
            const std::string_view line(o.messages.data() + from, end - from);
            from = end + 1;
            // For a file that recorded nothing, only the lines containing "earlier" are printed.
            if (o.result == JobResult::NothingRecorded && line.find("earlier") == std::string_view::npos) continue;
            std::fprintf(out, "  %s\n", printable(line).c_str());
        }
    }
    std::fflush(out);
}

int batchExitStatus(const std::vector<BatchOutcome>& outcomes) {
    // A signal decides the status before anything else, even when some files were written.
    if (Interruption::interrupted()) return interruptedStatus();
    bool anyWritten = false;
    for (const BatchOutcome& o : outcomes) {
        // Any failed job makes the whole batch fail.
        if (o.result == JobResult::Failed) return ExitFailed;
        // A kept output counts as written. A batch where every job recorded nothing, or an empty
        // one, ends with ExitNothingRecorded.
        anyWritten |= o.result == JobResult::Written || o.result == JobResult::Kept;
    }
    return anyWritten ? ExitWritten : ExitNothingRecorded;
}

int convertBatch(const Options& given, std::FILE* err, bool showProgress) {
    // A copy, because resolveSettings may point its settings path at a preset.
    Options options = given;
    if (!resolveSettings(options, err)) return ExitUsage;
    const BatchPlan plan = planBatch(options);
    if (!plan.error.empty()) {
        std::fprintf(err, "revivaruvivodi-convert: %s\n", plan.error.c_str());
        return ExitUsage;
    }
    if (plan.jobs.empty()) {
        // A shard of a batch smaller than the number of shards has nothing to do.
        if (options.shard && plan.batchSize > 0) {
            std::fprintf(err, "0 files: shard %d/%d of a batch of %zu\n", options.shard->index, options.shard->count,
                     plan.batchSize);
            return ExitWritten;
        }
        std::fprintf(err, "revivaruvivodi-convert: no audio files to convert\n");
        return ExitUsage;
    }
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    // create_directories makes the folder if it is missing. The is_directory check also catches a
    // path that exists but is not a folder.
    if (ec || !std::filesystem::is_directory(options.outDir, ec)) {
        std::fprintf(err, "revivaruvivodi-convert: cannot make the output folder %s: %s\n",
                     printable(options.outDir).c_str(), ec ? ec.message().c_str() : "not a folder");
        return ExitUsage;
    }
    // hardware_concurrency may report 0; at least one worker is used then.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::vector<BatchOutcome> outcomes =
        runBatch(options, plan.jobs, plan.keep, options.jobs > 0 ? options.jobs : cores, err, showProgress);
    printSummary(outcomes, err);
    return batchExitStatus(outcomes);
}

}  // namespace reviv::cli
