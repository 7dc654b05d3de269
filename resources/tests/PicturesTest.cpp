/*
 * Renders every picture at the size of the control that shows it and checks the result pixel by
 * pixel. Each picture must fill its control and be a shape, and the greyed pictures must differ
 * from their normal one and carry no colour. The on pictures must show green or red, the wide
 * pictures must draw their words, and no two same-sized pictures may match. Pixmaps and the
 * application icon must come out at the requested pixel sizes. Sizes are given in dialog units and
 * converted through dlu.
 */
#include "resources/Pictures.h"

#include "controls/DialogUnits.h"

#include <QColor>
#include <QIcon>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using reviv::Picture;

namespace {

// Every picture with the size of the control that shows it, in dialog units.
struct Sized {
    Picture picture;
    int widthUnits;
    int heightUnits;
    // Widths turn into pixels through dlu::x, heights through dlu::y.
    QSize pixels() const { return {reviv::dlu::x(widthUnits), reviv::dlu::y(heightUnits)}; }
};

// Sizes are picked by ranges of the enum, so they depend on the order of Picture.
std::vector<Sized> allPictures() {
    std::vector<Sized> all;
    for (int i = 0; i < reviv::PictureCount; ++i) {
        const auto p = static_cast<Picture>(i);
        if (p == Picture::ApplicationIcon) all.push_back({p, 21, 20});  // the About box's icon
        else if (p >= Picture::OpenSettings && p <= Picture::SaveSettings) all.push_back({p, 19, 14});
        else if (p >= Picture::WaveFile && p <= Picture::WaveFileAbort) all.push_back({p, 72, 16});
        else if (p == Picture::Mixer) all.push_back({p, 17, 16});
        else if (p == Picture::MidiEditor) all.push_back({p, 75, 17});
        else if (p >= Picture::PcSpeaker && p <= Picture::MidiDeviceGrey) all.push_back({p, 70, 13});
        else all.push_back({p, 16, 14});  // the transport
    }
    return all;
}

// The bounds are inclusive, as QRect's right and bottom are; a pixel counts as opaque from alpha
// 128.
int opaqueCount(const QImage& image, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += qAlpha(image.pixel(x, y)) >= 128;
    return n;
}

bool isSaturated(QRgb premultiplied) {
    // Nearly transparent pixels are ignored; the rest are unpremultiplied, so the saturation is
    // that of the colour as drawn.
    if (qAlpha(premultiplied) < 64) return false;
    const QColor c = QColor::fromRgba(qUnpremultiply(premultiplied));
    return c.hsvSaturation() > 24;
}

// Each colour test needs a fully opaque pixel with clear channel margins, so antialiased edges
// count as none of them.
bool isBlack(QRgb c) { return qAlpha(c) == 255 && qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16; }
bool isGreen(QRgb c) { return qAlpha(c) == 255 && qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; }
bool isRed(QRgb c) { return qAlpha(c) == 255 && qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

bool contains(const QImage& image, bool (*colour)(QRgb)) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (colour(image.pixel(x, y))) return true;
    return false;
}

// Renders at the control's size from allPictures; a picture missing from the list gives a null
// image.
QImage rendered(Picture p) {
    for (const Sized& s : allPictures())
        if (s.picture == p) return reviv::renderPicture(p, s.pixels());
    return {};
}

}  // namespace

// Each picture is drawn for its button, fills a fair part of it and is a
// shape, not a block of one colour.
TEST(Pictures, EveryPictureIsDrawnForItsButtonAndShowsAtThatSize) {
    // 44 is PictureCount: one entry for each picture.
    ASSERT_EQ(static_cast<int>(allPictures().size()), 44);
    for (const Sized& s : allPictures()) {
        SCOPED_TRACE(reviv::picturePath(s.picture).toStdString());
        if (s.picture != Picture::ApplicationIcon) {  // the icon is drawn for every size
            EXPECT_EQ(reviv::pictureSize(s.picture), s.pixels());
        }
        const QPixmap pixmap = reviv::picturePixmap(s.picture, s.pixels(), 1.0);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), s.pixels());
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int area = image.width() * image.height();
        const int opaque = opaqueCount(image, image.rect());
        // At least one twenty-fifth of the pixels must be opaque.
        EXPECT_GE(opaque, area / 25);
        std::vector<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255 &&
                    std::find(colours.begin(), colours.end(), image.pixel(x, y)) == colours.end())
                    colours.push_back(image.pixel(x, y));
        // A fully opaque image of one colour fails; two opaque colours, or any pixel less than
        // fully opaque, pass.
        EXPECT_TRUE(colours.size() >= 2 || opaque < area) << "a block of one colour";
    }
}

