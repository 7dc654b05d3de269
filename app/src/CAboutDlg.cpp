/*
 * Builds the About box at a fixed size in dialog units: the application icon, then the version,
 * the notice and, when the web address is not empty, that address, each in a frameless read-only
 * edit whose background takes the window's colour, so the texts read as plain lines yet can be
 * selected and copied. The OK button is the default and closes the box through accept.
 */
#include "app/CAboutDlg.h"

#include "app/DialogFont.h"
#include "controls/DialogUnits.h"
#include "resources/Pictures.h"
#include "resources/ProgramInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace reviv {

namespace {

// A read-only edit that reads like a line of the dialog's text.
QLineEdit* textLine(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFrame(false);
    // Click focus keeps Tab on OK while a click still selects text; cursor position 0 shows the
    // start of a text wider than its line.
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setCursorPosition(0);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
    edit->setGeometry(place);
    return edit;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent),
      notice_(QStringLiteral("Free software under the GNU GPL, version 3 or later")),
      webAddress_(QString::fromUtf8(program::HomePage)),
      version_(QStringLiteral("%1 %2").arg(QString::fromUtf8(program::Name), QString::fromUtf8(program::Version))) {
    setWindowTitle(QStringLiteral("About %1").arg(QString::fromUtf8(program::Name)));
    setFont(dialogFont());
    setFixedSize(dlu::x(260), dlu::y(71));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setGeometry(dlu::rect(7, 18, 21, 20));
    icon->setAlignment(Qt::AlignCenter);
    // The picture is made at the label's size, so the geometry must be set first.
    icon->setPixmap(picturePixmap(Picture::ApplicationIcon, icon->size()));

    textLine(this, QStringLiteral("version"), version_, dlu::rect(33, 13, 184, 12));
    textLine(this, QStringLiteral("notice"), notice_, dlu::rect(33, 26, 184, 12));
    // The project's web page, when it has one.
    if (!webAddress_.isEmpty())
        textLine(this, QStringLiteral("webAddress"), webAddress_, dlu::rect(33, 39, 184, 12));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(dlu::rect(223, 7, 29, 14));
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace reviv
