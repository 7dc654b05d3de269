#pragma once
// The About box: the application icon, the program's name and version, a
// notice and the address of its web page, in read-only edits whose texts can
// be selected and copied.
#include <QDialog>
#include <QString>

namespace reviv {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

private:
    QString notice_;
    QString webAddress_;
    QString version_;
};

}  // namespace reviv
