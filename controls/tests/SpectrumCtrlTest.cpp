/*
 * Tests CSpectrumCtrl against a test DetectorAccess: the client area matching the engine's
 * amplitude scale, the status text shown while no input runs, the level bars drawn from a
 * NoteSnapshot by drawLevelBars and from the detector's energies by redraw, and the gate line.
 * Each test sets access.active or access.wanted before redraw to choose what the panel shows, then
 * reads pixels back from image(). The scale and gate-row helpers of the spectrum geometry are
 * checked on their own at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "ControlTestSupport.h"
#include "DetectorAccess.h"
#include "engine/AmplitudeScale.h"
#include "controls/CSpectrumCtrl.h"
#include "controls/DialogUnits.h"
#include "controls/SpectrumGeometry.h"

namespace reviv {
namespace {

using test::boundsOf;
using test::countColour;
using test::pixel;
using test::rgb;

// Colours in the string form that test::pixel returns, so pixel checks compare them directly and
// print readable failures.
const std::string Black = rgb(CSpectrumCtrl::Background);
const std::string Bar = rgb(CSpectrumCtrl::BarColour);
const std::string Gate = rgb(CSpectrumCtrl::GateColour);

class SpectrumTest : public testing::Test {
protected:
    SpectrumTest() { spectrum.setGeometry(dlu::rect(10, 38, 237, 90)); }
    test::DetectorAccess access;
    CSpectrumCtrl spectrum{access};
};

TEST_F(SpectrumTest, TheClientAreaInsideTheSunkenEdgeIsTheEngineScale) {
    EXPECT_EQ(spectrum.clientSize().height(), StandardAmplitudeScale);
    EXPECT_EQ(spectrum.clientSize().width(), 354);
    // The bar of the last note, 87, must fit in the width.
    EXPECT_GE(spectrum.clientSize().width(), spectrum::barX(87) + 1);
    EXPECT_EQ(spectrum.image().size(), spectrum.clientSize());
    EXPECT_EQ(access.amplitudeScale(), StandardAmplitudeScale);
}

TEST_F(SpectrumTest, WithoutInputTheBlackPanelShowsTheStatus) {
    // Per capture state: the text colour, the x where its cell starts, and the other status
    // colour, which must not appear.
    struct Case {
        bool captureWanted;
        QRgb colour;
        int left;
        QRgb otherColour;
    };
    for (Case c : {Case{false, CSpectrumCtrl::StoppedColour, 125, CSpectrumCtrl::ErrorColour},
                   Case{true, CSpectrumCtrl::ErrorColour, 130, CSpectrumCtrl::StoppedColour}}) {
        access.wanted = c.captureWanted;
        spectrum.redraw();
        const QImage& image = spectrum.image();
        const QRect text = boundsOf(image, c.colour);
        ASSERT_FALSE(text.isNull()) << c.captureWanted;
        // The text's cell starts at (left, 70); its ink lies just inside.
        EXPECT_GE(text.left(), c.left);
        EXPECT_LE(text.left(), c.left + 2);
        EXPECT_GE(text.top(), 70);
        EXPECT_LE(text.bottom(), 70 + 16);
        EXPECT_EQ(countColour(image, c.otherColour, image.rect()), 0);
        // Nothing but the text on black.
        EXPECT_EQ(countColour(image, c.colour, image.rect()) + countColour(image, CSpectrumCtrl::Background, image.rect()),
                  image.width() * image.height());
    }
    // "waveIn: Stopped" is the longer text.
    access.wanted = false;
    spectrum.redraw();
    const int stoppedWidth = boundsOf(spectrum.image(), CSpectrumCtrl::StoppedColour).width();
    access.wanted = true;
    spectrum.redraw();
    EXPECT_GT(stoppedWidth, boundsOf(spectrum.image(), CSpectrumCtrl::ErrorColour).width());
}

TEST_F(SpectrumTest, TimerBarsAreBlackAboveTheLevelAndBarColouredBelow) {
    access.active = true;
    spectrum.redraw();
    const int H = StandardAmplitudeScale;
    struct Case {
        float amplitude;
        float gain;
        int top;  // first bar-coloured row; H = none
    };
    // top is H minus the truncated amplitude times gain: 50.9 gives H - 50, as does 25 at gain 2;
    // 0.99 truncates to no bar; values at or beyond the scale fill from row 0, even an overflowing
    // product; negative and NaN amplitudes draw nothing.
    const Case cases[] = {{0, 1, H},      {0.99f, 1, H},  {1, 1, H - 1},     {50.9f, 1, H - 50}, {25, 2, H - 50},
                          {143.5f, 1, 1}, {144, 1, 0},    {144.9f, 1, 0},    {145, 1, 0},       {1e30f, 1e10f, 0},
                          {-3, 1, H},     {NAN, 1, H}};
    NoteSnapshot notes{};
    // Case k goes to note k, so each case has its own bar column.
    for (size_t k = 0; k < std::size(cases); ++k) {
        notes[k].amplitude = cases[k].amplitude;
        notes[k].equalizerGain = cases[k].gain;
        notes[k].energy = 1e6f;  // the timer does not draw energies
    }
    spectrum.drawLevelBars(notes);
    const QImage& image = spectrum.image();
    for (size_t k = 0; k < std::size(cases); ++k) {
        const int x = spectrum::barX(static_cast<int>(k));
        for (int y = 0; y < H; ++y)
            ASSERT_EQ(pixel(image, x, y), y < cases[k].top ? Black : Bar) << "note " << k << " row " << y;
    }
    // Only the bar columns are touched.
    EXPECT_EQ(countColour(image, CSpectrumCtrl::BarColour, QRect(0, 0, 2, H)), 0);
    EXPECT_EQ(countColour(image, CSpectrumCtrl::BarColour, QRect(3, 0, 3, H)), 0);
}

TEST_F(SpectrumTest, TimerBarsUseTheEqualizerGainOfTheEngine) {
    access.active = true;
    access.setEqualizer(10, 2000);  // gain 22.63
    NoteSnapshot notes{};
    access.snapshot(notes);
    notes[10].amplitude = 2;
    spectrum.drawLevelBars(notes);
    // The expected height is the amplitude times the engine's gain, truncated, so the bar's top
    // row is the scale minus that and the row above stays black.
    const float v = notes[10].amplitude * notes[10].equalizerGain;
    ASSERT_GT(v, 40);
    EXPECT_EQ(pixel(spectrum.image(), spectrum::barX(10), StandardAmplitudeScale - static_cast<int>(v)), Bar);
    EXPECT_EQ(pixel(spectrum.image(), spectrum::barX(10), StandardAmplitudeScale - static_cast<int>(v) - 1), Black);
}

TEST_F(SpectrumTest, ThePaintDrawsBarsFromTheSquareRootOfTheEnergy) {
    {
        // The detector's fields are written under its mutex.
        std::lock_guard lock(access.detector.mutex());
        access.detector.note(5).energy = 400;  // 20 pixels
        // Note 6 has amplitude but no energy, so the paint draws no bar for it.
        access.detector.note(6).amplitude = 100;
    }
    access.active = true;
    spectrum.redraw();
    const QImage& image = spectrum.image();
    EXPECT_EQ(pixel(image, spectrum::barX(5), StandardAmplitudeScale - 20), Bar);
    EXPECT_EQ(pixel(image, spectrum::barX(5), StandardAmplitudeScale - 21), Black);
    EXPECT_EQ(countColour(image, CSpectrumCtrl::BarColour, QRect(spectrum::barX(6), 0, 1, StandardAmplitudeScale)), 0);
}

TEST_F(SpectrumTest, TheGateLineMovesWithTheGateAndGoesAtZero) {
    access.active = true;
    spectrum.redraw();
    const int h = StandardAmplitudeScale;
    auto gateRow = [&] { return h - access.gatePixels(); };  // client height = spectrum height
    const int first = gateRow();
    ASSERT_GT(first, 0);
    ASSERT_LT(first, h);
    EXPECT_EQ(spectrum.gateLineY(), first);
    const QImage& image = spectrum.image();
    // Across the whole width, except where the paint's (empty) bars cross it.
    for (int x = 0; x < image.width(); ++x)
        ASSERT_EQ(pixel(image, x, first), (x % 4 == 2 && x <= spectrum::barX(87)) ? Black : Gate) << x;

    // Moving the gate and redrawing only the line moves it to the new row.
    ASSERT_TRUE(access.detector.setGatePosition(500));
    spectrum.drawGateLine();
    const int second = gateRow();
    ASSERT_NE(second, first);
    EXPECT_EQ(spectrum.gateLineY(), second);
    // The old row loses every gate pixel and the new one spans the whole width.
    EXPECT_EQ(countColour(image, CSpectrumCtrl::GateColour, QRect(0, first, image.width(), 1)), 0);
    EXPECT_EQ(countColour(image, CSpectrumCtrl::GateColour, QRect(0, second, image.width(), 1)), image.width());

    // A timer bar drawn across the line hides it in its column.
    NoteSnapshot notes{};
    // A bar of 140 at gain 1 covers the gate row in its own column, while the next column keeps
    // the line.
    notes[3].amplitude = 140;
    notes[3].equalizerGain = 1;
    spectrum.drawLevelBars(notes);
    EXPECT_EQ(pixel(image, spectrum::barX(3), second), Bar);
    EXPECT_EQ(pixel(image, spectrum::barX(3) + 1, second), Gate);

    // Gate slider at 1000: no gate pixels, y = h, no line; the old one is erased.
    ASSERT_TRUE(access.detector.setGatePosition(1000));
    ASSERT_EQ(access.gatePixels(), 0);
    spectrum.drawGateLine();
    EXPECT_EQ(spectrum.gateLineY(), h);
    EXPECT_EQ(countColour(image, CSpectrumCtrl::GateColour, image.rect()), 0);
}

TEST_F(SpectrumTest, TheGateLineIsLeftAloneWhileNoInputRuns) {
    spectrum.redraw();
    // The image is copied so that the comparison after drawGateLine sees the earlier pixels.
    const QImage before = spectrum.image();
    spectrum.drawGateLine();
    EXPECT_EQ(spectrum.image(), before);
    EXPECT_EQ(spectrum.gateLineY(), -1);
}

// A display whose height is not the amplitude scale maps the scale onto its
// own pixels: the scale's full amplitude fills it.
TEST(SpectrumScale, BarsAreDrawnInTheDisplaysOwnPixels) {
    // The engine scale is twice the client height of this geometry, so amplitude 100 at gain 1
    // becomes 50 pixels.
    test::DetectorAccess access(2 * StandardAmplitudeScale);
    access.active = true;
    CSpectrumCtrl spectrum{access};
    spectrum.setGeometry(dlu::rect(10, 38, 237, 90));
    const int h = spectrum.clientSize().height();
    ASSERT_EQ(h, StandardAmplitudeScale);
    NoteSnapshot notes{};
    notes[10].amplitude = 100;
    notes[10].equalizerGain = 1;
    spectrum.drawLevelBars(notes);
    EXPECT_EQ(pixel(spectrum.image(), spectrum::barX(10), h - 50), Bar);
    EXPECT_EQ(pixel(spectrum.image(), spectrum::barX(10), h - 51), Black);
}

TEST(SpectrumGeometry, ValuesOnTheAmplitudeScaleInPixels) {
    // toPixels takes a value, the engine scale and the client height, and returns the value times
    // client over engine: 100 on 288 into 144 is 50, on 72 it is 200; a zero engine scale returns
    // the value.
    EXPECT_EQ(spectrum::toPixels(37.9f, 144, 144), 37.9f);  // the same scale: untouched
    EXPECT_EQ(spectrum::toPixels(100, 288, 144), 50.0f);
    EXPECT_EQ(spectrum::toPixels(100, 72, 144), 200.0f);
    EXPECT_EQ(spectrum::toPixels(5, 0, 144), 5.0f);  // no scale yet
}

TEST(SpectrumGeometry, GateRowScalesFromTheEngineHeightToTheClientHeight) {
    // gateLineRow takes gate pixels, client height and engine scale, and returns the client height
    // minus the scaled gate: 144 - 40 = 104; 72 - 40 * 72 / 144 = 52; a zero scale gives the
    // client height, the bottom.
    EXPECT_EQ(spectrum::gateLineRow(40, 144, 144), 104);
    EXPECT_EQ(spectrum::gateLineRow(40, 72, 144), 52);
    EXPECT_EQ(spectrum::gateLineRow(41, 72, 144), 52);  // 20.5 truncated
    EXPECT_EQ(spectrum::gateLineRow(0, 144, 144), 144);
    EXPECT_EQ(spectrum::gateLineRow(40, 144, 0), 144);  // no scale yet: no line
}

}  // namespace
}  // namespace reviv
