// Cost of the window timer's drawing: the 88 spectrum bars, the keys whose
// state changed and the position text, as one 50 ms tick draws them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "controls/AnalysisAccess.h"
#include "controls/CFilterCtrl.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/CSpectrumCtrl.h"
#include "controls/CTimeCtrl.h"
#include "controls/DialogUnits.h"

namespace {

using namespace reviv;

// Fixed values: the drawing reads nothing else from the analysis.
struct FixedAccess final : AnalysisAccess {
    bool inputActive() const override { return true; }
    bool captureWanted() const override { return true; }
    // Zeroes every field, then puts each note's equalizer at 970.
    void snapshot(NoteSnapshot& out) const override {
        out = {};
        for (NoteView& v : out) v.equalizerPos = 970;
    }
    int amplitudeScale() const override { return 144; }
    int gatePixels() const override { return 20; }
    CurveValues curveValues() const override { return {}; }
    int32_t equalizerPos(int) const override { return 970; }
    void setEqualizer(int, int32_t) override {}
    bool notMuted(int) const override { return true; }
    void setNotMuted(int, bool) override {}
    bool keyboardOn(int) const override { return false; }
    void keyboardNoteOn(int) override {}
    void keyboardNoteOff(int) override {}
    std::array<int32_t, 4> harmonicScale() const override { return {900, 860, 500, 200}; }
    void setHarmonicScale(const std::array<int32_t, 4>&) override {}
};

// Notes whose levels and on states change from tick to tick.
NoteSnapshot tickNotes(int tick) {
    NoteSnapshot notes{};
    for (int i = 0; i < NoteCount; ++i) {
        NoteView& n = notes[static_cast<size_t>(i)];
        // Amplitudes stay in 0..149. Note 10 at tick 1 gets (70 + 13) % 150 = 83.
        n.amplitude = static_cast<float>((i * 7 + tick * 13) % 150);
        n.equalizerGain = 1.0f;
        // Every fifth note is on, shifted by one each tick, so ticks 0 and 1 have no on note in
        // common.
        n.detectedOn = ((i + tick) % 5 == 0) ? 1 : 0;
    }
    return notes;
}

void TimerTick(benchmark::State& state) {
    FixedAccess access;
    CSpectrumCtrl spectrum(access);
    CFilterCtrl filter(access);
    CKeyboardCtrl keyboard(access, filter);
    CTimeCtrl time;
    // Each control gets a size before anything is drawn.
    spectrum.setGeometry(dlu::rect(10, 38, 237, 90));
    keyboard.setGeometry(dlu::rect(10, 128, 237, 20));
    time.setGeometry(dlu::rect(284, 252, 39, 23));
    // Alternating the two snapshots makes every iteration differ from the last, so the keyboard
    // has changed keys to redraw each time.
    const NoteSnapshot ticks[2] = {tickNotes(0), tickNotes(1)};
    uint32_t ms = 0;
    int tick = 0;
    for (auto _ : state) {
        const NoteSnapshot& notes = ticks[tick++ & 1];
        spectrum.drawLevelBars(notes);
        keyboard.updateKeys(notes);
        // Advances 50 ms per iteration, as one timer tick does.
        time.showPosition(ms += 50, false);
        // Forces the drawing's writes to memory so the compiler cannot drop them.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TimerTick);

void SpectrumBars(benchmark::State& state) {
    FixedAccess access;
    CSpectrumCtrl spectrum(access);
    spectrum.setGeometry(dlu::rect(10, 38, 237, 90));
    const NoteSnapshot notes = tickNotes(3);
    for (auto _ : state) {
        spectrum.drawLevelBars(notes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SpectrumBars);

void PositionText(benchmark::State& state) {
    CTimeCtrl time;
    time.setGeometry(dlu::rect(284, 252, 39, 23));
    // 3723004 ms is 1:02:03.004. Adding 1 ms per iteration gives a new text every time.
    uint32_t ms = 3723004;
    for (auto _ : state) {
        time.showPosition(ms++, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PositionText);

}  // namespace

int main(int argc, char** argv) {
    // The controls draw into their own images: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The controls are widgets, so the application object must exist before any benchmark creates
    // one.
    QApplication app(argc, argv);
    // Runs after QApplication, which reads its own options from argc and argv first.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
