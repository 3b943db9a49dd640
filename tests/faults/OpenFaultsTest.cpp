// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// An Open that fails before it reads anything (no such file, no right to
// read it, a folder) changes nothing that Save uses: the list,
// the document's name, its unsaved changes, its order and the file Save
// checks stay as they were, as if Open had been cancelled, so the next
// Save goes where the list came from, without a question.
//
// Run through confined.sh: as a user the permission bits hold for.
#include <QDir>
#include <QFile>

#include "MainWindowHarness.h"

namespace windowtest {
namespace {

using OpenFaults = MainWindowHarness;

TEST_F(OpenFaults, AFileThatCannotBeOpenedChangesNothingSaveUses) {
    const struct {
        const char* what;
        // Makes the name Open is given; returns it.
        std::function<QString(const QString& folder)> make;
        const char* message;
        bool needsPermissionBits;
    } cases[] = {
        {"missing file", [](const QString& folder) { return folder + "/gibtsnicht.csv"; }, "Datei nicht gefunden.",
         false},
        {"no right to read",
         [](const QString& folder) {
             const QString file = folder + "/geheim.csv";
             WriteBytes(file, ManyRows(3));
             QFile::setPermissions(file, QFile::WriteOwner);
             return file;
         },
         "Dateizugriff verweigert.", true},
        {"a folder",
         [](const QString& folder) {
             QDir().mkdir(folder + "/ordner.csv");
             return folder + "/ordner.csv";
         },
         "Dateizugriff verweigert.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsPermissionBits && SkippedAsRoot(c.what)) continue;
        const QString folder = Path(c.what);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/adressen.csv";
        WriteBytes(file, ManyRows(6));
        OpenAndChange(file);
        ClickHeader(1);  // by first name: an order of its own
        const QStringList names = Column(0), firstNames = Column(1);
        const quorvel::DocumentState before = Doc();
        ASSERT_EQ(before.SortColumn, 1);

        EXPECT_EQ(ErrorOf("FileOpenCmd", {Click(QStringLiteral("&Ja")), Type(c.make(folder), false)}), c.message);
        EXPECT_EQ(Column(0), names);
        EXPECT_EQ(Column(1), firstNames);
        EXPECT_EQ(Doc().FileName, before.FileName);
        EXPECT_TRUE(Doc().Modified);
        EXPECT_EQ(Doc().SortColumn, before.SortColumn);
        EXPECT_EQ(Doc().SortDirection, before.SortDirection);

        // The file Save checks is still the one read: Save asks nothing
        // (the script would meet an unexpected question) and writes the
        // list over the file it came from.
        Run("FileSaveCmd");
        EXPECT_FALSE(Doc().Modified);
        std::string expected;
        for (int r = 0; r < names.size(); ++r)
            expected += (names[r] + QLatin1Char(',') + firstNames[r]).toStdString() + ",,,,,,\r\n";
        EXPECT_EQ(ReadBytes(file), expected);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"adressen.csv"} +
                      (c.needsPermissionBits ? QStringList{"geheim.csv"} : QStringList{}));
    }
}

}  // namespace
}  // namespace windowtest
