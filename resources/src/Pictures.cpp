/*
 * Maps each Picture to an SVG resource under :/pictures/ and renders it with QSvgRenderer on every
 * call, with no caching. picturePath indexes FileNames by the enum's value, so the array must
 * follow the enum's order. renderPicture is the single drawing path: picturePixmap turns a logical
 * size into device pixels before calling it, and applicationIcon calls it once per IconSizes
 * entry.
 */
#include "resources/Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <cmath>

namespace reviv {

namespace {

// File names in the order of Picture.
constexpr std::array<const char*, PictureCount> FileNames{
    "new.svg",           "new_greyed.svg",
    "open.svg",          "open_greyed.svg",
    "save.svg",          "save_greyed.svg",
    "loop.svg",          "loop_greyed.svg",          "loop_on.svg",
    "play.svg",          "play_greyed.svg",          "play_on.svg",
    "stop.svg",          "stop_greyed.svg",
    "pause.svg",         "pause_greyed.svg",         "pause_on.svg",
    "record.svg",        "record_greyed.svg",        "record_on.svg",
    "auto_record.svg",   "auto_record_greyed.svg",   "auto_record_on.svg",
    "home.svg",          "home_greyed.svg",
    "rewind.svg",        "rewind_greyed.svg",
    "forward.svg",       "forward_greyed.svg",
    "end.svg",           "end_greyed.svg",
    "open_settings.svg", "open_settings_greyed.svg",
    "save_settings.svg",
    "wave_file.svg",     "wave_file_greyed.svg",     "wave_file_abort.svg",
    "mixer.svg",
    "midi_editor.svg",
    "pc_speaker.svg",    "pc_speaker_grey.svg",
    "midi_device.svg",   "midi_device_grey.svg",
    "revivaruvivodi.svg",
};
// With the array sized PictureCount, this ties the icon to the last slot, so a picture added to
// the enum needs its file name here too.
static_assert(static_cast<int>(Picture::ApplicationIcon) == PictureCount - 1);

}  // namespace

QString picturePath(Picture picture) {
    // at() throws std::out_of_range for a value outside the array.
    return QStringLiteral(":/pictures/") + QLatin1String(FileNames.at(static_cast<size_t>(picture)));
}

QSize pictureSize(Picture picture) {
    return QSvgRenderer(picturePath(picture)).defaultSize();
}

QImage renderPicture(Picture picture, QSize pixels) {
    if (pixels.isEmpty()) return {};
    QSvgRenderer renderer(picturePath(picture));
    // A missing or unreadable file gives a null image.
    if (!renderer.isValid()) return {};
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the background is cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QPixmap picturePixmap(Picture picture, QSize size, qreal devicePixelRatio) {
    // Rounded to the nearest pixel: 24 × 23 at ratio 1.25 gives 30 × 28.75, so 30 × 29.
    const QSize pixels(static_cast<int>(std::lround(size.width() * devicePixelRatio)),
                       static_cast<int>(std::lround(size.height() * devicePixelRatio)));
    QPixmap pixmap = QPixmap::fromImage(renderPicture(picture, pixels));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPixmap picturePixmap(Picture picture, QSize size) {
    return picturePixmap(picture, size, qGuiApp->devicePixelRatio());
}

QIcon applicationIcon() {
    QIcon icon;
    for (int side : IconSizes)
        icon.addPixmap(QPixmap::fromImage(renderPicture(Picture::ApplicationIcon, QSize(side, side))));
    return icon;
}

}  // namespace reviv
