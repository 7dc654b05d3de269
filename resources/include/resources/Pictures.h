#pragma once
// The program's pictures: the button pictures and the application icon, drawn
// as SVG files and compiled in under ":/pictures/". A picture is rendered on
// demand at the pixel size of the control that shows it, scaled to fit with
// its proportions kept and centred, on a transparent background.
//
// Every function needs a QGuiApplication (the words in pictures need its
// fonts). renderPicture may run on any thread; the pixmap and icon functions
// belong to the window's thread.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <array>

namespace reviv {

enum class Picture {
    New, NewGreyed,
    Open, OpenGreyed,
    Save, SaveGreyed,
    Loop, LoopGreyed, LoopOn,
    Play, PlayGreyed, PlayOn,
    Stop, StopGreyed,
    Pause, PauseGreyed, PauseOn,
    Record, RecordGreyed, RecordOn,
    AutoRecord, AutoRecordGreyed, AutoRecordOn,
    Home, HomeGreyed,
    Rewind, RewindGreyed,
    Forward, ForwardGreyed,
    End, EndGreyed,
    OpenSettings, OpenSettingsGreyed,
    SaveSettings,
    WaveFile, WaveFileGreyed, WaveFileAbort,
    Mixer,
    MidiEditor,
    PcSpeaker, PcSpeakerGrey,  // the check box's pictures: checked, unchecked
    MidiDevice, MidiDeviceGrey,
    ApplicationIcon,
};

// The button pictures come first; the application icon is the last picture.
inline constexpr int ButtonPictureCount = 43;
inline constexpr int PictureCount = ButtonPictureCount + 1;

// The three pictures of a state button. A role without a picture of its own
// uses the normal one.
struct PictureSet {
    Picture normal;
    Picture disabled;
    Picture on;
};

namespace pictures {
inline constexpr PictureSet New{Picture::New, Picture::NewGreyed, Picture::New};
inline constexpr PictureSet Open{Picture::Open, Picture::OpenGreyed, Picture::Open};
inline constexpr PictureSet Save{Picture::Save, Picture::SaveGreyed, Picture::Save};
inline constexpr PictureSet Loop{Picture::Loop, Picture::LoopGreyed, Picture::LoopOn};
inline constexpr PictureSet Play{Picture::Play, Picture::PlayGreyed, Picture::PlayOn};
inline constexpr PictureSet Stop{Picture::Stop, Picture::StopGreyed, Picture::Stop};
inline constexpr PictureSet Pause{Picture::Pause, Picture::PauseGreyed, Picture::PauseOn};
inline constexpr PictureSet Record{Picture::Record, Picture::RecordGreyed, Picture::RecordOn};
inline constexpr PictureSet AutoRecord{Picture::AutoRecord, Picture::AutoRecordGreyed,
                                       Picture::AutoRecordOn};
inline constexpr PictureSet Home{Picture::Home, Picture::HomeGreyed, Picture::Home};
inline constexpr PictureSet Rewind{Picture::Rewind, Picture::RewindGreyed, Picture::Rewind};
inline constexpr PictureSet Forward{Picture::Forward, Picture::ForwardGreyed, Picture::Forward};
inline constexpr PictureSet End{Picture::End, Picture::EndGreyed, Picture::End};
inline constexpr PictureSet OpenSettings{Picture::OpenSettings, Picture::OpenSettingsGreyed,
                                         Picture::OpenSettings};
inline constexpr PictureSet SaveSettings{Picture::SaveSettings, Picture::SaveSettings,
                                         Picture::SaveSettings};
inline constexpr PictureSet WaveFile{Picture::WaveFile, Picture::WaveFileGreyed,
                                     Picture::WaveFileAbort};
// The Start/Stop "Wave In" button shows the Play pictures.
inline constexpr PictureSet WaveIn = Play;
}  // namespace pictures

// The resource path, e.g. ":/pictures/play.svg".
QString picturePath(Picture picture);

// The size the picture was drawn for, in pixels (the button it belongs to).
QSize pictureSize(Picture picture);

// The picture rendered into an image of exactly `pixels` device pixels.
// Returns a null image for an empty size.
QImage renderPicture(Picture picture, QSize pixels);

// The picture for a control `size` logical pixels large on a screen of the
// given device pixel ratio (the application's ratio when left out).
QPixmap picturePixmap(Picture picture, QSize size, qreal devicePixelRatio);
QPixmap picturePixmap(Picture picture, QSize size);

// The application icon at the usual icon sizes, as in the icon theme.
inline constexpr std::array IconSizes{16, 22, 24, 32, 48, 64, 128, 256};
QIcon applicationIcon();

}  // namespace reviv
