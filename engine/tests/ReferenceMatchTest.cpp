// The detector against the plain one-note-at-a-time reference: rendered
// melodies, chords, silence, loud, quiet and broken input under many settings
// must give the same events at the same clocks and the same bits in every
// note record, at every decision step and at every listener call.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "BankKernels.h"
#include "engine/NoteDetector.h"
#include "reference/ReferenceDetector.h"
#include "testsupport/Tones.h"
#include "testsupport/WhiteNoise.h"

namespace reviv {
namespace {

using test::ReferenceDetector;

// Reinterprets the float's bits, so the comparisons below treat two NaNs with equal bits as equal
// and tell +0 from -0, which == on floats would not do.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// The working values of all records, folded into one number: what a listener
// sees of the bank when it is called.
uint64_t recordsDigest(const std::array<NoteFilter, NoteCount>& notes) {
    // Folds every listed field into a 64-bit hash by xor then multiply, so the digest depends on
    // each bit of each field and on the order of notes and fields.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const NoteFilter& n : notes) {
        for (float v : {n.state0, n.state1, n.amplitude, n.power, n.energyBound, n.fitTarget, n.energy,
                        n.level, n.accRe, n.accIm}) {
            mix(bits(v));
        }
        // The int fields are folded through an unsigned conversion, so a negative value is mixed
        // in as its two's-complement bit pattern.
        for (int32_t v : {n.detectedOn, n.rising, n.peakOld, n.peakPrev, n.peakNow}) mix(static_cast<uint32_t>(v));
    }
    return h;
}

// One listener call as seen from outside: its kind, the note or tune target, the recorder clock
// and recording flag at that moment, and the bank digest; the defaulted == lets whole logs be
// compared.
struct Call {
    int kind;  // 0 on, 1 off, 2 armed recording, 3 auto tune
    int value;
    uint32_t clock;
    int32_t recording;
    uint64_t digest;
    bool operator==(const Call&) const = default;
};

template <class Detector>
class CallLog : public NoteListener {
public:
    // Registers on construction; the destructor unregisters, so the detector is left with no
    // pointer to a destroyed log.
    explicit CallLog(Detector& d) : d_(d) { d_.setListener(this); }
    ~CallLog() override { d_.setListener(nullptr); }
    void noteOn(const NoteEvent& e) override { add(0, e.note); }
    void noteOff(const NoteEvent& e) override { add(1, e.note); }
    void armedRecordingStarted() override { add(2, 0); }
    void autoTuneProposed(int target) override { add(3, target); }
    std::vector<Call> calls;

private:
    void add(int kind, int value) {
        const Detector& view = d_;
        // Captured during the callback, so a call that comes at the right sample but with a
        // different clock or a different bank state still shows up as a mismatch.
        calls.push_back(Call{kind, value, d_.recordLink().recordClock, d_.recordLink().recording,
                             recordsDigest(view.notes())});
    }
    Detector& d_;
};

// Every field of two records, bit for bit.
void expectSameRecord(const NoteFilter& a, const NoteFilter& r, int i, const std::string& where) {
    // Pointer-to-member tables drive one loop each; the reported field number is the position in
    // these arrays, and a record field is only checked if it is listed here.
    static constexpr float NoteFilter::*floats[] = {
        &NoteFilter::state0,         &NoteFilter::state1,         &NoteFilter::amplitude,
        &NoteFilter::power,          &NoteFilter::energyBound,    &NoteFilter::fitTarget,
        &NoteFilter::energy,         &NoteFilter::level,          &NoteFilter::equalizerGain,
        &NoteFilter::equalizerGainSq, &NoteFilter::stateCoef00,   &NoteFilter::stateCoef01,
        &NoteFilter::rawInputCoef00, &NoteFilter::rawInputCoef01, &NoteFilter::inputCoef00,
        &NoteFilter::inputCoef01,    &NoteFilter::stateCoef10,    &NoteFilter::stateCoef11,
        &NoteFilter::rawInputCoef10, &NoteFilter::rawInputCoef11, &NoteFilter::inputCoef10,
        &NoteFilter::inputCoef11,    &NoteFilter::accRe,          &NoteFilter::accIm};
    static constexpr int32_t NoteFilter::*ints[] = {
        &NoteFilter::equalizerPos, &NoteFilter::detectedOn, &NoteFilter::rising,
        &NoteFilter::peakOld,    &NoteFilter::peakPrev,   &NoteFilter::peakNow};
    int f = 0;
    for (float NoteFilter::*field : floats) {
        // ASSERT returns only from this helper; callers check HasFatalFailure to stop too.
        ASSERT_EQ(bits(a.*field), bits(r.*field)) << where << " note " << i << " float field " << f;
        ++f;
    }
    f = 0;
    for (int32_t NoteFilter::*field : ints) {
        ASSERT_EQ(a.*field, r.*field) << where << " note " << i << " int field " << f;
        ++f;
    }
    // Every block weight is compared, so two ways of building the table must agree bit for bit.
    for (std::size_t k = 0; k < a.blockTable.size(); ++k) {
        ASSERT_EQ(bits(a.blockTable[k].re), bits(r.blockTable[k].re)) << where << " note " << i << " weight " << k;
        ASSERT_EQ(bits(a.blockTable[k].im), bits(r.blockTable[k].im)) << where << " note " << i << " weight " << k;
    }
}

// Stops at the first differing note so one fault does not flood the log, then checks the
// countdowns, voice, auto-tune values and tune position, which live outside the records.
void expectSameBank(const NoteDetector& d, const ReferenceDetector& r, const std::string& where) {
    for (int i = 0; i < NoteCount; ++i) {
        expectSameRecord(d.note(i), r.note(i), i, where);
        if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_EQ(d.blockCountdown(), r.blockCountdown()) << where;
    ASSERT_EQ(d.decisionCountdown(), r.decisionCountdown()) << where;
    ASSERT_EQ(d.currentVoice(), r.currentVoice()) << where;
    ASSERT_EQ(bits(d.autoTuneLow()), bits(r.autoTuneLow())) << where;
    ASSERT_EQ(bits(d.autoTuneMid()), bits(r.autoTuneMid())) << where;
    ASSERT_EQ(bits(d.autoTuneHigh()), bits(r.autoTuneHigh())) << where;
    ASSERT_EQ(d.settings().tunePos, r.settings().tunePos) << where;
}

// --- Rendered sound ---

struct Tone {
    double note;       // note index, fractional for mistuned notes
    double amplitude;  // of the fundamental, 16-bit scale
    double start, length;  // seconds
};

// Tones with four harmonics in `ratios` (those below half the rate), a
// 10 ms attack and a decay, plus white noise.
std::vector<float> render(const std::vector<Tone>& tones, double seconds, double noise,
                          const std::array<double, 4>& ratios, uint32_t seed) {
    // Length in whole samples: seconds times EngineSampleRate, truncated.
    const std::size_t length = static_cast<std::size_t>(seconds * EngineSampleRate);
    std::vector<double> mix(length, 0.0);
    for (const Tone& t : tones) {
        test::Tone tone;
        // Equal-tempered pitch with note 47 at 440 Hz: note 59 gives 880 Hz, and a fractional note
        // such as 47.3 lies 0.3 semitone above 440 Hz.
        tone.frequency = 440 * std::exp((t.note - 47) * std::numbers::ln2 / 12);
        tone.amplitude = t.amplitude;
        // Start and end samples are truncated from seconds; the tone spans samples from up to, not
        // including, to.
        tone.from = static_cast<std::size_t>(t.start * EngineSampleRate);
        tone.to = tone.from + static_cast<std::size_t>(t.length * EngineSampleRate);
        tone.partials = ratios;
        tone.phase = test::Phase::Seconds;
        tone.belowNyquistOnly = true;
        tone.attackSeconds = 0.01;
        tone.decayPerSecond = 2.0;
        test::addTone(std::span<double>(mix), tone);
    }
    // The noise comes from a seeded generator, so every run and both detectors see the same
    // signal.
    test::WhiteNoise hiss(seed, noise);
    std::vector<float> out(length);
    for (std::size_t t = 0; t < length; ++t) {
        // Tones and noise are summed in double and clamped to the 16-bit range before narrowing to
        // float, so loud scenes clip instead of exceeding it.
        out[t] = static_cast<float>(std::clamp(mix[t] + hiss.next(), -32768.0, 32767.0));
    }
    return out;
}

std::vector<Tone> melody(uint32_t seed, int count, double amplitude, int lowest, int highest, double detune,
                         double step) {
    // Seeded, so a melody is fixed by its arguments: each tone's pitch is drawn from lowest to
    // highest inclusive plus detune, at 40 to 100 % of amplitude, starting at 0.1 + k*step seconds
    // and lasting 90 % of step; with step 0.25 the tone k = 2 runs from 0.6 s to 0.825 s.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pitch(lowest, highest);
    std::uniform_real_distribution<double> loudness(0.4, 1.0);
    std::vector<Tone> tones;
    for (int k = 0; k < count; ++k) {
        tones.push_back(Tone{pitch(random) + detune, amplitude * loudness(random), 0.1 + k * step, step * 0.9});
    }
    return tones;
}

std::vector<Tone> chords(double amplitude) {
    std::vector<Tone> tones;
    // Six chords of root, major third, fifth and octave, each 0.45 s long, starting every 0.5 s
    // from 0.2 s; the last one, on root 15, ends at 2.65 s, so a 3.5 s scene ends in silence.
    const int roots[] = {20, 27, 32, 25, 40, 15};
    for (int k = 0; k < 6; ++k) {
        for (int interval : {0, 4, 7, 12}) {
            tones.push_back(Tone{static_cast<double>(roots[k] + interval), amplitude, 0.2 + 0.5 * k, 0.45});
        }
    }
    return tones;
}

// Relative amplitudes of the first four harmonics; Pure keeps the fundamental only.
constexpr std::array<double, 4> Rich{1.0, 0.8, 0.5, 0.25};
constexpr std::array<double, 4> Pure{1.0, 0, 0, 0};

// --- Cases ---

struct Case {
    const char* what;
    std::function<std::vector<float>()> signal;
    std::function<void(AnalysisSettings&)> settings;
    std::vector<std::size_t> buffers;  // sizes fed in turn; 110 compares at every decision step
    bool recorder = false;             // sounding recorder slots and an armed recording
    // Applied to both detectors before the call with this index (if any).
    std::function<void(int call, NoteDetector&, ReferenceDetector&)> between = {};
};

// Both detectors start from the same settings and the same equalizer, so any later difference
// comes from processing alone.
template <class Detector>
void prepare(Detector& d, const Case& c, std::array<int32_t, NoteCount>& eq) {
    AnalysisSettings s;
    c.settings(s);
    d.startUp(100, s, eq);
}

// Every instruction-set variant this processor runs.
std::vector<std::string> kernelVariants() {
    // Built from availableBankKernels, so the suites run once for each variant this machine
    // supports.
    std::vector<std::string> names;
    for (const BankKernels& k : availableBankKernels()) names.emplace_back(k.name);
    return names;
}

class ReferenceMatch : public ::testing::TestWithParam<std::tuple<Case, std::string>> {};

TEST_P(ReferenceMatch, SameEventsAndSameBitsThroughout) {
    const Case& c = std::get<0>(GetParam());
    // The variant is chosen before the detector is built; the assertion after construction checks
    // that the detector took it.
    ASSERT_TRUE(chooseBankKernels(std::get<1>(GetParam())));
    const std::vector<float> signal = c.signal();

    // A tilted equalizer, the same for both.
    std::array<int32_t, NoteCount> eq;
    // The equalizer value is 700 + (i*7) % 600: note 0 gets 700, note 85 gets 1295 and note 86
    // wraps to 702.
    for (int i = 0; i < NoteCount; ++i) eq[static_cast<std::size_t>(i)] = 700 + (i * 7) % 600;
    NoteDetector fast;
    ASSERT_EQ(std::get<1>(GetParam()), fast.kernelName());
    ReferenceDetector ref;
    prepare(fast, c, eq);
    prepare(ref, c, eq);
    // The logs are declared after the detectors, so they are destroyed first and unregister while
    // the detectors still exist.
    CallLog<NoteDetector> fastLog(fast);
    CallLog<ReferenceDetector> refLog(ref);
    std::vector<NoteSlot> fastSlots(NoteCount), refSlots(NoteCount);
    if (c.recorder) {
        // Every third note's slot is marked sounding so the path that sums levels into slots runs;
        // those sums are compared after the loop.
        for (int i = 0; i < NoteCount; i += 3) {
            fastSlots[static_cast<std::size_t>(i)].state = SlotState::Sounding;
            refSlots[static_cast<std::size_t>(i)].state = SlotState::Sounding;
        }
        fast.recordLink().slots = fastSlots.data();
        ref.recordLink().slots = refSlots.data();
        fast.recordLink().autoRecordArmed = 1;
        ref.recordLink().autoRecordArmed = 1;
    }

    std::size_t pos = 0;
    // One iteration per buffer; the hook sees the buffer index before that buffer is processed.
    for (int call = 0; pos < signal.size(); ++call) {
        if (c.between) c.between(call, fast, ref);
        // Sizes cycle through the case's list by buffer index, and the last buffer is clipped to
        // what is left of the signal.
        const std::size_t size = std::min(c.buffers[static_cast<std::size_t>(call) % c.buffers.size()],
                                           signal.size() - pos);
        // A one-sample buffer goes through processSample, so that path is compared as well.
        if (size == 1) {
            fast.processSample(signal[pos]);
            ref.processSample(signal[pos]);
        } else {
            fast.processSamples(signal.data() + pos, size);
            ref.processSamples(signal.data() + pos, size);
        }
        pos += size;
        const std::string where = std::string(c.what) + " after sample " + std::to_string(pos);
        // Comparing after every buffer, together with the call count, reports a difference at the
        // first buffer that shows it.
        expectSameBank(fast, ref, where);
        if (HasFatalFailure()) return;
        ASSERT_EQ(fastLog.calls.size(), refLog.calls.size()) << where;
    }
    EXPECT_EQ(fastLog.calls, refLog.calls);
    // Guards against a scene that matches only because nothing is ever switched on.
    EXPECT_TRUE(std::any_of(refLog.calls.begin(), refLog.calls.end(), [](const Call& e) { return e.kind == 0; }))
        << "the scene sounds no note";
    for (std::size_t i = 0; i < fastSlots.size(); ++i) {
        EXPECT_EQ(bits(fastSlots[i].levelSum), bits(refSlots[i].levelSum)) << i;
        EXPECT_EQ(fastSlots[i].levelCount, refSlots[i].levelCount) << i;
    }
    // The slot vectors were declared after the detectors and are destroyed first, so the detectors
    // are left without a pointer into them.
    fast.recordLink().slots = nullptr;
    ref.recordLink().slots = nullptr;
}

// Buffers of 110 compare after every decision step; Ragged mixes single samples, sizes such as 7
// and 13 that split blocks, and long runs.
const std::vector<std::size_t> Steps{110};
const std::vector<std::size_t> Ragged{1, 7, 13, 110, 441, 1000, 3, 220};

// A resonator state poisoned by non-finite or huge samples, then a reset.
std::vector<float> poisoned(float bad) {
    std::vector<float> s = render(melody(5, 8, 9000, 20, 50, 0, 0.25), 2.5, 50, Rich, 3);
    // Every fifth sample from 11025 to 12995 is replaced, 395 samples in all, while the melody
    // plays.
    for (std::size_t t = 11025; t < 13000; t += 5) s[t] = bad;
    return s;
}

void resetAt(int call, NoteDetector& f, ReferenceDetector& r) {
    // Both detectors are reset just before buffer 150; with 110-sample buffers that is sample
    // 16500, after the last bad sample.
    if (call == 150) {
        f.resetFilters();
        r.resetFilters();
    }
}

// Each scene pairs a signal with settings, buffer sizes, recorder use and an optional hook; every
// scene runs against every kernel variant.
const Case Cases[] = {
    {"melody with harmonics and noise", [] { return render(melody(1, 12, 8000, 10, 60, 0, 0.25), 3.5, 200, Rich, 1); },
     [](AnalysisSettings&) {}, Steps},
    {"chords", [] { return render(chords(5000), 3.5, 100, Rich, 2); }, [](AnalysisSettings&) {}, Steps},
    {"chords, flat model, open gate", [] { return render(chords(3000), 3.5, 30, Pure, 2); },
     [](AnalysisSettings& s) {
         // A fundamental-only harmonic model, matching the Pure signal, with the gate at 1000.
         s.harmonicScale = {1000, 0, 0, 0};
         s.gatePos = 1000;
     },
     Steps},
    {"quiet melody, high sensitivity", [] { return render(melody(3, 10, 300, 5, 70, 0, 0.3), 3.5, 5, Rich, 3); },
     [](AnalysisSettings& s) { s.sensitivityValue = 850; }, Steps},
    {"loud melody clipping, high notes", [] { return render(melody(4, 12, 40000, 40, 86, 0, 0.25), 3.5, 500, Rich, 4); },
     [](AnalysisSettings& s) { s.sensitivityValue = 300; }, Steps},
    {"single voice over chords", [] { return render(chords(6000), 3.5, 100, Rich, 5); },
     [](AnalysisSettings& s) { s.singleVoice = 1; }, Steps},
    {"auto tune, mistuned melody", [] { return render(melody(6, 14, 9000, 15, 55, 0.3, 0.25), 4.0, 100, Rich, 6); },
     [](AnalysisSettings& s) { s.autoTune = 1; }, Steps},
    {"auto tune and single voice, ragged buffers",
     [] { return render(melody(7, 14, 9000, 15, 55, -0.35, 0.25), 4.0, 100, Rich, 7); },
     [](AnalysisSettings& s) {
         s.autoTune = 1;
         s.singleVoice = 1;
     },
     Ragged},
    {"sharp selectivity and sharpness, strong upper harmonics",
     [] { return render(melody(8, 12, 8000, 10, 60, 0, 0.25), 3.5, 200, {1.0, 1.2, 0.2, 0.9}, 8); },
     [](AnalysisSettings& s) {
         // Selectivity at 1000 here and at 0 in the next scene covers both ends.
         s.bandwidth = bandwidthForSelectivity(1000);
         s.sharpnessPos = 1000;
         s.harmonicScale = {500, 1000, 0, 300};
         s.gatePos = 950;
     },
     Steps},
    {"broad selectivity, low sharpness, high gate",
     [] { return render(melody(9, 12, 12000, 10, 60, 0.1, 0.25), 3.5, 200, Rich, 9); },
     [](AnalysisSettings& s) {
         s.bandwidth = bandwidthForSelectivity(0);
         s.sharpnessPos = 0;
         s.gatePos = 300;
         s.tunePos = 17;
     },
     Steps},
    {"recording with an armed start", [] { return render(melody(10, 12, 8000, 10, 60, 0, 0.25), 3.5, 200, Rich, 10); },
     [](AnalysisSettings&) {}, Steps, true},
    {"silence then a late note", [] { return render({{33, 9000, 2.0, 0.5}}, 3.0, 0, Rich, 11); },
     [](AnalysisSettings&) {}, Steps},
    {"settings moved between buffers",
     [] { return render(melody(12, 16, 8000, 10, 60, 0, 0.2), 4.0, 200, Rich, 12); },
     [](AnalysisSettings& s) { s.autoTune = 1; }, Ragged, true,
     [](int call, NoteDetector& f, ReferenceDetector& r) {
         // On every seventh buffer (calls 3, 10, 17 and so on) both detectors get identical
         // changes built from k: at call 10, k = 1 gives tune 181, selectivity 337, sensitivity
         // 401, second harmonic scale 859, note 1's equalizer at 501 and method false; at call 3,
         // k = 0 also turns the method on and resets the filters.
         const int k = call / 7;
         if (call % 7 != 3) return;
         f.setTunePosition(180 + k % 40);
         r.setTunePosition(180 + k % 40);
         f.setSelectivityPosition(300 + (k * 37) % 400);
         r.setSelectivityPosition(300 + (k * 37) % 400);
         f.setSensitivityPosition(400 + k % 200);
         r.setSensitivityPosition(400 + k % 200);
         f.setHarmonicScale({900, 860 - k % 300, 500, 200});
         r.setHarmonicScale({900, 860 - k % 300, 500, 200});
         f.setEqualizer(k % NoteCount, 500 + k % 1000);
         r.setEqualizer(k % NoteCount, 500 + k % 1000);
         f.setMethod(k % 5 == 0);
         r.setMethod(k % 5 == 0);
         if (k % 6 == 0) {
             f.resetFilters();
             r.resetFilters();
         }
     }},
    {"not-a-number samples", [] { return poisoned(std::numeric_limits<float>::quiet_NaN()); },
     [](AnalysisSettings& s) { s.autoTune = 1; }, Steps, true, resetAt},
    {"infinite samples", [] { return poisoned(std::numeric_limits<float>::infinity()); },
     [](AnalysisSettings& s) { s.singleVoice = 1; }, Ragged, false, resetAt},
    {"huge samples", [] { return poisoned(1e30f); }, [](AnalysisSettings& s) { s.autoTune = 1; }, Steps, false,
     resetAt},
};

// Values written into the records from outside (as tests and tools do) are
// what the next processing, fit or decision starts from.
class ReferenceMatchRecords : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceMatchRecords, WritesIntoTheRecordsAreTakenUp) {
    ASSERT_TRUE(chooseBankKernels(GetParam()));
    const std::vector<float> signal = render(melody(13, 6, 8000, 20, 50, 0, 0.25), 1.5, 100, Rich, 13);
    NoteDetector fast;
    ReferenceDetector ref;
    fast.startUp(100, AnalysisSettings{});
    ref.startUp(100, AnalysisSettings{});
    // Writes every fifth note starting at round % 5, so five rounds cover all notes; the same
    // writes go to both detectors before each buffer.
    auto write = [](auto& d, int round) {
        for (int i = round % 5; i < NoteCount; i += 5) {
            NoteFilter& n = d.note(i);
            n.state0 = 3.5f * static_cast<float>(i);
            n.state1 = -2.0f;
            n.power = 1000.0f + static_cast<float>(round);
            n.level = 77.0f;
            n.accRe = 1e4f;
            n.inputCoef10 = n.inputCoef10 * 1.5f;
            n.blockTable[3].im = 0.5f;
        }
    };
    std::size_t pos = 0;
    // 777 is 70 blocks of 11 plus 7, so each round's writes land at a different point in the block
    // and decision cycle; a tail shorter than 777 samples is not processed.
    for (int round = 0; pos + 777 <= signal.size(); ++round, pos += 777) {
        write(fast, round);
        write(ref, round);
        fast.processSamples(signal.data() + pos, 777);
        ref.processSamples(signal.data() + pos, 777);
        expectSameBank(fast, ref, "round " + std::to_string(round));
        ASSERT_FALSE(HasFatalFailure());
    }
    for (int i = 0; i < NoteCount; ++i) {
        for (auto* n : {&fast.note(i), &ref.note(i)}) {
            // Power is set to amplitude squared plus one, so note 2 gets amplitude 24 (74 % 50)
            // and power 577; the fit must start from these values.
            n->amplitude = static_cast<float>((i * 37) % 50);
            n->power = n->amplitude * n->amplitude + 1;
        }
    }
    fast.fitHarmonics();
    ref.fitHarmonics();
    expectSameBank(fast, ref, "fit from written amplitudes");
    for (int i = 0; i < NoteCount; ++i) {
        // Energies of (i*11) % 17 range from 0 to 16; the forced decision step must start from
        // them.
        fast.note(i).energy = static_cast<float>((i * 11) % 17);
        ref.note(i).energy = fast.note(i).energy;
    }
    fast.decideNotes();
    ref.decideNotes();
    expectSameBank(fast, ref, "decision from written energies");
}

// A listener that writes into the records while it is called: the rest of
// that decision step and the samples after it see what it wrote.
template <class Detector>
class Meddler : public NoteListener {
public:
    explicit Meddler(Detector& d) : d_(d) { d_.setListener(this); }
    ~Meddler() override { d_.setListener(nullptr); }
    void noteOn(const NoteEvent& e) override {
        const int note = e.note;
        // Writes into the note above the one switched on, and into that note's own level, during
        // the call, so the rest of that decision step must see the writes in both detectors.
        NoteFilter& n = d_.note(note + 1);
        n.energy = n.energy * 2;
        n.power = n.power * 0.5f;
        n.accIm = 12.0f;
        d_.note(note).level = 3.0f;
        ++calls;
    }
    void noteOff(const NoteEvent& e) override { d_.note(e.note).state1 = 0.25f; }
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
    int calls = 0;

private:
    Detector& d_;
};

TEST_P(ReferenceMatchRecords, WritesByTheListenerAreTakenUp) {
    ASSERT_TRUE(chooseBankKernels(GetParam()));
    // 330 samples per buffer is three decision steps of 110.
    const std::vector<float> signal = render(chords(5000), 3.5, 100, Rich, 14);
    NoteDetector fast;
    ReferenceDetector ref;
    fast.startUp(100, AnalysisSettings{});
    ref.startUp(100, AnalysisSettings{});
    Meddler<NoteDetector> fastListener(fast);
    Meddler<ReferenceDetector> refListener(ref);
    for (std::size_t pos = 0; pos + 330 <= signal.size(); pos += 330) {
        fast.processSamples(signal.data() + pos, 330);
        ref.processSamples(signal.data() + pos, 330);
        expectSameBank(fast, ref, "after sample " + std::to_string(pos + 330));
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(fastListener.calls, refListener.calls);
    // The chords must switch at least one note on, or the meddling listener would never write
    // anything.
    EXPECT_GT(refListener.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ReferenceMatchRecords, ::testing::ValuesIn(kernelVariants()));

// Every scene crossed with every kernel variant.
INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceMatch, ::testing::Combine(::testing::ValuesIn(Cases),
                                                                    ::testing::ValuesIn(kernelVariants())),
                         [](const auto& test) {
                             // The test name is the scene description with each non-alphanumeric
                             // character turned into '_', followed by the kernel name; "chords,
                             // flat model" becomes "chords__flat_model".
                             std::string name;
                             for (const char* p = std::get<0>(test.param).what; *p != 0; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name + "_" + std::get<1>(test.param);
                         });

}  // namespace
}  // namespace reviv
