// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window with its real dialogs, driven as a user drives it: modal
// windows answered through their widgets, actions triggered by name, mouse
// clicks on the header and the rows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../PrintTo.h"
#include "../data/TestEntries.h"
#include "DocumentState.h"
#include "FData.h"
#include "FInfo.h"
#include "FMain.h"

using quorvel::CurrentDocument;
using quorvel::TAddressForm;

namespace windowtest {

using Answer = std::function<void(QWidget*)>;

// How long a window may take to become active or take the keyboard: under
// a window manager on a loaded machine that is seconds; a wait ends as
// soon as it happens.
constexpr int kActivation = 30000;

// Answers the modal windows a command opens, in the order they open. A modal
// window that nobody expected is recorded and closed, so a test fails
// instead of hanging.
class ModalScript {
public:
    ModalScript() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }
    void Then(Answer a) { answers_.push_back(std::move(a)); }
    bool Done() const { return answers_.empty(); }
    QStringList unexpected;

private:
    void Poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == answered_) return;
        answered_ = w;
        // The file dialogs are reused: once closed, the same window counts anew.
        if (auto* d = qobject_cast<QDialog*>(w))
            QObject::connect(d, &QDialog::finished, &timer_, [this] { answered_ = nullptr; }, Qt::SingleShotConnection);
        if (answers_.empty()) {
            unexpected << w->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            return;
        }
        Answer a = std::move(answers_.front());
        answers_.pop_front();
        a(w);
    }
    QTimer timer_;
    std::deque<Answer> answers_;
    QWidget* answered_ = nullptr;
};

// Types a name into a file dialog; `enter` then ends the dialog. Without
// `enter` the dialog is accepted with the name as it stands, where the
// dialog itself would step into a folder of that name.
// The name box of the file dialog `w` once it has the keyboard focus, or
// null (a failure) where `w` is no file dialog. Typing needs the focus:
// only then does the dialog drop the file it had selected in its list for
// the name typed now.
inline QLineEdit* FileNameBox(QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!qobject_cast<QFileDialog*>(w) || !edit) {
        ADD_FAILURE() << "a file dialog was expected, not " << w->metaObject()->className();
        return nullptr;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (!edit->hasFocus()) {
            w->activateWindow();
            edit->setFocus();
        }
        return edit->hasFocus();
    }, kActivation));
    return edit;
}

// The question box `w`, or null (a failure, and `w` closed) where the
// command showed another window.
inline QMessageBox* AsQuestion(QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) {
        ADD_FAILURE() << "a question was expected, not " << w->metaObject()->className();
        static_cast<QDialog*>(w)->reject();
    }
    return box;
}

inline Answer Type(const QString& path, bool enter = true) {
    return [path, enter](QWidget* w) {
        QLineEdit* edit = FileNameBox(w);
        if (!edit) return static_cast<QDialog*>(w)->reject();
        edit->setText(path);
        // Enter may open a question of the dialog's own (a file to be
        // replaced), which the script answers only once this answer is over.
        if (enter)
            QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
        else
            static_cast<QDialog*>(w)->done(QDialog::Accepted);
    };
}

inline Answer Press(Qt::Key key) {
    return [key](QWidget* w) { QTest::keyClick(w, key); };
}

inline Answer Click(const QString& text) {
    return [text](QWidget* w) {
        for (auto* b : w->findChildren<QAbstractButton*>())
            if (b->text() == text) return b->click();
        ADD_FAILURE() << "no button " << text.toStdString() << " in " << w->metaObject()->className();
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();  // fail, don't hang
    };
}

// Closing by the title bar cancels a dialog, even one without a cancel key.
inline Answer Close() {
    return [](QWidget* w) { w->close(); };
}

// Answers a message box by one of its standard buttons, after noting which
// button Enter would press.
inline Answer Answered(QMessageBox::StandardButton button, QMessageBox::StandardButton* defaultButton = nullptr) {
    return [=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->button(button)) {
            ADD_FAILURE() << "a message box with that button was expected, not " << w->metaObject()->className();
            return static_cast<QDialog*>(w)->reject();
        }
        if (defaultButton) *defaultButton = box->standardButton(box->defaultButton());
        box->button(button)->click();
    };
}

inline Answer Accept() {
    return [](QWidget* w) { static_cast<QDialog*>(w)->accept(); };
}

inline Answer Read(QString* title, QString* text, QMessageBox::Icon* icon = nullptr) {
    return [=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            ADD_FAILURE() << "a message box was expected, not " << w->metaObject()->className();
            return static_cast<QDialog*>(w)->reject();
        }
        *title = box->windowTitle();
        *text = box->text();
        if (icon) *icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    };
}

