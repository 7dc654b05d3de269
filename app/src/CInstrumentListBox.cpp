#include "app/CInstrumentListBox.h"

#include "controls/DialogUnits.h"

#include <QMouseEvent>

#include <algorithm>

namespace reviv {

CInstrumentListBox::CInstrumentListBox(QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns never scroll: setColumnWidth makes the rows fit the height.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CInstrumentListBox::setColumnWidth(int width) {
    // A row is a line of dialog text, less when the entries would not all
    // fit the columns that the width allows.
    const int client = contentsRect().height();
    const int columns = std::max(1, contentsRect().width() / std::max(1, width));
    const int rows = std::max(1, (count() + columns - 1) / columns);
    const int line = std::max(fontMetrics().height(), dlu::BaseY);
    const int rowHeight = std::max(1, std::min(line, client / rows));
    setGridSize(QSize(width, rowHeight));
    for (int i = 0; i < count(); ++i) item(i)->setSizeHint(QSize(width, rowHeight));
}

void CInstrumentListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        doubleClicked_ = true;
}

void CInstrumentListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && doubleClicked_) {
        doubleClicked_ = false;
        window()->close();
    }
}

}  // namespace reviv
