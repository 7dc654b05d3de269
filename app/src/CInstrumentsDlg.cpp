/*
 * Shows a copy of a combo box's entries in a multi-column list inside a fixed-size dialog. Each
 * change of the current row is passed to the callback at once, so the choice takes effect while
 * the dialog is still open. OK, or a double-click on an entry, closes the dialog.
 */
#include "app/CInstrumentsDlg.h"

#include "app/CInstrumentListBox.h"
#include "app/DialogFont.h"
#include "controls/DialogUnits.h"

#include <QComboBox>
#include <QPushButton>

namespace reviv {

CInstrumentsDlg::CInstrumentsDlg(int initialIndex, std::function<void(int)> onSelect,
                                 QComboBox* sourceList, QWidget* parent)
    : QDialog(parent),
      onSelect_(std::move(onSelect)),
      sourceList_(sourceList),
      initialIndex_(initialIndex),
      listBox_(new CInstrumentListBox(this)) {
    setWindowTitle(QStringLiteral("General MIDI Instruments"));
    setFont(dialogFont());
    setFixedSize(dlu::x(389), dlu::y(274));

    listBox_->setObjectName(QStringLiteral("instruments"));
    listBox_->setGeometry(dlu::rect(2, 1, 384, 260));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(dlu::rect(340, 262, 46, 11));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    if (sourceList_) {
        for (int i = 0; i < sourceList_->count(); ++i) listBox_->addItem(sourceList_->itemText(i));
    }
    // The items must be added first, because setColumnWidth works out the rows from the item
    // count. A quarter of the width gives four columns, so 128 entries make 32 rows, each min(line
    // height, client height / 32) tall.
    listBox_->setColumnWidth(listBox_->contentsRect().width() / 4);
    // Opening selects without applying anything.
    listBox_->setCurrentRow(initialIndex_);

    // This is connected after setCurrentRow, so setting the initial row does not reach onSelect_.
    // A row of -1, meaning no current item, is ignored.
    connect(listBox_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (onSelect_ && row >= 0) onSelect_(row);
    });
    ok->setFocus();
}

}  // namespace reviv