inline std::string ReadBytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// The bytes of a file as a save writes them, one entry for each list of
// first fields (the fields not given empty): every line has all the
// fields, however many there are.
inline std::string FileOf(const std::vector<std::vector<std::string>>& rows) {
    std::vector<quorvel::AddressEntry> entries;
    for (const auto& fields : rows) entries.push_back(quorvel::test::Entry(fields));
    return quorvel::test::Joined(entries);
}

// One such line without its line end, as the list or a printed page shows
// it.
inline std::string LineOf(const std::vector<std::string>& fields) {
    const std::string line = FileOf({fields});
    return line.substr(0, line.size() - 2);
}

// The lines of a file with `n` rows named N1000, N1001, ... whose first
// names 5000, 4999, ... run the other way.
inline std::string ManyRows(int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < n; ++i) rows.push_back({"N" + std::to_string(1000 + i), std::to_string(5000 - i)});
    return FileOf(rows);
}

class MainWindowHarness : public ::testing::Test {
protected:
    void SetUp() override {
        // Birthdays of the sample are read under German settings, on the
        // day a test fixes (else today).
        quorvel::DateSettings dates;
        dates.ShortDateFormat = [] { return QStringLiteral("dd.MM.yy"); };
        dates.Today = [this] { return today_.isValid() ? today_ : QDate::currentDate(); };
        form_ = std::make_unique<TAddressForm>(nullptr, dates);
        form_->show();
        // The window manager's part; on a bare X server there is none.
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), kActivation));
        list_ = form_->findChild<QTableView*>(QStringLiteral("LVAddressen"));
        ASSERT_TRUE(list_);
        script_ = std::make_unique<ModalScript>();
    }
    void TearDown() override {
        EXPECT_TRUE(script_->Done());
        EXPECT_TRUE(script_->unexpected.isEmpty()) << script_->unexpected.join(", ").toStdString();
        script_.reset();
        form_.reset();
    }

    // A command of the window by its name, as the menu and the tool bar
    // hold it.
    QAction* Action(const char* command) const {
        QAction* action = form_->findChild<QAction*>(QLatin1String(command));
        EXPECT_TRUE(action) << command;
        return action;
    }
    void Run(const char* command) {
        QAction* action = Action(command);
        ASSERT_TRUE(action) << command;
        action->trigger();
        Settle();
    }
    // Gives the window the focus back from a closed dialog (the window
    // manager's part; the headless platform leaves it to us) and lets it lay
    // out its rows, as happens between a user's actions.
    void Settle() {
        if (form_->isVisible()) {
            form_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get(), kActivation));
        }
        QCoreApplication::processEvents();
    }
    // A key pressed in the window, and what it started run to its end.
    void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QTest::keyClick(w, key, mod);
        Settle();
    }
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    void Open(const QString& path) {
        script_->Then(Type(path));
        Run("FileOpenCmd");
    }
    // The next New or Open drops what a former step left unsaved.
    void DiscardIfModified() {
        if (Doc().Modified) script_->Then(Click(QStringLiteral("&Ja")));
    }
    // Opens the file, dropping what a former step left unsaved, and deletes
    // its first row, so there is a change that counts as unsaved.
    void OpenAndChange(const QString& path) {
        DiscardIfModified();
        Open(path);
        ClickRow(0);
        Run("EditDeleteCmd");
        ASSERT_TRUE(Doc().Modified);
    }
    // Runs the command with `before` answering the windows it opens ahead
    // of the error box; returns the error box's text.
    std::string ErrorOf(const char* command, std::initializer_list<Answer> before = {}) {
        QString title, text;
        for (const Answer& a : before) script_->Then(a);
        script_->Then(Read(&title, &text));
        Run(command);
        return text.toStdString();
    }
    QStringList Column(int c) const {
        QStringList out;
        for (int r = 0; r < list_->model()->rowCount(); ++r) out << list_->model()->index(r, c).data().toString();
        return out;
    }
    void ClickHeader(int section) {
        QHeaderView* h = list_->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
    }
    void ClickRow(int row) {
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {},
                          list_->visualRect(list_->model()->index(row, 1)).center());
    }
    int SelectedRow() const {
        const auto rows = list_->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    const quorvel::DocumentState& Doc() const { return CurrentDocument(); }
    // Root ignores permission bits: cases that need them say so and are
    // left out (confined.sh runs them as an unprivileged user).
    static bool SkippedAsRoot(const char* what) {
        if (::geteuid() != 0) return false;
        std::cout << "[ skipped ] " << what << ": root ignores permission bits; run through confined.sh\n";
        return true;
    }

    QTemporaryDir dir_;
    QDate today_;  // the day the window's clock says it is; none: today
    std::unique_ptr<TAddressForm> form_;
    std::unique_ptr<ModalScript> script_;
    QTableView* list_ = nullptr;
};

}  // namespace windowtest
