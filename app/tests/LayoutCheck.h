#pragma once
// Layout checks shared by the dialog tests: the controls lie inside the
// dialog, do not overlap, and their texts are not cut off.
#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace reviv::test {

inline void expectTidyLayout(const QWidget& dialog) {
    const QList<QWidget*> controls = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < controls.size(); ++i) {
        const QWidget* a = controls[i];
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_TRUE(dialog.rect().contains(a->geometry()));
        for (int j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(a->geometry().intersects(controls[j]->geometry()))
                << "overlaps " << controls[j]->objectName().toStdString();
        }
        if (const auto* edit = qobject_cast<const QLineEdit*>(a)) {
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width() - 4);
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(a)) {
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 4);
        }
    }
}

}  // namespace reviv::test
