#pragma once
// The instrument dialog's list: entries in columns, filled top to bottom and
// then the next column, one entry chosen at a time. A double click on an
// entry closes the window holding the list when the button is released.
#include <QListWidget>

namespace reviv {

class CInstrumentListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CInstrumentListBox(QWidget* parent = nullptr);

    // Columns `width` pixels wide. Rows are a line of text high, lower when
    // needed for every entry to fit, so the list never scrolls.
    void setColumnWidth(int width);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Set by a double click on an entry, acted on at the button's release.
    bool doubleClicked_ = false;
};

}  // namespace reviv
