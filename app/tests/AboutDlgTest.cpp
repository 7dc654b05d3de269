/*
 * Checks the About dialog. The first test covers its title, its fixed size, read-only lines found
 * by object name that can be selected whole, a web address line only when the program has a home
 * page, its icon and its layout. The second checks that both the OK button and the Return key
 * finish the dialog exactly once and hide it.
 */
#include "app/CAboutDlg.h"

#include "LayoutCheck.h"
#include "resources/ProgramInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks a line up by its object name and yields nullptr when there is none; callers assert on that
// before they use it.
QLineEdit* line(const reviv::CAboutDlg& dlg, const char* name) {
    return dlg.findChild<QLineEdit*>(QString::fromLatin1(name));
}

}  // namespace

TEST(AboutDlg, ShowsNameVersionNoticeAndAddressInSelectableLines) {
    reviv::CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Revivaruvivodi Converter"));
    EXPECT_EQ(dlg.size(), QSize(390, 115));  // 260 x 71 dialog units

    // REVIV_VERSION is joined to the literal at compile time, so the expected text follows the
    // build's version.
    const std::vector<std::pair<const char*, QString>> texts{
        {"version", QStringLiteral("Revivaruvivodi Converter " REVIV_VERSION)},
        {"notice", QStringLiteral("Free software under the GNU GPL, version 3 or later")},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        QLineEdit* edit = line(dlg, name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), text);
        EXPECT_TRUE(edit->isReadOnly());
        // Read-only must not block selection: selecting all has to give back the whole text, so a
        // user can copy it.
        edit->selectAll();
        EXPECT_EQ(edit->selectedText(), text);
    }
    // The project's own page where it has one; never a placeholder.
    const QString page = QString::fromUtf8(reviv::program::HomePage);
    // With no home page the dialog must not create the address line at all.
    if (page.isEmpty()) {
        EXPECT_EQ(line(dlg, "webAddress"), nullptr);
    } else {
        ASSERT_NE(line(dlg, "webAddress"), nullptr);
        EXPECT_EQ(line(dlg, "webAddress")->text(), page);
        EXPECT_TRUE(page.startsWith(QStringLiteral("https://")));
        // Rejects a placeholder address.
        EXPECT_FALSE(page.contains(QStringLiteral("example"))) << page.toStdString();
    }
    const QLabel* icon = dlg.findChild<QLabel*>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    reviv::test::expectTidyLayout(dlg);
}

TEST(AboutDlg, OkAndTheReturnKeyEndIt) {
    // Each pass builds a new dialog, so closing it the first time cannot affect the second pass.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "return key" : "OK button");
        reviv::CAboutDlg dlg;
        dlg.show();
        // The key and the click go to a window that is actually shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QSignalSpy finished(&dlg, &QDialog::finished);
        if (byKey) {
            QTest::keyClick(&dlg, Qt::Key_Return);
        } else {
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        }
        // Exactly one finished signal, whichever way the dialog was ended.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(dlg.isVisible());
    }
}
