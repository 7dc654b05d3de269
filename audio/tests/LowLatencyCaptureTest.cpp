// Live capture for the low-latency decision, against the in-process wave-in
// device: the small-fragment request, the small buffers, and a melody's
// notes soon after its tones arrive, whatever fragments the device delivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CaptureDoubles.h"
#include "audio/DetectorSink.h"
#include "audio/WaveCapture.h"
#include "engine/NoteDetector.h"
#include "platform/FakeWaveInSystem.h"
#include "testsupport/Melody.h"

namespace reviv {
namespace {

using Call = FakeWaveInDevice::Call;
constexpr int Rate = 11025;

std::vector<int16_t> ramp(size_t count) {
    std::vector<int16_t> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<int16_t>(static_cast<int>(i % 40000) - 20000);
    return values;
}

TEST(LowLatencyCapture, AsksForSmallFragmentsAndFeedsEveryQuickStep) {
    for (size_t piece : {1u, 22u, 37u, 110u, 2200u}) {
        SCOPED_TRACE(piece);
        FakeWaveInSystem system;
        test::WindowLog events;
        test::RecordingSink sink{events};
        test::RecordingHost window{events};
        WaveCapture live{system, sink, window};
        live.setLowLatency(true);
        live.setWaveInButton(true);
        live.startCapture();
        ASSERT_TRUE(live.inputActive());
        ASSERT_EQ(system.openCalls().size(), 1u);
        EXPECT_EQ(system.openCalls()[0].flags & WaveLowLatency, WaveLowLatency);
        FakeWaveInDevice* device = system.device();
        EXPECT_EQ(device->queued(), 50u);
        const auto values = ramp(5000);
        for (size_t at = 0; at < values.size(); at += piece)
            ASSERT_EQ(device->deliver(values.data() + at, std::min(piece, values.size() - at)), 0u);
        EXPECT_EQ(device->queued(), 50u) << "each full buffer went straight back";
        live.stopCapture();
        EXPECT_EQ(sink.samples(), std::vector<float>(values.begin(), values.end()));
        const auto calls = sink.calls();
        ASSERT_EQ(calls.size(), 228u);  // 227 buffers of 22, then the 6 samples the reset returned
        EXPECT_TRUE(std::all_of(calls.begin(), calls.end() - 1, [](size_t n) { return n == 22; }));
    }
}

// Switching while capturing restarts the device on the other layout; while
// stopped it only takes effect at the next start.
TEST(LowLatencyCapture, SwitchingRestartsRunningCapture) {
    FakeWaveInSystem system;
    test::WindowLog events;
    test::RecordingSink sink{events};
    test::RecordingHost window{events};
    WaveCapture live{system, sink, window};
    live.setWaveInButton(true);
    live.startCapture();
    ASSERT_TRUE(live.inputActive());
    EXPECT_EQ(system.device()->queued(), 10u);

    live.setLowLatency(true);
    EXPECT_TRUE(live.inputActive());
    ASSERT_EQ(system.openCalls().size(), 2u);
    EXPECT_EQ(system.openCalls()[1].flags & WaveLowLatency, WaveLowLatency);
    EXPECT_EQ(system.device()->queued(), 50u);

    live.setLowLatency(false);
    EXPECT_TRUE(live.inputActive());
    ASSERT_EQ(system.openCalls().size(), 3u);
    EXPECT_EQ(system.openCalls()[2].flags & WaveLowLatency, 0u);
    EXPECT_EQ(system.device()->queued(), 10u);

    live.waveInButtonClicked();  // off
    live.setLowLatency(true);
    EXPECT_EQ(system.openCalls().size(), 3u) << "nothing opens while capture is off";
    live.waveInButtonClicked();  // on again
    ASSERT_EQ(system.openCalls().size(), 4u);
    EXPECT_EQ(system.openCalls()[3].flags & WaveLowLatency, WaveLowLatency);
}

// Counts the samples handed on, so that a note-on is placed at the end of
// the buffer that caused it: when the program could first have sent it.
class CountingSink final : public SampleSink {
public:
    explicit CountingSink(SampleSink& next) : next_(next) {}
    void processSamples(const float* samples, size_t count) override {
        fedEnd = fed + count;
        next_.processSamples(samples, count);
        fed = fedEnd;
    }
    void resetFilters() override { next_.resetFilters(); }
    void restartCycle() override { next_.restartCycle(); }
    size_t fed = 0;
    size_t fedEnd = 0;

private:
    SampleSink& next_;
};

struct NoteOns final : NoteListener {
    explicit NoteOns(const CountingSink& clock) : clock_(clock) {}
    void noteOn(const NoteEvent& e) override { ons.emplace_back(e.note + 22, clock_.fedEnd); }
    void noteOff(const NoteEvent&) override {}
    void armedRecordingStarted() override {}
    void autoTuneProposed(int) override {}
    std::vector<std::pair<int, size_t>> ons;  // MIDI key, samples fed

private:
    const CountingSink& clock_;
};

// Through the whole live path, fragment by fragment: the melody's notes,
// each once and in order, each at most 25 ms (C4 and up), 45 ms (C3 and up)
// or 60 ms (below) after its tone began, plus what the device holds back in
// a fragment; and the same samples each time the same fragments arrive.
TEST(LowLatencyCapture, MelodyNotesSoonAfterTheirTonesArrive) {
    std::vector<test::MelodyNote> melody;
    for (int k = 0; k < 12; ++k) melody.push_back({43 + (k * 7) % 31, 300 + k * 450, 300});
    const std::vector<int16_t> pcm = test::renderMelody(melody, 300 + 12 * 450 + 300, Rate, 12000);

    const auto run = [&](size_t fragment) {
        FakeWaveInSystem system;
        test::WindowLog events;
        test::RecordingHost window{events};
        NoteDetector detector;
        AnalysisSettings settings;
        settings.lowLatency = 1;
        detector.startUp(144, settings);
        DetectorSink detectorSink{detector};
        CountingSink counting{detectorSink};
        NoteOns ons{counting};
        detector.setListener(&ons);
        WaveCapture live{system, counting, window};
        live.setLowLatency(true);
        live.setWaveInButton(true);
        live.startCapture();
        for (size_t at = 0; at < pcm.size(); at += fragment)
            system.device()->deliver(pcm.data() + at, std::min(fragment, pcm.size() - at));
        live.stopCapture();
        detector.setListener(nullptr);
        return ons.ons;
    };
    for (size_t fragment : {22u, 64u, 110u}) {
        SCOPED_TRACE("fragment " + std::to_string(fragment));
        const auto ons = run(fragment);
        EXPECT_EQ(run(fragment), ons);
        std::string heard;
        for (const auto& on : ons) heard += std::to_string(on.first) + "@" + std::to_string(on.second) + " ";
        ASSERT_EQ(ons.size(), melody.size()) << heard;
        const double fragmentMs = static_cast<double>(fragment) * 1000.0 / Rate;
        for (size_t k = 0; k < melody.size(); ++k) {
            SCOPED_TRACE("note " + std::to_string(melody[k].midiNote));
            EXPECT_EQ(ons[k].first, melody[k].midiNote);
            const double start = melody[k].startMs * Rate / 1000.0;
            const double ms = (static_cast<double>(ons[k].second) - start) * 1000.0 / Rate;
            EXPECT_GT(ms, 0);
            const double bound = melody[k].midiNote >= 60 ? 25.0 : melody[k].midiNote >= 48 ? 45.0 : 60.0;
            EXPECT_LE(ms, bound + fragmentMs);
        }
    }
}

}  // namespace
}  // namespace reviv
