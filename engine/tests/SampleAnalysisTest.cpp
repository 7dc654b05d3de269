// Block and decision timing, the block update, the recorder clock, resets and
// input outside the 16-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EventLog.h"
#include "engine/NoteDetector.h"
#include "testsupport/Tones.h"

namespace reviv {
namespace {

using test::EventLog;

// Starts a detector with the given settings, or defaults, and returns it so the call can be
// chained.
NoteDetector& started(NoteDetector& d, AnalysisSettings s = {}) {
    d.startUp(100, s);
    return d;
}

TEST(SampleTiming, BlocksEvery11DecisionsEvery110Calls) {
    NoteDetector d;
    started(d);
    // This is call 1; the loop below counts on from call 2.
    d.processSample(1000.0f);  // an impulse that reaches the states only when its block ends
    for (int call = 2; call <= 331; ++call) {
        const bool blockEnded = call % 11 == 0;
        const bool decided = call % 110 == 0;
        // Read before the call, so calls without a decision step can be shown to leave energyBound
        // untouched.
        const float energyBefore = d.note(47).energyBound;
        d.processSample(0.0f);
        // Read after the call: 11 right after a block ends and otherwise 11 minus the calls into
        // the block, so 9 after call 13; the decision countdown works the same way, so 108 after
        // call 112.
        EXPECT_EQ(d.blockCountdown(), blockEnded ? 11 : 11 - call % 11) << call;
        EXPECT_EQ(d.decisionCountdown(), decided ? 110 : 110 - call % 110) << call;
        // The impulse reaches power only when the first block ends at call 11, and reaches
        // energyBound only at the first decision step at call 110.
        if (call < 11) {
            EXPECT_EQ(d.note(47).power, 0.0f) << call;
        }
        if (call == 11) {
            EXPECT_GT(d.note(47).power, 0.0f);
        }
        if (call < 110) {
            EXPECT_EQ(d.note(47).energyBound, 0.0f) << call;
        }
        if (call == 110) {
            EXPECT_GT(d.note(47).energyBound, 0.0f);
        }
        if (call > 110 && !decided) {
            EXPECT_EQ(d.note(47).energyBound, energyBefore) << call;
        }
    }
}

TEST(BlockUpdate, ImpulseAtEitherEndOfABlock) {
    struct Case {
        int position;  // 0 = first sample of the block, 10 = last
        float value;
    };
    // Impulses at the first, middle and last sample of a block, including both 16-bit extremes.
    const Case cases[] = {{0, 1000.0f}, {10, 1000.0f}, {0, -32768.0f}, {10, 32767.0f}, {5, 77.0f}};
    for (const Case& c : cases) {
        NoteDetector d;
        started(d);
        // Exactly one block, so the states hold that block's update only.
        for (int s = 0; s < BlockLength; ++s) d.processSample(s == c.position ? c.value : 0.0f);
        for (int i = 0; i < NoteCount; ++i) {
            const NoteFilter& n = d.note(i);
            // A sample at position p is weighted by table entry 10 - p, so the first sample of the
            // block uses entry 10 and the last uses entry 0.
            const BlockWeight w = n.blockTable[static_cast<std::size_t>(10 - c.position)];
            const float accRe = w.re * c.value;
            const float accIm = w.im * c.value;
            const float s0 = n.inputCoef00 * accRe + n.inputCoef01 * accIm;
            const float s1 = n.inputCoef10 * accRe + n.inputCoef11 * accIm;
            EXPECT_EQ(n.state0, s0) << i;
            EXPECT_EQ(n.state1, s1) << i;
            // For the first sample the test expects the input coefficients times the raw value, so
            // entry 10 must pass the sample through as a real value.
            if (c.position == 0) {
                EXPECT_EQ(n.state0, n.inputCoef00 * c.value) << i;
                EXPECT_EQ(n.state1, n.inputCoef10 * c.value) << i;
            }
            // Starting from zero, power after one block is the squared state magnitude, and
            // amplitude is its square root.
            EXPECT_EQ(n.power, s0 * s0 + s1 * s1) << i;
            EXPECT_EQ(n.amplitude, std::sqrt(n.power)) << i;
            // The accumulators are cleared once the block has been applied.
            EXPECT_EQ(n.accRe, 0.0f);
            EXPECT_EQ(n.accIm, 0.0f);
        }
    }
}

// Note 70's resonator dies within a few blocks (its damping grows with its
// frequency); from then on only the power smoothing remains.
TEST(BlockUpdate, AmplitudeDecaysBySqrtPowerDecayOnceTheResonatorIsSilent) {
    NoteDetector d;
    started(d);
    std::vector<float> signal;
    test::addTone(signal, test::bankTone(70, 0, 2200, test::PureSine, 8000));
    // 2200 tone samples, then 200 silent blocks, enough for the resonator to die out.
    signal.resize(2200 + 11 * 200, 0.0f);
    d.processSamples(signal.data(), signal.size());
    const float before = d.note(70).amplitude;
    // One more block: with nothing from the resonator, power is multiplied by powerDecay, so
    // amplitude changes by its square root.
    for (int s = 0; s < BlockLength; ++s) d.processSample(0.0f);
    EXPECT_GT(before, 0.0f);
    EXPECT_NEAR(d.note(70).amplitude / before, std::sqrt(NoteDetector::powerDecay), 1e-6);
}

TEST(RecordClock, CountsEveryCallWhileRecording) {
    NoteDetector d;
    started(d);
    // The clock stays at 0 while recording is off.
    for (int s = 0; s < 50; ++s) d.processSample(0.0f);
    EXPECT_EQ(d.recordLink().recordClock, 0u);
    d.recordLink().recording = 1;
    for (int s = 0; s < 300; ++s) d.processSample(0.0f);  // includes the decision steps at calls 110, 220
    // 300 calls give exactly 300, so decision steps neither skip nor double-count.
    EXPECT_EQ(d.recordLink().recordClock, 300u);
    d.recordLink().recording = 0;
    // The clock stops advancing once recording is cleared.
    d.processSample(0.0f);
    EXPECT_EQ(d.recordLink().recordClock, 300u);
}

// A note switched on at a decision step carries the clock before that call's increment.
TEST(RecordClock, EventsCarryTheClockOfTheirSample) {
    NoteDetector d;
    AnalysisSettings s;
    // A fundamental-only model, so a pure tone at note 47 switches note 47 on.
    s.harmonicScale = {1000, 0, 0, 0};
    started(d, s);
    EventLog log(d);
    d.recordLink().recording = 1;
    std::vector<float> signal;
    test::addTone(signal, test::bankTone(47, 0, 3300, test::PureSine, 8000));
    d.processSamples(signal.data(), signal.size());
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events[0], (test::Event{test::EventKind::On, 47}));
    // The clock is 0 at the first call, so before call n's increment it reads n - 1; an event at a
    // decision step (call 110m) carries 110m - 1, which is DecisionPeriod - 1 modulo
    // DecisionPeriod.
    EXPECT_EQ(log.clocks[0] % DecisionPeriod, static_cast<uint32_t>(DecisionPeriod - 1));
}

TEST(Reset, KeepsCountdownsAndFinishesTheBlockWithLaterSamplesOnly) {
    NoteDetector a, b;
    started(a);
    started(b);
    // After four samples, 7 of the block's 11 remain and 106 of the 110 until the next decision.
    for (int s = 0; s < 4; ++s) a.processSample(5000.0f);
    for (int s = 0; s < 4; ++s) b.processSample(0.0f);
    // Only a is reset; its countdowns must survive that.
    a.resetFilters();
    EXPECT_EQ(a.blockCountdown(), 7);
    EXPECT_EQ(a.decisionCountdown(), 106);
    // Both finish the block with the same 7 samples; equal states show that a's four loud samples
    // were dropped and b's four zeros added nothing.
    for (int s = 4; s < 11; ++s) {
        a.processSample(static_cast<float>(s * 100));
        b.processSample(static_cast<float>(s * 100));
    }
    for (int i = 0; i < NoteCount; ++i) {
        EXPECT_EQ(a.note(i).state0, b.note(i).state0) << i;
        EXPECT_EQ(a.note(i).state1, b.note(i).state1) << i;
        EXPECT_EQ(a.note(i).power, b.note(i).power) << i;
    }
}

// A conversion restarts the cycle: whatever audio came before, the same
// signal then gives the same events at the same clock values.
TEST(Reset, RestartCycleMakesTheResultIndependentOfEarlierAudio) {
    std::vector<float> tune;
    test::addTone(tune, test::bankTone(40, 0, 4400, test::ModelHarmonics, 8000));
    test::addTone(tune, test::bankTone(47, 4400, 8800, test::ModelHarmonics, 8000));
    std::vector<std::vector<test::Event>> events;
    std::vector<std::vector<uint32_t>> clocks;
    // Earlier audio of 0, 1, 57, 109 and 1234 samples leaves the cycle at different points within
    // a block and within a decision period.
    for (const int earlier : {0, 1, 57, 109, 1234}) {
        NoteDetector d;
        started(d);
        const std::vector<float> before(static_cast<size_t>(earlier), 3000.0f);
        d.processSamples(before.data(), before.size());
        // Countdowns go back to full; the clock is also zeroed below so clocks can be compared
        // across runs.
        d.restartCycle();
        EXPECT_EQ(d.blockCountdown(), BlockLength);
        EXPECT_EQ(d.decisionCountdown(), DecisionPeriod);
        EventLog log(d);
        d.recordLink().recording = 1;
        d.recordLink().recordClock = 0;
        d.processSamples(tune.data(), tune.size());
        ASSERT_FALSE(log.events.empty()) << earlier;
        events.push_back(log.events);
        clocks.push_back(log.clocks);
    }
    // Every run must match the run with no earlier audio.
    for (size_t k = 1; k < events.size(); ++k) {
        EXPECT_EQ(events[k], events[0]) << k;
        EXPECT_EQ(clocks[k], clocks[0]) << k;
    }
}

TEST(Reset, ClearsOnlyTheRunningState) {
    NoteDetector d;
    AnalysisSettings s;
    s.harmonicScale = {1000, 0, 0, 0};
    started(d, s);
    std::vector<float> signal;
    // 1105 samples is 10 decision steps plus 5, and the assertion below requires note 47 to be on
    // by then.
    test::addTone(signal, test::bankTone(47, 0, 1105, test::PureSine, 8000));
    d.processSamples(signal.data(), signal.size());
    const NoteFilter before = d.note(47);
    ASSERT_EQ(before.detectedOn, 1);
    d.resetFilters();
    for (const NoteFilter& n : d.notes()) {
        EXPECT_EQ(n.state0, 0.0f);
        EXPECT_EQ(n.state1, 0.0f);
        EXPECT_EQ(n.power, 0.0f);
        EXPECT_EQ(n.energy, 0.0f);
        EXPECT_EQ(n.accRe, 0.0f);
        EXPECT_EQ(n.accIm, 0.0f);
        EXPECT_EQ(n.detectedOn, 0);
        EXPECT_EQ(n.peakOld + n.peakPrev + n.peakNow, 0);
    }
    // Amplitude, level, energyBound, fitTarget and rising survive the reset unchanged.
    const NoteFilter& after = d.note(47);
    EXPECT_EQ(after.amplitude, before.amplitude);
    EXPECT_EQ(after.level, before.level);
    EXPECT_EQ(after.energyBound, before.energyBound);
    EXPECT_EQ(after.fitTarget, before.fitTarget);
    EXPECT_EQ(after.rising, before.rising);
}

// Any float is accepted; a reset afterwards leaves the same bank as if the
// bad input had been silence.
TEST(BadInput, ResetAfterNonFiniteOrHugeInputGivesACleanBank) {
    // NaN, both infinities, the largest float and a huge finite value.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), 1e30f};
    for (int singleVoice = 0; singleVoice <= 1; ++singleVoice) {
        for (float value : bad) {
            AnalysisSettings s;
            s.harmonicScale = {1000, 0, 0, 0};
            s.autoTune = 1;
            s.singleVoice = singleVoice;
            s.gatePos = 1000;
            NoteDetector poisoned;
            started(poisoned, s);
            EventLog log(poisoned);
            std::vector<NoteSlot> slots(NoteCount);
            // Every slot is sounding and recording is armed, so the recorder path takes the bad
            // values too.
            for (NoteSlot& slot : slots) slot.state = SlotState::Sounding;
            poisoned.recordLink().slots = slots.data();
            poisoned.recordLink().autoRecordArmed = 1;

            // Bad values among a loud tone so that every stage sees them.
            std::vector<float> input;
            test::addTone(input, test::bankTone(40, 0, 2200, test::PureSine, 8000));
            // Every third sample of the tone is replaced by the bad value.
            for (std::size_t t = 0; t < input.size(); t += 3) input[t] = value;
            poisoned.processSamples(input.data(), input.size());
            poisoned.recordLink().slots = nullptr;
            // Auto-tune must keep the tune position from 51 to 349 even after bad input.
            const int tunePos = poisoned.settings().tunePos;
            EXPECT_GE(tunePos, 51) << value;
            EXPECT_LE(tunePos, 349) << value;

            // The same position in time and the same tuning, but fed silence.
            s.tunePos = tunePos;
            NoteDetector clean;
            started(clean, s);
            std::vector<float> silence(input.size(), 0.0f);
            clean.processSamples(silence.data(), silence.size());

            for (NoteDetector* d : {&poisoned, &clean}) {
                // Both get the same reset and the same auto-tune call, so they can differ only by
                // what the bad input left behind.
                d->resetFilters();
                d->setAutoTune(true);
            }
            std::vector<float> after;
            test::addTone(after, test::bankTone(47, 0, 3300, test::PureSine, 8000));
            // 3300 tone samples, then silence up to 5500 so the note's end is decided too.
            after.resize(5500, 0.0f);
            poisoned.processSamples(after.data(), after.size());
            clean.processSamples(after.data(), after.size());

            for (int i = 0; i < NoteCount; ++i) {
                const NoteFilter& p = poisoned.note(i);
                const NoteFilter& c = clean.note(i);
                EXPECT_EQ(p.amplitude, c.amplitude) << value << " note " << i;
                EXPECT_EQ(p.energy, c.energy) << value << " note " << i;
                EXPECT_EQ(p.level, c.level) << value << " note " << i;
                EXPECT_EQ(p.detectedOn, c.detectedOn) << value << " note " << i;
                EXPECT_EQ(p.peakNow, c.peakNow) << value << " note " << i;
            }
            EXPECT_EQ(poisoned.settings().tunePos, clean.settings().tunePos) << value;
            EXPECT_EQ(poisoned.autoTuneMid(), clean.autoTuneMid()) << value;
        }
    }
}

TEST(BadInput, ConstantZeroKeepsAResetBankAtZero) {
    // Zero input from a fresh start must leave every amplitude, energy and state exactly zero.
    NoteDetector d;
    started(d);
    std::vector<float> zeros(2000, 0.0f);
    d.processSamples(zeros.data(), zeros.size());
    for (const NoteFilter& n : d.notes()) {
        EXPECT_EQ(n.amplitude, 0.0f);
        EXPECT_EQ(n.energy, 0.0f);
        EXPECT_EQ(n.state0, 0.0f);
        EXPECT_EQ(n.state1, 0.0f);
    }
}

TEST(Buffers, ProcessSamplesEqualsOneCallPerSample) {
    AnalysisSettings s;
    s.autoTune = 1;
    NoteDetector a, b;
    started(a, s);
    started(b, s);
    EventLog logA(a), logB(b);
    std::vector<float> signal;
    test::addTone(signal, test::bankTone(30, 300, 6000, test::ModelHarmonics, 7000));
    test::addTone(signal, test::bankTone(34, 2000, 8000, test::ModelHarmonics, 5000));
    // Buffers of 1, 7, 110, 441 and 1000 samples in turn, the last clipped to the signal, against
    // one call per sample; events and per-note values must match exactly.
    const std::size_t sizes[] = {1, 7, 110, 441, 1000};
    std::size_t pos = 0;
    for (std::size_t k = 0; pos < signal.size(); ++k) {
        const std::size_t count = std::min(sizes[k % 5], signal.size() - pos);
        a.processSamples(signal.data() + pos, count);
        pos += count;
    }
    for (float x : signal) b.processSample(x);
    EXPECT_EQ(logA.events, logB.events);
    EXPECT_FALSE(logA.events.empty());
    for (int i = 0; i < NoteCount; ++i) {
        EXPECT_EQ(a.note(i).amplitude, b.note(i).amplitude);
        EXPECT_EQ(a.note(i).energy, b.note(i).energy);
    }
}

}  // namespace
}  // namespace reviv
