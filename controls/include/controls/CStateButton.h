#pragma once
// The picture push button with an on/off state of its own: it shows its
// disabled picture while disabled, else its on picture while the state is on,
// else its normal picture.
#include <QPixmap>
#include <QPushButton>

namespace reviv {

class CStateButton : public QPushButton {
    Q_OBJECT

public:
    enum class Picture { Normal, Disabled, On };

    explicit CStateButton(QWidget* parent = nullptr);

    // One picture for every role.
    void setPictures(const QPixmap& picture);
    // Normal and disabled pictures; the on picture is the normal one.
    void setPictures(const QPixmap& normal, const QPixmap& disabled);
    void setPictures(const QPixmap& normal, const QPixmap& disabled, const QPixmap& on);

    // Enables or disables the button with the fitting picture; no change, nothing done.
    void enable(bool enabled);
    // 0 = off, 1 = on; no change, nothing done.
    void setState(int state);
    int state() const { return state_; }

    // The role of the picture shown.
    Picture shownPicture() const { return shown_; }
    const QPixmap& picture(Picture role) const;

private:
    void showPicture(bool enabled);

    int state_ = 0;
    QPixmap normalPicture_;
    QPixmap disabledPicture_;
    QPixmap onPicture_;
    Picture shown_ = Picture::Normal;
};

}  // namespace reviv
