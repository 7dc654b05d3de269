#include "app/CInstrumentsDlg.h"

#include "LayoutCheck.h"
#include "app/CInstrumentListBox.h"
#include "app/GmInstruments.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using reviv::CInstrumentListBox;
using reviv::CInstrumentsDlg;

namespace {

// The main window's side: its instrument list, and a selection function that
// selects the chosen entry there, as the main window's does.
class InstrumentsDlg : public ::testing::Test {
protected:
    QComboBox mainList;
    // Every index the dialog hands to the selection function, in order; empty means nothing was
    // applied.
    std::vector<int> chosen;

    void SetUp() override {
        mainList.addItems(reviv::gmInstruments());
        // Row 40 is "40 - Violin", which the opening test expects to find selected.
        mainList.setCurrentIndex(40);
    }

    std::unique_ptr<CInstrumentsDlg> openList() {
        // The combo box is both the source of the entries and the parent. The function records the
        // index before moving the combo, so chosen and mainList stay in step.
        auto dlg = std::make_unique<CInstrumentsDlg>(
            mainList.currentIndex(),
            [this](int index) {
                chosen.push_back(index);
                mainList.setCurrentIndex(index);
            },
            &mainList);
        dlg->show();
        // EXPECT rather than ASSERT because this helper returns a value. Exposure gives the list
        // its final geometry, which visualItemRect and the layout checks rely on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        return dlg;
    }

    static QPoint centreOf(CInstrumentListBox* list, int row) {
        // The centre of an item's visual rectangle hits that row whichever column it lies in.
        return list->visualItemRect(list->item(row)).center();
    }
    static void click(CInstrumentListBox* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, row));
    }
    // What a double click delivers to a widget: press and release, then a
    // double-click event in place of the second press, then the release.
    static void doubleClick(CInstrumentListBox* list, QPoint at) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
};

}  // namespace

TEST_F(InstrumentsDlg, OpensWithTheCurrentInstrumentSelectedAndAppliesNothing) {
    auto dlg = openList();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("General MIDI Instruments"));
    EXPECT_EQ(dlg->size(), QSize(584, 445));  // 389 x 274 dialog units
    CInstrumentListBox* list = dlg->list();
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().front()->text(), QStringLiteral("40 - Violin"));
    EXPECT_EQ(list->currentRow(), 40);
    // Opening must not call the selection function, even for the row that is already current.
    EXPECT_TRUE(chosen.empty());
    reviv::test::expectTidyLayout(*dlg);
}

// The entries are the main list's, 32 to a column top to bottom, all in sight.
TEST_F(InstrumentsDlg, ShowsTheSourceEntriesInFourColumns) {
    // Renaming an entry before opening shows that the dialog takes its texts from the combo box,
    // not from the built-in list.
    mainList.setItemText(5, QStringLiteral("5 - Something Else"));
    auto dlg = openList();
    CInstrumentListBox* list = dlg->list();
    ASSERT_EQ(list->count(), 128);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("0 - Acoustic Grand Piano"));
    EXPECT_EQ(list->item(5)->text(), QStringLiteral("5 - Something Else"));
    EXPECT_EQ(list->item(127)->text(), QStringLiteral("127 - Gunshot"));

    // With four equal columns, an item's left edge divided by the column width gives its column.
    // For example, row 40 lies in column 40 / 32 = 1.
    const int columnWidth = list->viewport()->width() / 4;
    for (int row = 0; row < 128; ++row) {
        SCOPED_TRACE(row);
        const QRect r = list->visualItemRect(list->item(row));
        EXPECT_TRUE(list->viewport()->rect().contains(r));
        EXPECT_EQ(r.left() / columnWidth, row / 32);
        EXPECT_EQ(r.width(), columnWidth);
        if (row % 32 != 0) {
            // Rows in a column touch with no gap, because QRect::bottom is inclusive and the next
            // top is one pixel below it.
            EXPECT_EQ(r.top(), list->visualItemRect(list->item(row - 1)).bottom() + 1);
        }
    }
}

TEST_F(InstrumentsDlg, EveryChoiceIsAppliedAtOnceWhileTheListStaysOpen) {
    auto dlg = openList();
    CInstrumentListBox* list = dlg->list();
    click(list, 5);
    click(list, 70);
    click(list, 127);
    // Arrow keys change the selection as well, so Up from row 127 applies 126.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(chosen, (std::vector<int>{5, 70, 127, 126}));
    EXPECT_EQ(mainList.currentIndex(), 126);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(InstrumentsDlg, DoubleClickChoosesAndCloses) {
    auto dlg = openList();
    CInstrumentListBox* list = dlg->list();
    click(list, 12);
    // The click on 12 comes first, so the double click replaces an existing selection, and both
    // choices are applied in order.
    doubleClick(list, centreOf(list, 99));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(chosen, (std::vector<int>{12, 99}));
    EXPECT_EQ(mainList.currentIndex(), 99);
}

TEST_F(InstrumentsDlg, OkClosesAndKeepsTheChoice) {
    auto dlg = openList();
    click(dlg->list(), 7);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(mainList.currentIndex(), 7);
}

// Without a source list the list is empty; without a selection function a
// choice applies nothing; a double click beside the entries closes nothing.
TEST(InstrumentsDlgAlone, WorksWithoutSourceListOrSelectionFunction) {
    // With no source list there are no rows, so index 3 selects nothing and the double click at
    // (20, 20) lands beside any entry.
    CInstrumentsDlg empty(3, {}, nullptr);
    empty.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
    EXPECT_EQ(empty.list()->count(), 0);
    QTest::mouseDClick(empty.list()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(empty.list()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(empty.isVisible());

    QComboBox source;
    source.addItems(reviv::gmInstruments());
    // An empty selection function: a click must still move the current row without calling
    // anything.
    CInstrumentsDlg silent(0, {}, &source);
    silent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&silent));
    QTest::mouseClick(silent.list()->viewport(), Qt::LeftButton, {},
                      silent.list()->visualItemRect(silent.list()->item(9)).center());
    EXPECT_EQ(silent.list()->currentRow(), 9);
}
