#include "app/FullNames.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace reviv {

void showFullNames(QComboBox* list) {
    QAbstractItemView* popup = list->view();
    const QFontMetrics metrics(popup->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QString name = list->itemText(i);
        list->setItemData(i, name, Qt::ToolTipRole);
        widest = std::max(widest, metrics.horizontalAdvance(name));
    }
    // Room for the item's margins, the frame and a scroll bar the popup may show.
    const int margins = 4 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 16;
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, popup);
    popup->setMinimumWidth(std::max(list->width(), widest + margins + scrollBar));
}

}  // namespace reviv
