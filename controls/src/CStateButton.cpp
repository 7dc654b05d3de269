/*
 * A push button whose icon is one of three pixmaps. It shows the disabled picture while disabled,
 * the on picture when state_ is nonzero and otherwise the normal picture. Each setPictures
 * overload stores the pictures and shows the current one at once. enable and setState repaint only
 * when their value actually changes.
 */
#include "controls/CStateButton.h"

#include <QIcon>

namespace reviv {

CStateButton::CStateButton(QWidget* parent) : QPushButton(parent) {}

// One picture serves every state.
void CStateButton::setPictures(const QPixmap& picture) { setPictures(picture, picture, picture); }

// The on state reuses the normal picture.
void CStateButton::setPictures(const QPixmap& normal, const QPixmap& disabled) { setPictures(normal, disabled, normal); }

void CStateButton::setPictures(const QPixmap& normal, const QPixmap& disabled, const QPixmap& on) {
    normalPicture_ = normal;
    disabledPicture_ = disabled;
    onPicture_ = on;
    showPicture(isEnabled());
}

const QPixmap& CStateButton::picture(Picture role) const {
    switch (role) {
        case Picture::Disabled: return disabledPicture_;
        case Picture::On: return onPicture_;
        case Picture::Normal: break;
    }
    return normalPicture_;
}

void CStateButton::enable(bool enabled) {
    if (enabled == isEnabled()) return;
    // showPicture gets the new state as an argument, because isEnabled() still reports the old one
    // until setEnabled runs.
    showPicture(enabled);
    setEnabled(enabled);
}

void CStateButton::setState(int state) {
    if (state == state_) return;
    state_ = state;
    showPicture(isEnabled());
}

void CStateButton::showPicture(bool enabled) {
    // Disabled takes precedence over state, so a disabled button that is on still shows the
    // disabled picture.
    shown_ = !enabled ? Picture::Disabled : state_ != 0 ? Picture::On : Picture::Normal;
    const QPixmap& p = picture(shown_);
    // The same pixmap in every mode: the style draws it as it is, never a
    // greyed or highlighted copy of its own.
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        icon.addPixmap(p, mode, QIcon::Off);
        icon.addPixmap(p, mode, QIcon::On);
    }
    setIcon(icon);
    setIconSize(p.size());
}

}  // namespace reviv
