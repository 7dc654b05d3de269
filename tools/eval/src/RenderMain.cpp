// reviv_eval_render RECIPE OUTDIR [FONTDIR]: renders every piece of the
// recipe with the General MIDI SoundFonts into OUTDIR/NAME.wav (11025 Hz,
// 16-bit mono) beside its truth OUTDIR/NAME.mid, and lists them in
// OUTDIR/index.txt as "NAME FAMILY" lines. No audio device is used.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/MelodyPlan.h"
#include "eval/Recipe.h"
#include "testsupport/WaveFiles.h"

namespace {

using namespace reviv::eval;

constexpr int RenderRate = 44100;
constexpr int Decimation = 4;  // to the converter's 11025 Hz

// Low-pass below 5 kHz (windowed sinc, Blackman), then every fourth sample.
std::vector<float> decimate(const std::vector<float>& in) {
    constexpr int Taps = 127;
    constexpr double Cutoff = 5000.0 / RenderRate;
    std::vector<double> h(Taps);
    double sum = 0;
    for (int k = 0; k < Taps; ++k) {
        const double m = k - (Taps - 1) / 2.0;
        const double sinc = m == 0 ? 2 * Cutoff : std::sin(2 * M_PI * Cutoff * m) / (M_PI * m);
        const double w = 0.42 - 0.5 * std::cos(2 * M_PI * k / (Taps - 1)) + 0.08 * std::cos(4 * M_PI * k / (Taps - 1));
        h[k] = sinc * w;
        sum += h[k];
    }
    for (double& v : h) v /= sum;
    std::vector<float> out(in.size() / Decimation);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const std::ptrdiff_t centre = static_cast<std::ptrdiff_t>(n * Decimation);
        double acc = 0;
        for (int k = 0; k < Taps; ++k) {
            const std::ptrdiff_t i = centre + k - (Taps - 1) / 2;
            if (i >= 0 && i < static_cast<std::ptrdiff_t>(in.size())) acc += h[k] * in[static_cast<std::size_t>(i)];
        }
        out[n] = static_cast<float>(acc);
    }
    return out;
}

// White noise from a fixed generator at `snrDb` below the signal's power.
void addNoise(std::vector<float>& x, double snrDb, unsigned seed) {
    double power = 0;
    for (float v : x) power += static_cast<double>(v) * v;
    power /= std::max<std::size_t>(x.size(), 1);
    const double sigma = std::sqrt(power / std::pow(10.0, snrDb / 10.0));
    uint64_t s = seed * 2654435761u + 1;
    auto uniform = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (static_cast<double>(s >> 11) + 0.5) / 9007199254740992.0;
    };
    for (float& v : x) {
        const double g = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * M_PI * uniform());  // Box-Muller
        v += static_cast<float>(sigma * g);
    }
}

bool render(const RecipeEntry& e, const std::string& fontPath, const std::filesystem::path& out) {
    const MelodyPlan plan = planMelody(e);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", RenderRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.polyphony", 64);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr || fluid_synth_sfload(synth, fontPath.c_str(), 1) == FLUID_FAILED) {
        std::fprintf(stderr, "reviv_eval_render: cannot load %s\n", fontPath.c_str());
        if (synth != nullptr) delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return false;
    }
    fluid_synth_program_change(synth, 0, e.program);
    // Bend range 2 semitones: 8192 per 200 cents.
    const int bend = 8192 + static_cast<int>(std::lround(e.detuneCents / 200.0 * 8192));
    fluid_synth_pitch_bend(synth, 0, std::clamp(bend, 0, 16383));

    struct Event {
        long frame;
        bool on;
        int key;
        int velocity;
    };
    std::vector<Event> events;
    const auto frameOf = [&](uint32_t tick) { return std::lround(tick * plan.secondsPerTick * RenderRate); };
    for (const PlannedNote& n : plan.notes) {
        events.push_back({frameOf(n.onTick), true, n.key, n.velocity});
        events.push_back({frameOf(n.offTick), false, n.key, 0});
    }
    // A key released and struck at the same frame: the release first, or it would end the new note.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : !a.on && b.on;
    });

    const long total = frameOf(plan.endTick);
    std::vector<float> left(static_cast<std::size_t>(total)), right(static_cast<std::size_t>(total));
    long at = 0;
    std::size_t next = 0;
    while (at < total) {
        while (next < events.size() && events[next].frame <= at) {
            const Event& ev = events[next++];
            if (ev.on) {
                fluid_synth_noteon(synth, 0, ev.key, ev.velocity);
            } else {
                fluid_synth_noteoff(synth, 0, ev.key);
            }
        }
        const long until = next < events.size() ? std::min(events[next].frame, total) : total;
        // FluidSynth renders in blocks of 64 frames: smaller steps keep the events on time.
        const long len = std::min<long>(until - at, 64);
        fluid_synth_write_float(synth, static_cast<int>(len), left.data() + at, 0, 1, right.data() + at, 0, 1);
        at += len;
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);

    std::vector<float> mono(left.size());
    for (std::size_t n = 0; n < mono.size(); ++n) mono[n] = 0.5f * (left[n] + right[n]);
    std::vector<float> low = decimate(mono);
    if (e.snrDb) addNoise(low, *e.snrDb, e.seed);
    float peak = 1e-9f;
    for (float v : low) peak = std::max(peak, std::fabs(v));
    // A font without a sound for the program (or these keys) renders silence,
    // which every conversion then misses in full: such a set scores nothing
    // of the analysis, and the recipe must change.
    if (peak <= 1e-9f) {
        std::fprintf(stderr, "reviv_eval_render: %s is silent: %s has no sound for program %d in keys %d..%d\n",
                     e.name.c_str(), fontPath.c_str(), e.program, e.low, e.high);
        return false;
    }
    const float gain = 0.7f * 32767.0f / peak;  // peak at -3 dB
    std::vector<int16_t> pcm(low.size());
    for (std::size_t n = 0; n < low.size(); ++n) {
        pcm[n] = static_cast<int16_t>(std::lround(std::clamp(low[n] * gain, -32768.0f, 32767.0f)));
    }
    if (!reviv::test::writeWave((out / (e.name + ".wav")).string(), pcm, RenderRate / Decimation)) return false;
    const std::vector<uint8_t> truth = truthFile(e, plan);
    std::ofstream mid(out / (e.name + ".mid"), std::ios::binary);
    mid.write(reinterpret_cast<const char*>(truth.data()), static_cast<std::streamsize>(truth.size()));
    return static_cast<bool>(mid);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: reviv_eval_render RECIPE OUTDIR [FONTDIR]\n");
        return 2;
    }
    const std::string fontDir = argc == 4 ? argv[3] : "/usr/share/sounds/sf2";
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    const Recipe recipe = parseRecipe(text.str());
    if (!in || !recipe.error.empty()) {
        std::fprintf(stderr, "reviv_eval_render: bad recipe %s %s\n", argv[1], recipe.error.c_str());
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    std::ofstream index(out / "index.txt");
    for (const RecipeEntry& e : recipe.entries) {
        const std::string font = fontDir + (e.font == "tim" ? "/TimGM6mb.sf2" : "/FluidR3_GM.sf2");
        if (!render(e, font, out)) {
            std::fprintf(stderr, "reviv_eval_render: %s failed\n", e.name.c_str());
            return 1;
        }
        index << e.name << ' ' << e.family << '\n';
    }
    return index ? 0 : 1;
}
