// Renders every picture into one contact sheet: per row a button's pictures
// (normal, greyed, on) at their own size on the button face, then three times
// larger with hard pixels, to look at them closely.
//   reviv_picture_sheet sheet.png
#include "resources/Pictures.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using reviv::Picture;

namespace {

// One labelled row of the sheet, its pictures in column order; the layout below reserves three
// columns for each size, and no row here lists more than three.
struct Row {
    const char* name;
    std::vector<Picture> pictures;
};

// Built once as a function-local static, so both passes in main walk the same rows in the same
// order and the measured heights line up with the drawn rows.
const std::vector<Row>& rows() {
    static const std::vector<Row> all{
        {"New", {Picture::New, Picture::NewGreyed}},
        {"Open", {Picture::Open, Picture::OpenGreyed}},
        {"Save", {Picture::Save, Picture::SaveGreyed}},
        {"Loop", {Picture::Loop, Picture::LoopGreyed, Picture::LoopOn}},
        {"Play", {Picture::Play, Picture::PlayGreyed, Picture::PlayOn}},
        {"Stop", {Picture::Stop, Picture::StopGreyed}},
        {"Pause", {Picture::Pause, Picture::PauseGreyed, Picture::PauseOn}},
        {"Record", {Picture::Record, Picture::RecordGreyed, Picture::RecordOn}},
        {"Auto Record", {Picture::AutoRecord, Picture::AutoRecordGreyed, Picture::AutoRecordOn}},
        {"Home", {Picture::Home, Picture::HomeGreyed}},
        {"Rewind", {Picture::Rewind, Picture::RewindGreyed}},
        {"Forward", {Picture::Forward, Picture::ForwardGreyed}},
        {"End", {Picture::End, Picture::EndGreyed}},
        {"Open Settings", {Picture::OpenSettings, Picture::OpenSettingsGreyed}},
        {"Save Settings", {Picture::SaveSettings}},
        {"Wave File", {Picture::WaveFile, Picture::WaveFileGreyed, Picture::WaveFileAbort}},
        {"Mixer", {Picture::Mixer}},
        {"MIDI Editor", {Picture::MidiEditor}},
        {"PC Speaker", {Picture::PcSpeaker, Picture::PcSpeakerGrey}},
        {"MIDI Device", {Picture::MidiDevice, Picture::MidiDeviceGrey}},
        {"Icon", {Picture::ApplicationIcon}},
    };
    return all;
}

// Zoom scales the large copies, Gap spaces the columns and rows, and NameWidth is the strip on the
// left for the row's label.
constexpr int Zoom = 3;
constexpr int Gap = 8;
constexpr int NameWidth = 100;
const QColor ButtonFace(0xc0, 0xc0, 0xc0);

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reviv_picture_sheet sheet.png\n");
        return 2;
    }
    // Chooses the offscreen platform unless the caller set one, so the tool runs without a
    // display; it has to happen before QGuiApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Column widths: the widest picture of each column.
    int columnWidth = 0, width = NameWidth, height = Gap;
    // A row is as tall as its tallest picture times Zoom, since the zoomed copy is the tallest
    // thing in it; a 16-pixel-high picture takes 48 + 8 = 56 pixels of sheet.
    for (const Row& row : rows()) {
        int rowHeight = 0;
        for (Picture p : row.pictures) {
            columnWidth = std::max(columnWidth, reviv::pictureSize(p).width());
            rowHeight = std::max(rowHeight, reviv::pictureSize(p).height());
        }
        height += rowHeight * Zoom + Gap;
    }
    // The label strip, then three slots at actual size and three zoomed ones; with columnWidth 24
    // that is 100 + 3 × 32 + 3 × 80 = 436 pixels.
    width += 3 * (columnWidth + Gap) + 3 * (columnWidth * Zoom + Gap);

    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    // The white fill shows everywhere that no button face is painted.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = Gap;
    for (const Row& row : rows()) {
        int rowHeight = 0;
        for (Picture p : row.pictures) rowHeight = std::max(rowHeight, reviv::pictureSize(p).height());
        painter.setPen(Qt::black);
        // The label is inset 4 pixels on each side and centred on the actual-size height, beside
        // the small copies.
        painter.drawText(QRect(4, y, NameWidth - 8, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(row.name));
        for (size_t i = 0; i < row.pictures.size(); ++i) {
            const QSize size = reviv::pictureSize(row.pictures[i]);
            const QImage image = reviv::renderPicture(row.pictures[i], size);
            const QPoint small(NameWidth + static_cast<int>(i) * (columnWidth + Gap), y);
            // The face goes down first so that transparent pixels show the button grey, as on a
            // real button.
            painter.fillRect(QRect(small, size), ButtonFace);
            painter.drawImage(small, image);
            const QPoint large(NameWidth + 3 * (columnWidth + Gap) +
                                   static_cast<int>(i) * (columnWidth * Zoom + Gap), y);
            // FastTransformation scales by nearest neighbour, so each source pixel becomes a sharp
            // 3 × 3 block instead of a blur.
            const QImage zoomed = image.scaled(size * Zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            painter.fillRect(QRect(large, zoomed.size()), ButtonFace);
            painter.drawImage(large, zoomed);
        }
        y += rowHeight * Zoom + Gap;
    }
    // The painter is ended before saving so that the sheet is no longer being painted on.
    painter.end();
    // QImage::save picks the format from the file's extension; a failed write exits with 1, apart
    // from the usage error's 2.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
