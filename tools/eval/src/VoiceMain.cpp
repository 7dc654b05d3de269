// reviv_eval_voice RECIPE OUTDIR: sings every melody of the recipe with
// espeak-ng, one syllable per note, each syllable resampled so that its median
// fundamental lands on the note's pitch; writes OUTDIR/NAME.wav (11025 Hz,
// 16-bit mono) beside its truth OUTDIR/NAME.mid (each note from the voiced
// onset to the voiced end of its syllable) and lists them in OUTDIR/index.txt
// as "NAME FAMILY" lines.
// reviv_eval_voice --measure WAV...: the voiced stretch and median pitch of
// each file, to check a rendered syllable or melody by ear and by number.
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "eval/MelodyPlan.h"
#include "eval/PitchTrack.h"
#include "eval/Resample.h"
#include "eval/VoiceRecipe.h"
#include "testsupport/WaveFiles.h"

extern char** environ;

namespace {

using namespace reviv::eval;

constexpr int OutRate = 11025;
constexpr double FadeSeconds = 0.01;
constexpr double OffTuneCents = 25;  // a syllable further off its note is reported

struct Sound {
    std::vector<float> samples;  // mono
    int rate = 0;
};

bool readSound(const std::string& path, Sound& sound) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) return false;
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    sound.rate = info.samplerate;
    sound.samples.assign(static_cast<std::size_t>(got), 0.0f);
    for (std::size_t n = 0; n < sound.samples.size(); ++n) {
        for (int c = 0; c < info.channels; ++c) sound.samples[n] += frames[n * info.channels + c] / info.channels;
    }
    return got > 0;
}

// One sustained syllable from espeak-ng at its slowest speed, with the pitch
// range of its intonation set to nothing (flat within a few cents for most
// voices); no shell in between.
bool speak(const VoiceEntry& v, const std::filesystem::path& wav, Sound& sound) {
    const std::string pitch = std::to_string(v.pitch);
    const std::string path = wav.string();
    const std::string text = "<speak><prosody range=\"0\">" + v.syllable + "</prosody></speak>";
    std::vector<std::string> args = {"espeak-ng", "-m", "-v", v.voice, "-p", pitch, "-s", "80", "-w", path, text};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "reviv_eval_voice: cannot run espeak-ng (apt-get install espeak-ng)\n");
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "reviv_eval_voice: espeak-ng failed for %s\n", v.voice.c_str());
        return false;
    }
    const bool ok = readSound(path, sound);
    std::filesystem::remove(wav);
    return ok;
}

double keyHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

bool render(const VoiceEntry& v, const std::filesystem::path& out) {
    Sound syllable;
    if (!speak(v, out / (v.melody.name + ".espeak.wav"), syllable)) return false;
    const auto sung = measureVoicedPart(syllable.samples, syllable.rate);
    if (!sung) {
        std::fprintf(stderr, "reviv_eval_voice: %s: no voiced sound from espeak-ng\n", v.melody.name.c_str());
        return false;
    }
    // Only the syllable itself: from its start to the end of its voicing.
    const std::size_t lead = std::min<std::size_t>(sung->begin, static_cast<std::size_t>(0.08 * syllable.rate));
    const std::vector<float> source(syllable.samples.begin() + static_cast<std::ptrdiff_t>(sung->begin - lead),
                                    syllable.samples.begin() + static_cast<std::ptrdiff_t>(sung->end));

    MelodyPlan plan = planMelody(v.melody);
    const auto frameOf = [&](uint32_t tick) { return static_cast<std::size_t>(std::lround(tick * plan.secondsPerTick * OutRate)); };
    std::vector<float> mix(frameOf(plan.endTick), 0.0f);
    const auto fade = static_cast<std::size_t>(FadeSeconds * OutRate);
    int offTune = 0;
    for (PlannedNote& n : plan.notes) {
        const double step = static_cast<double>(syllable.rate) / OutRate * keyHz(n.key) / sung->medianHz;
        std::vector<float> note = resample(source, step);
        auto part = measureVoicedPart(note, OutRate);
        if (!part) return false;
        // Cut at the planned length after the voiced onset, with a short fade.
        const std::size_t want = frameOf(n.offTick) - frameOf(n.onTick);
        const std::size_t end = std::min(part->end, part->begin + want);
        note.resize(end);
        for (std::size_t i = 0; i < fade && i < end; ++i) note[end - 1 - i] *= static_cast<float>(i) / fade;
        if (std::fabs(1200 * std::log2(part->medianHz / keyHz(n.key))) > OffTuneCents) ++offTune;
        // The voiced onset lands on the planned onset; the truth ends with the voice.
        const std::size_t at = frameOf(n.onTick);
        if (at < part->begin) return false;
        const std::size_t start = at - part->begin;
        for (std::size_t i = 0; i < note.size() && start + i < mix.size(); ++i) mix[start + i] += note[i];
        n.offTick = n.onTick + static_cast<uint32_t>(std::lround((end - part->begin) / (plan.secondsPerTick * OutRate)));
    }
    if (offTune > 0) {
        std::fprintf(stderr, "reviv_eval_voice: %s: %d notes measure more than %.0f cents off\n", v.melody.name.c_str(),
                     offTune, OffTuneCents);
    }
    float peak = 1e-9f;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    const float gain = 0.7f * 32767.0f / peak;  // peak at -3 dB
    std::vector<int16_t> pcm(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -32768.0f, 32767.0f)));
    }
    if (!reviv::test::writeWave((out / (v.melody.name + ".wav")).string(), pcm, OutRate)) return false;
    const std::vector<uint8_t> truth = truthFile(v.melody, plan);
    std::ofstream mid(out / (v.melody.name + ".mid"), std::ios::binary);
    mid.write(reinterpret_cast<const char*>(truth.data()), static_cast<std::streamsize>(truth.size()));
    return static_cast<bool>(mid);
}

int measure(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        Sound s;
        if (!readSound(paths[i], s)) {
            std::fprintf(stderr, "reviv_eval_voice: cannot read %s\n", paths[i]);
            return 1;
        }
        const auto part = measureVoicedPart(s.samples, s.rate);
        if (!part) {
            std::printf("%s: unvoiced\n", paths[i]);
            continue;
        }
        const double key = 69 + 12 * std::log2(part->medianHz / 440.0);
        std::printf("%s: voiced %.3f-%.3f s, median %.1f Hz (key %.2f), spread %.0f cents\n", paths[i],
                    static_cast<double>(part->begin) / s.rate, static_cast<double>(part->end) / s.rate, part->medianHz,
                    key, part->spreadCents);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--measure") return measure(argc - 2, argv + 2);
    if (argc != 3) {
        std::fprintf(stderr, "usage: reviv_eval_voice RECIPE OUTDIR | reviv_eval_voice --measure WAV...\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    const VoiceRecipe recipe = parseVoiceRecipe(text.str());
    if (!in || !recipe.error.empty()) {
        std::fprintf(stderr, "reviv_eval_voice: bad recipe %s %s\n", argv[1], recipe.error.c_str());
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    std::ofstream index(out / "index.txt");
    for (const VoiceEntry& v : recipe.entries) {
        if (!render(v, out)) {
            std::fprintf(stderr, "reviv_eval_voice: %s failed\n", v.melody.name.c_str());
            return 1;
        }
        index << v.melody.name << ' ' << v.melody.family << '\n';
    }
    return index ? 0 : 1;
}
