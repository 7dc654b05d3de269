#pragma once
// The General MIDI instrument list: all 128 instruments at once in four
// columns. Every choice is applied at once through onSelect, while the list
// stays open; a double click chooses and closes. Closing undoes nothing.
#include <QDialog>

#include <functional>

class QComboBox;

namespace reviv {

class CInstrumentListBox;

class CInstrumentsDlg : public QDialog {
    Q_OBJECT
public:
    // The list opens with initialIndex selected and the entries of sourceList
    // (the main window's instrument list), when given; onSelect, when given,
    // is called with the index of every entry chosen afterwards.
    CInstrumentsDlg(int initialIndex, std::function<void(int)> onSelect, QComboBox* sourceList,
                    QWidget* parent = nullptr);

    CInstrumentListBox* list() const { return listBox_; }

private:
    std::function<void(int)> onSelect_;
    QComboBox* sourceList_;
    int initialIndex_;
    CInstrumentListBox* listBox_;
};

}  // namespace reviv
