// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Saving where the system refuses: each refusal shows its message in the
// error box, and the file that was there keeps every byte, the changes still
// count as unsaved, and nothing else is left in the folder.
//
// Run through confined.sh: as a user the permission bits hold for, with a
// small file system of its own for the full-disk cases.
#include <QDir>
#include <QFile>
#include <cstdlib>

#include "MainWindowHarness.h"

namespace windowtest {
namespace {

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

using SaveFaults = MainWindowHarness;

struct Refusal {
    const char* what;
    // Changes the place of the opened file before Save writes it back;
    // returns where the old file's bytes are now (empty: nowhere).
    std::function<QString(const QString& folder, const QString& file)> refuse;
    const char* message;
    bool needsPermissionBits;
};

TEST_F(SaveFaults, RefusedPlacesKeepTheOldFileAndTheChanges) {
    const std::string old = ManyRows(50);
    const Refusal refusals[] = {
        {"folder gone",
         [](const QString& folder, const QString&) {
             QDir().rename(folder, folder + ".moved");
             return folder + ".moved/adressen.csv";
         },
         "Ungültiger Dateiname.", false},
        {"name now a folder",
         [](const QString&, const QString& file) {
             QFile::remove(file);
             QDir().mkdir(file);
             return QString();
         },
         "Dateizugriff verweigert.", false},
        {"read-only file",
         [](const QString&, const QString& file) {
             QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return file;
         },
         "Dateizugriff verweigert.", false},
        {"read-only folder",
         [](const QString& folder, const QString& file) {
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
             return file;
         },
         "Dateizugriff verweigert.", true},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        if (r.needsPermissionBits && SkippedAsRoot(r.what)) continue;
        const QString folder = Path(r.what);
        const QString file = folder + "/adressen.csv";
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteBytes(file, old);
        OpenAndChange(file);
        const QStringList shown = Column(0);

        const QString oldPlace = r.refuse(folder, file);
        EXPECT_EQ(ErrorOf("FileSaveCmd"), r.message);
        if (!oldPlace.isEmpty()) {
            EXPECT_EQ(ReadBytes(oldPlace), old);
            EXPECT_EQ(Entries(QFileInfo(oldPlace).path()), QStringList{"adressen.csv"});
        }
        EXPECT_TRUE(Doc().Modified);
        EXPECT_EQ(Doc().FileName, file.toStdString());
        EXPECT_EQ(Column(0), shown);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(SaveFaults, FullDiskWhileWritingAndWhileFlushing) {
    const char* small = std::getenv("QUORVEL_SMALL_DISK");
    if (!small) GTEST_SKIP() << "needs a small file system of its own: run through confined.sh as root";
    const QString disk = QString::fromLocal8Bit(small);
    const QString target = disk + "/adressen.csv";
    const std::string old = ManyRows(800);  // about 20 KB of the 64 KiB
    WriteBytes(target, old);

    // 100 KB go to the file only when the channel is closed; 3 MB fill the
    // channel's buffer and go while the lines are still being written.
    for (int rows : {4000, 120000}) {
        SCOPED_TRACE(rows);
        WriteBytes(Path("big.csv"), ManyRows(rows));
        OpenAndChange(Path("big.csv"));
        EXPECT_EQ(ErrorOf("FileSaveAsCmd", {Type(target), Answered(QMessageBox::Yes)}), "E/A-Fehler 112.");
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(Entries(disk), QStringList{"adressen.csv"});
        EXPECT_TRUE(Doc().Modified);
        EXPECT_EQ(Doc().FileName, target.toStdString());
        EXPECT_EQ(list_->model()->rowCount(), rows - 1);
    }

    // Once there is room, the same Save goes through.
    QFile::remove(target);
    WriteBytes(Path("small.csv"), ManyRows(100));
    OpenAndChange(Path("small.csv"));
    script_->Then(Type(target));
    Run("FileSaveAsCmd");
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(ReadBytes(target), ManyRows(100).substr(ManyRows(100).find('\n') + 1));
}

}  // namespace
}  // namespace windowtest