// The disabled and unchecked pictures are grey renderings of their normal picture.
TEST(Pictures, GreyedPicturesDifferFromTheNormalOneAndHoldNoColour) {
    const std::vector<std::pair<Picture, Picture>> pairs{
        {Picture::New, Picture::NewGreyed},
        {Picture::Open, Picture::OpenGreyed},
        {Picture::Save, Picture::SaveGreyed},
        {Picture::Loop, Picture::LoopGreyed},
        {Picture::Play, Picture::PlayGreyed},
        {Picture::Stop, Picture::StopGreyed},
        {Picture::Pause, Picture::PauseGreyed},
        {Picture::Record, Picture::RecordGreyed},
        {Picture::AutoRecord, Picture::AutoRecordGreyed},
        {Picture::Home, Picture::HomeGreyed},
        {Picture::Rewind, Picture::RewindGreyed},
        {Picture::Forward, Picture::ForwardGreyed},
        {Picture::End, Picture::EndGreyed},
        {Picture::OpenSettings, Picture::OpenSettingsGreyed},
        {Picture::WaveFile, Picture::WaveFileGreyed},
        {Picture::PcSpeaker, Picture::PcSpeakerGrey},
        {Picture::MidiDevice, Picture::MidiDeviceGrey},
    };
    for (const auto& [normal, greyed] : pairs) {
        SCOPED_TRACE(reviv::picturePath(greyed).toStdString());
        const QImage a = rendered(normal), b = rendered(greyed);
        ASSERT_EQ(a.size(), b.size());
        int differing = 0, saturated = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                differing += a.pixel(x, y) != b.pixel(x, y);
                saturated += isSaturated(b.pixel(x, y));
            }
        // At least one pixel in fifty must differ, so a greyed picture cannot be a copy of the
        // normal one.
        EXPECT_GE(differing, a.width() * a.height() / 50);
        EXPECT_EQ(saturated, 0);
    }
}

// "On" pictures: green or red shapes on black; Abort is a red cross on the
// button face.
TEST(Pictures, OnPicturesShowTheirColours) {
    struct Case {
        Picture picture;
        bool blackGround;
        bool green;
        bool red;
    };
    const std::vector<Case> cases{
        {Picture::LoopOn, true, true, false},     {Picture::PlayOn, true, true, false},
        {Picture::PauseOn, true, true, false},    {Picture::RecordOn, true, false, true},
        {Picture::AutoRecordOn, true, true, true}, {Picture::WaveFileAbort, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(reviv::picturePath(c.picture).toStdString());
        const QImage image = rendered(c.picture);
        // The top-left pixel shows the ground: black for the on pictures, fully transparent for
        // Abort.
        const QRgb corner = image.pixel(0, 0);
        EXPECT_EQ(isBlack(corner), c.blackGround);
        if (!c.blackGround) {
            EXPECT_EQ(qAlpha(corner), 0);
        }
        EXPECT_EQ(contains(image, isGreen), c.green);
        EXPECT_EQ(contains(image, isRed), c.red);
    }
}

// The words of the wide pictures are drawn to the right of their symbol.
TEST(Pictures, WordsAreDrawn) {
    for (Picture p : {Picture::WaveFile, Picture::WaveFileGreyed, Picture::WaveFileAbort,
                      Picture::MidiEditor, Picture::PcSpeaker, Picture::PcSpeakerGrey,
                      Picture::MidiDevice, Picture::MidiDeviceGrey}) {
        SCOPED_TRACE(reviv::picturePath(p).toStdString());
        const QImage image = rendered(p);
        // The right three fifths of the picture, where the words lie beside the symbol.
        const QRect words(image.width() * 2 / 5, 0, image.width() * 3 / 5, image.height());
        // At least 60 opaque pixels there count as words drawn.
        EXPECT_GE(opaqueCount(image, words), 60);
    }
}

TEST(Pictures, NoTwoPicturesAreTheSame) {
    const auto all = allPictures();
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            if (all[i].pixels() == all[j].pixels()) {
                EXPECT_NE(rendered(all[i].picture), rendered(all[j].picture))
                    << reviv::picturePath(all[i].picture).toStdString() << " and "
                    << reviv::picturePath(all[j].picture).toStdString();
            }
}

TEST(Pictures, PixmapsAreDrawnAnewForTheDevicePixelRatio) {
    const QPixmap pixmap = reviv::picturePixmap(Picture::Play, QSize(24, 23), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(48, 46));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(24, 23));
    // A render at ratio 1 blown up pixel by pixel must differ from the pixmap, showing that ratio
    // 2.0 led to a new rendering rather than an enlarged one.
    const QImage enlarged = rendered(Picture::Play).scaled(48, 46, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_NE(pixmap.toImage().convertToFormat(enlarged.format()), enlarged);

    // QSize() is invalid, which isEmpty treats as empty, so nothing is rendered.
    EXPECT_TRUE(reviv::renderPicture(Picture::Play, QSize()).isNull());
}

TEST(Pictures, ApplicationIconHasEveryThemeSize) {
    const QIcon icon = reviv::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (int side : reviv::IconSizes) {
        SCOPED_TRACE(side);
        // At ratio 1.0 each theme size must come back at exactly that size.
        const QPixmap pixmap = icon.pixmap(QSize(side, side), 1.0);
        ASSERT_EQ(pixmap.size(), QSize(side, side));
        const QImage image = pixmap.toImage();
        // The icon covers at least half of its square.
        EXPECT_GE(opaqueCount(image, image.rect()), side * side / 2);
    }
}
