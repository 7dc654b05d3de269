/*
 * Checks that CStateButton picks the picture it shows from how many pictures it was given, whether
 * it is enabled and its state, and that the grabbed widget really paints that picture. Each case
 * builds a fresh button, gives it one to three solid-colour pictures and sets the state before
 * enabling. It then compares shownPicture(), the accessors and the middle pixel. The second test
 * walks one button through state, enabling and picture changes in mixed order.
 */
#include <gtest/gtest.h>

#include <QPixmap>

#include "controls/CStateButton.h"

namespace reviv {
namespace {

using Picture = CStateButton::Picture;

QPixmap solid(QRgb colour) {
    QPixmap p(12, 10);
    p.fill(QColor::fromRgb(colour));
    return p;
}

const QRgb Red = qRgb(200, 0, 0), Green = qRgb(0, 200, 0), Blue = qRgb(0, 0, 200);

// The colour in the middle of the button as it is drawn.
QRgb middle(CStateButton& button) {
    const QImage image = button.grab().toImage();
    // pixel() may carry the grab's alpha; forcing the alpha byte to 0xff makes the value
    // comparable with the opaque qRgb colours.
    return image.pixel(image.width() / 2, image.height() / 2) | 0xff000000u;
}

TEST(StateButton, ShowsTheFittingPictureInEveryState) {
    struct Case {
        int pictures;  // 1, 2 or 3 given
        bool enabled;
        int state;
        Picture shown;
        QRgb colour;
    };
    // The colours show the fallback: with one picture every state paints Red, the second picture
    // serves only the disabled look, and the third serves only state 1 while enabled.
    const Case cases[] = {
        {1, true, 0, Picture::Normal, Red},     {1, true, 1, Picture::On, Red},
        {1, false, 0, Picture::Disabled, Red},  {1, false, 1, Picture::Disabled, Red},
        {2, true, 0, Picture::Normal, Red},     {2, true, 1, Picture::On, Red},
        {2, false, 0, Picture::Disabled, Green}, {2, false, 1, Picture::Disabled, Green},
        {3, true, 0, Picture::Normal, Red},     {3, true, 1, Picture::On, Blue},
        {3, false, 0, Picture::Disabled, Green}, {3, false, 1, Picture::Disabled, Green},
    };
    for (const Case& c : cases) {
        CStateButton button;
        button.resize(24, 20);
        if (c.pictures == 1) button.setPictures(solid(Red));
        if (c.pictures == 2) button.setPictures(solid(Red), solid(Green));
        if (c.pictures == 3) button.setPictures(solid(Red), solid(Green), solid(Blue));
        button.setState(c.state);
        button.enable(c.enabled);
        EXPECT_EQ(button.shownPicture(), c.shown) << c.pictures << c.enabled << c.state;
        EXPECT_EQ(button.isEnabled(), c.enabled);
        EXPECT_EQ(button.state(), c.state);
        EXPECT_EQ(middle(button), c.colour) << c.pictures << c.enabled << c.state;
        // The icon size follows the 12 x 10 pictures, not the 24 x 20 button.
        EXPECT_EQ(button.iconSize(), QSize(12, 10));
    }
}

TEST(StateButton, StateAndEnablingFollowEachOtherInAnyOrder) {
    CStateButton button;
    button.resize(24, 20);
    button.setPictures(solid(Red), solid(Green), solid(Blue));
    EXPECT_EQ(button.state(), 0);
    button.enable(false);
    button.setState(1);  // disabled: the disabled picture stays
    EXPECT_EQ(button.shownPicture(), Picture::Disabled);
    button.enable(true);
    // Enabling again brings back the state set while disabled, so the order of setState and enable
    // does not matter.
    EXPECT_EQ(button.shownPicture(), Picture::On);
    EXPECT_EQ(middle(button), Blue);
    button.setState(0);
    EXPECT_EQ(button.shownPicture(), Picture::Normal);
    // Pictures given later show at once in the current state.
    button.setState(1);
    button.setPictures(solid(Green), solid(Red), solid(Red));
    EXPECT_EQ(middle(button), Red);
    // Enabling an enabled button changes nothing.
    button.enable(true);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.shownPicture(), Picture::On);
}

}  // namespace
}  // namespace reviv
