// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Opening files the program did not write, and names that are no readable
// file: the bytes are taken by the reading rules whatever they are, the
// window stays usable, and names that cannot be read give their message
// and leave the list as it was.
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <random>
#include <sys/stat.h>

#include "AddressFile.h"
#include "AddressList.h"
#include "MainWindowHarness.h"

namespace windowtest {
namespace {

class HostileFiles : public MainWindowHarness {
protected:
    // The whole table drawn once, top and bottom, as a user scrolling sees it.
    void ShowAll() {
        list_->viewport()->grab();
        list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->maximum());
        list_->viewport()->grab();
        list_->scrollToTop();
        QCoreApplication::processEvents();
    }
    // What the data layer makes of the file on its own: the rows the window
    // must show and the bytes a save must write.
    static std::string Resaved(const QString& path, size_t* rows) {
        quorvel::AddressList list;
        quorvel::LoadAddressFile(list, path.toStdString(), quorvel::SortState{}).Raise();
        *rows = list.Count();
        const std::string out = path.toStdString() + ".expected";
        quorvel::SaveAddressFile(list, out).Raise();
        std::string bytes = ReadBytes(QString::fromStdString(out));
        QFile::remove(QString::fromStdString(out));
        return bytes;
    }
};

struct OddFile {
    const char* what;
    std::string bytes;
    QString firstName;   // the first row's name as shown
    std::string saved;   // what Save writes back
};

TEST_F(HostileFiles, OddContentIsReadByTheRulesAndSavedBackAsRead) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string mueller = FileOf({{"M\xC3\xBCller", "J\xC3\xBCrgen"}});
    const OddFile files[] = {
        {"empty", "", {}, ""},
        {"UTF-8 with byte-order mark", bom + mueller, QString::fromUtf8("ï»¿MÃ¼ller"), bom + mueller},
        {"UTF-8 without", mueller, QString::fromUtf8("MÃ¼ller"), mueller},
        {"NUL bytes", FileOf({{std::string("A\0B", 3), std::string(1, '\0')}}), QString::fromLatin1("A\0B", 3),
         FileOf({{std::string("A\0B", 3), std::string(1, '\0')}})},
        {"CR line ends", "A,1\rB,2\rC,3\r", "A", FileOf({{"A", "1B", "2C", "3"}})},
    };
    for (const OddFile& f : files) {
        SCOPED_TRACE(f.what);
        const QString path = Path("odd.csv");
        WriteBytes(path, f.bytes);
        Open(path);
        EXPECT_EQ(list_->model()->rowCount(), f.firstName.isNull() ? 0 : 1);
        if (!f.firstName.isNull()) EXPECT_EQ(Column(0).value(0), f.firstName);
        EXPECT_FALSE(Doc().Modified);
        ShowAll();
        Run("FileSaveCmd");
        EXPECT_EQ(ReadBytes(path), f.saved);
    }
}

TEST_F(HostileFiles, RandomBytesAndAHundredMegabyteLine) {
    std::mt19937 random(7);
    std::string noise(4 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // One line of 100 MB: a single name that no column can show in full.
    std::string huge(100 << 20, 'x');
    for (size_t i = 0; i < huge.size(); i += 997) huge[i] = static_cast<char>('A' + i % 26);

    for (const std::string* bytes : {&noise, &huge}) {
        SCOPED_TRACE(bytes->size());
        const QString path = Path("odd.csv");
        WriteBytes(path, *bytes);
        size_t rows = 0;
        const std::string expected = Resaved(path, &rows);
        Open(path);
        ASSERT_EQ(static_cast<size_t>(list_->model()->rowCount()), rows);
        ShowAll();
        ClickHeader(0);  // sorting them works too
        ShowAll();
        ClickHeader(0);
        Run("FileSaveCmd");
        EXPECT_EQ(ReadBytes(path) == expected, true) << "the saved file differs from what was read";
    }
}

TEST_F(HostileFiles, LongFieldsKeepEveryByteThroughRenameAndEdit) {
    // 40,000 characters can still be edited; 2 MB are shown in part and
    // given back whole.
    for (size_t length : {size_t(40000), size_t(2) << 20}) {
        SCOPED_TRACE(length);
        std::string name(length, 'n'), street(length, 's');
        name[0] = 'L';
        const std::string line = FileOf({{name, "Vorname", street, "", "", "", "24.12.80"}});
        DiscardIfModified();
        WriteBytes(Path("long.csv"), line);
        Open(Path("long.csv"));
        EXPECT_EQ(Column(0).value(0).size(), 4096);  // the start of it is what a cell can show

        // F2 and Enter without a change: the name comes back whole, or the
        // editor does not open for a name too long to edit.
        ClickRow(0);
        QTest::keyClick(list_, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_EQ(editor != nullptr, length == 40000);
        if (editor) QTest::keyClick(editor, Qt::Key_Return);
        Settle();

        // The dialog: OK with the first name changed keeps the others whole.
        bool readOnly = false;
        script_->Then([&](QWidget* w) {
            readOnly = w->findChild<QLineEdit*>(QStringLiteral("EName"))->isReadOnly();
            auto* first = w->findChild<QLineEdit*>(QStringLiteral("EVName"));
            first->setText(QStringLiteral("Erika"));
            w->findChild<QPushButton*>(QStringLiteral("BOK"))->click();
        });
        Run("EditEditCmd");
        EXPECT_EQ(readOnly, length > 40000);
        Run("FileSaveCmd");
        EXPECT_EQ(ReadBytes(Path("long.csv")) == FileOf({{name, "Erika", street, "", "", "", "24.12.80"}}), true)
            << "a long field came back changed";
    }
}

struct Unreadable {
    const char* what;
    const char* name;
    const char* message;
    bool needsPermissionBits;
};

TEST_F(HostileFiles, NamesThatCannotBeReadKeepTheList) {
    QDir().mkdir(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("pipe.csv").toLocal8Bit().constData(), 0666), 0);
    WriteBytes(Path("secret.csv"), "Geheim,,,,,,,\r\n");
    QFile::setPermissions(Path("secret.csv"), QFile::WriteOwner);
    const Unreadable names[] = {
        {"a folder", "folder", "Dateizugriff verweigert.", false},
        {"a missing file", "missing.csv", "Datei nicht gefunden.", false},
        {"a file in a missing folder", "nowhere/adressen.csv", "Ungültiger Dateiname.", false},
        {"a file without read permission", "secret.csv", "Dateizugriff verweigert.", true},
        {"a pipe no program writes to", "pipe.csv", "Dateizugriff verweigert.", false},
    };
    WriteBytes(Path("start.csv"), ManyRows(20));
    OpenAndChange(Path("start.csv"));
    const QStringList shown = Column(0);
    for (const Unreadable& u : names) {
        SCOPED_TRACE(u.what);
        if (u.needsPermissionBits && SkippedAsRoot(u.what)) continue;
        EXPECT_EQ(ErrorOf("FileOpenCmd", {Click(QStringLiteral("&Ja")), Type(Path(u.name), false)}), u.message);
        EXPECT_EQ(Column(0), shown);
        EXPECT_TRUE(Doc().Modified);
        EXPECT_EQ(Doc().FileName, Path("start.csv").toStdString());
    }
}

}  // namespace
}  // namespace windowtest
