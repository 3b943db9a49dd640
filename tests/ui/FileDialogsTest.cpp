// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The name completion list of the open dialog: it helps the typing and
// never stands in the way, neither while the dialog is open nor after.
#include <QAbstractItemView>
#include <QCompleter>

#include "MainWindowHarness.h"

namespace {

using namespace windowtest;

class CompletionTest : public MainWindowHarness {
protected:
    void SetUp() override {
        MainWindowHarness::SetUp();
        WriteBytes(Path("adressen.csv"), "Alpha,A,,,,,,\r\nBeta,B,,,,,,\r\n");
        WriteBytes(Path("adressbuch.csv"), "Gamma,C,,,,,,\r\n");
    }
    // Types `typed` into the name box of the file dialog `w` until the
    // completion list shows; the list, or null (a failure).
    static QWidget* TypeUntilTheListOpens(QWidget* w, const QString& typed) {
        QLineEdit* edit = FileNameBox(w);
        if (!edit || !edit->completer()) {
            ADD_FAILURE() << "no name completion in the file dialog";
            return nullptr;
        }
        QWidget* popup = edit->completer()->popup();
        // The list fills from the folder in the background; a name typed
        // before it is read is typed again.
        const bool shown = QTest::qWaitFor([&] {
            if (popup->isVisible()) return true;
            edit->clear();
            QTest::keyClicks(edit, typed);
            return QTest::qWaitFor([&] { return popup->isVisible(); }, 500);
        }, 20000);
        EXPECT_TRUE(shown) << "the completion list never opened";
        return shown ? popup : nullptr;
    }
};

// Keys go where the window system sends them: to the open list, which
// hands the letters on to the name box.
TEST_F(CompletionTest, LettersTypedWhileTheListIsOpenReachTheNameBox) {
    QString typed;
    script_->Then([&](QWidget* w) {
        QWidget* popup = TypeUntilTheListOpens(w, Path("adress"));
        if (popup) {
            ASSERT_EQ(QApplication::activePopupWidget(), popup);
            QTest::keyClicks(popup, QStringLiteral("en.csv"));
            typed = FileNameBox(w)->text();
        }
        static_cast<QDialog*>(w)->reject();
    });
    Run("FileOpenCmd");
    EXPECT_EQ(typed.toStdString(), Path("adressen.csv").toStdString());
}

// Enter while the list is open ends the dialog, and the list goes with
// it, before the window system hands the keyboard back to the main window:
// Qt drops an activation that comes while a pop-up list is open.
TEST_F(CompletionTest, AListOpenAtEnterClosesWithItsDialog) {
    bool openAtClose = true;
    script_->Then([&](QWidget* w) {
        QWidget* popup = TypeUntilTheListOpens(w, Path("adressen.cs"));
        if (!popup) return static_cast<QDialog*>(w)->reject();
        QObject::connect(static_cast<QDialog*>(w), &QDialog::finished, popup,
                         [&openAtClose, popup] { openAtClose = popup->isVisible(); }, Qt::SingleShotConnection);
        QTest::keyClicks(popup, QStringLiteral("v"));
        QTest::keyClick(popup, Qt::Key_Return);
        // Where the list took the first Enter for itself, the second one
        // ends the dialog, as a user presses it again.
        if (w->isVisible())
            QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : w, Qt::Key_Return);
    });
    Run("FileOpenCmd");
    EXPECT_EQ(list_->model()->rowCount(), 2) << "the file was not opened";
    EXPECT_FALSE(openAtClose) << "the list was still open when its dialog closed";
}

// A list that opens only once its dialog has closed (it fills in the
// background) is hidden at once, and the next click goes to the list of
// addresses, not to it.
TEST_F(CompletionTest, AListOpeningAfterItsDialogClosedIsHiddenAndSwallowsNoClick) {
    QWidget* popup = nullptr;
    QCompleter* completer = nullptr;
    script_->Then([&](QWidget* w) {
        popup = TypeUntilTheListOpens(w, Path("adress"));
        completer = FileNameBox(w)->completer();
        FileNameBox(w)->setText(Path("adressen.csv"));
        QTest::keyClick(FileNameBox(w), Qt::Key_Return);
    });
    Run("FileOpenCmd");
    ASSERT_TRUE(popup && completer);
    ASSERT_EQ(list_->model()->rowCount(), 2);
    ASSERT_FALSE(popup->isVisible());
    // The completer's late answer.
    completer->complete();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 20000)) << "the list stayed open";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ClickRow(1);
    EXPECT_EQ(SelectedRow(), 1) << "the click did not reach the list";
}

}  // namespace
