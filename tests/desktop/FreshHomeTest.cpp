// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A session with both file dialogs, run by fresh-home.sh under an empty home
// folder, which then checks that the session left nothing there (no
// settings file of Qt's file dialogs either).
#include "MainWindowHarness.h"

namespace {

using namespace windowtest;

class FreshHome : public MainWindowHarness {};

TEST_F(FreshHome, SessionWithBothFileDialogsAndTheDataDialog) {
    const QString source = Path("quelle.csv"), target = Path("ziel.csv");
    {
        std::ofstream(source.toStdString(), std::ios::binary) << "Muster,Max,,,,,,\r\n";
    }
    // The data dialog opened and cancelled, the open dialog cancelled once
    // and used once, the save dialog used: all of Qt's dialog state made.
    script_->Then(Click(QStringLiteral("&Abbrechen")));
    Run("EditAddCmd");
    script_->Then(Close());
    Run("FileOpenCmd");
    Open(source);
    ASSERT_EQ(Column(0), QStringList{QStringLiteral("Muster")});
    script_->Then(Type(target));
    Run("FileSaveAsCmd");
    ASSERT_TRUE(QFile::exists(target));
    ASSERT_TRUE(form_->findChild<QFileDialog*>(QStringLiteral("OpenDialog")) &&
                form_->findChild<QFileDialog*>(QStringLiteral("SaveDialog")));
    // The window and its dialogs are destroyed here, with the test; the
    // script checks the home folder once the whole process has ended.
}

}  // namespace
