// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user drives it: menu actions, shortcuts, keys
// in the list, header clicks, the rename editor, and the modal prompts and
// file dialogs answered through their widgets.
#include <QClipboard>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QToolTip>

#include "ChildTest.h"
#include "ErrorBox.h"
#include "TypeKeys.h"
#include "MainWindowHarness.h"

namespace {

using namespace windowtest;

const std::vector<std::string> kMaier = {"Maier", "Bernd", "Hauptstr. 1", "12345 Musterstadt", "0123", "0170",
                                         "24.12.80", "b@example.org"};
const std::vector<std::string> kZander = {"Zander", "Anna", "", "80000 M\xFCnchen", "", "", "01.12.99"};
const std::vector<std::string> kAdler = {"adler", "Carl"};
const std::vector<std::string> kMueller = {"M\xFCller", "Dora", "", "", "", "", "03.11.75"};

const std::string kFile = FileOf({kMaier, kZander, kAdler, kMueller});

// The same rows as they stand after reading: by name ascending.
const std::string kSorted = FileOf({kMaier, kMueller, kZander, kAdler});

class MainWindowTest : public MainWindowHarness {
protected:
    // Whether the window closes when asked to, with the question answered.
    bool CloseWithAnswer(Answer answer) {
        script_->Then(std::move(answer));
        const bool closed = form_->close();
        EXPECT_TRUE(script_->Done());
        return closed;
    }
    QToolBar* ToolBar() const { return form_->findChild<QToolBar*>(QStringLiteral("ToolBar")); }
    QMenu* Menu(const char* name) const { return form_->findChild<QMenu*>(QLatin1String(name)); }
    void OpenSample() {
        WriteBytes(Path("sample.csv"), kFile);
        Open(Path("sample.csv"));
    }
};

TEST_F(MainWindowTest, StartsAsDesigned) {
    EXPECT_EQ(form_->objectName(), "AddressForm");
    EXPECT_EQ(form_->windowTitle(), "Quorvel");
    EXPECT_EQ(form_->pos(), QPoint(270, 129));
    EXPECT_FALSE(form_->windowIcon().isNull());
    EXPECT_EQ(list_->model()->rowCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), list_);
    EXPECT_TRUE(Doc().FileName.empty());
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(Doc().SortColumn, 0);
    EXPECT_EQ(Doc().SortDirection, 1);

    const struct {
        const char* name;
        const char* text;
        bool glyph;
    } commands[] = {
        {"FileNewCmd", "&New\tStrg+N", true},      {"FileOpenCmd", "&Open...\tStrg+O", true},
        {"FileSaveCmd", "&Save\tStrg+S", true},    {"FileSaveAsCmd", "Save &As...", false},
        {"FilePrintCmd", "&Print\tStrg+P", true},  {"FileExitCmd", "E&xit\tAlt+X", false},
        {"EditAddCmd", "&Add\tStrg+A", true},      {"EditEditCmd", "&Edit\tStrg+E", true},
        {"EditDeleteCmd", "&Delete\tStrg+D", true}, {"HelpAboutItem", "&About...", false},
    };
    for (const auto& c : commands) {
        auto* a = form_->findChild<QAction*>(QLatin1String(c.name));
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->text(), QLatin1String(c.text)) << c.name;
        EXPECT_EQ(!a->icon().isNull(), c.glyph) << c.name;
        EXPECT_TRUE(a->isEnabled()) << c.name;
        EXPECT_TRUE(a->statusTip().isEmpty()) << c.name;
    }
    EXPECT_EQ(Action("FileExitCmd")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));

    auto names = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) out << a->objectName();
        return out.join(' ');
    };
    EXPECT_EQ(names(Menu("FileMenu")), "FileNewCmd FileOpenCmd FileSaveCmd FileSaveAsCmd N1 FilePrintCmd N2 FileExitCmd");
    EXPECT_EQ(names(Menu("EditMenu")), "EditAddCmd EditEditCmd N3 EditDeleteCmd");
    EXPECT_EQ(names(Menu("HelpMenu")), "HelpAboutItem");

    // Tool bar: 23 x 22 buttons from 4, separators 8, 9 and 8 wide, the list
    // right below it.
    const struct {
        const char* name;
        int x, width;
    } bar[] = {{"TBFileNew", 4, 23},    {"TBFileOpen", 27, 23},  {"TBFileSave", 50, 23}, {"ToolButton1", 73, 8},
               {"TBFilePrint", 81, 23}, {"ToolButton2", 104, 9}, {"TBEditAdd", 113, 23}, {"TBEditEdit", 136, 23},
               {"ToolButton3", 159, 8}, {"TBEditDelete", 167, 23}};
    for (const auto& b : bar) {
        auto* w = ToolBar()->findChild<QWidget*>(QLatin1String(b.name));
        ASSERT_TRUE(w) << b.name;
        EXPECT_EQ(w->x(), b.x) << b.name;
        EXPECT_EQ(w->width(), b.width) << b.name;
        EXPECT_EQ(w->height(), 22) << b.name;
    }
    EXPECT_EQ(ToolBar()->height(), 34);
    EXPECT_EQ(list_->mapTo(form_.get(), QPoint(0, 0)).y(), ToolBar()->geometry().bottom() + 1);

    // No tooltip over a tool button.
    QWidget* button = ToolBar()->findChild<QWidget*>(QStringLiteral("TBFileNew"));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &help);
    EXPECT_FALSE(QToolTip::isVisible());

    QStringList captions;
    QList<int> widths;
    for (int c = 0; c < 8; ++c) {
        captions << list_->model()->headerData(c, Qt::Horizontal).toString();
        widths << list_->columnWidth(c);
    }
    EXPECT_EQ(captions.join('|'), QString::fromUtf8("Name|Vorname|Stra\xC3\x9F" "e|PLZ / Ort|Telefon|Handy|Geburtstag|E-Mail"));
    EXPECT_EQ(widths, QList<int>({60, 60, 90, 90, 90, 90, 70, 90}));
}

TEST(ApplicationTitle, ComesFromTheFileName) {
    const struct {
        const char* file;
        // The name is cut at its first full stop, so "my.tool.bin" gives "my" and ".hidden" gives
        // nothing. The first letter keeps its case and the rest becomes small: "REVUZAZI.EXE"
        // turns into "Revuzazi", "aDRESSEN" into "adressen".
        const char* title;
    } cases[] = {{"quorvel", "quorvel"}, {"REVUZAZI.EXE", "Revuzazi"}, {"Quorvel", "Quorvel"},
                 {"my.tool.bin", "my"}, {"aDRESSEN", "adressen"}, {"X", "X"}, {".hidden", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(quorvel::ApplicationTitle(QLatin1String(c.file)), QLatin1String(c.title)) << c.file;
}

TEST_F(MainWindowTest, GuardShowsErrors) {
    QString title, text;
    script_->Then(Read(&title, &text));
    quorvel::RunGuarded(form_.get(), [] { throw quorvel::EConvertError("'31.02.80' ist kein g\xFCltiges Datum"); });
    EXPECT_EQ(title, "Quorvel");
    EXPECT_EQ(text, QString::fromUtf8("'31.02.80' ist kein g\xC3\xBCltiges Datum."));
}

TEST_F(MainWindowTest, OpenPlacesTheRowsByThePreviousOrderAndResetsTheState) {
    // The first click changes to column 1 ascending, the second flips the direction.
    ClickHeader(1);
    ClickHeader(1);  // first name descending
    ASSERT_EQ(Doc().SortColumn, 1);
    ASSERT_EQ(Doc().SortDirection, -1);
    OpenSample();
    // The new rows come in by first name descending, the order in force before the opening. Only
    // then is the state set back to name ascending, without sorting again, so rows and state
    // disagree until the next header click.
    EXPECT_EQ(Column(1), QStringList({"Dora", "Carl", "Bernd", "Anna"}));
    EXPECT_EQ(Column(3).at(3), QString::fromUtf8("80000 M\xC3\xBCnchen"));
    EXPECT_EQ(Doc().FileName, Path("sample.csv").toStdString());
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(Doc().SortColumn, 0);
    EXPECT_EQ(Doc().SortDirection, 1);
    ClickHeader(0);  // the state says name ascending, so this is descending
    EXPECT_EQ(Column(0), QStringList({"adler", "Zander", QString::fromUtf8("M\xC3\xBCller"), "Maier"}));
}

TEST_F(MainWindowTest, OpeningAMissingFileShowsTheErrorBoxAndKeepsTheRowsAndTheirName) {
    OpenSample();
    ClickHeader(3);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    script_->Then(Type(Path("missing.csv")));
    script_->Then(Read(&title, &text, &icon));
    Run("FileOpenCmd");
    EXPECT_EQ(title, "Quorvel");
    EXPECT_EQ(text, "Datei nicht gefunden.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(list_->model()->rowCount(), 4);
    EXPECT_EQ(Doc().FileName, Path("sample.csv").toStdString());  // as if Open was cancelled
    EXPECT_EQ(Doc().SortColumn, 3);
}

TEST_F(MainWindowTest, HeaderClicksSortAndFlip) {
    OpenSample();
    const QString mueller = QString::fromUtf8("M\xC3\xBCller");
    const struct {
        int click, column, direction;
        QStringList names;
    } steps[] = {
        {0, 0, -1, {"adler", "Zander", mueller, "Maier"}},
        {0, 0, +1, {"Maier", mueller, "Zander", "adler"}},
        {6, 6, +1, {"adler", "Zander", mueller, "Maier"}},  // "" < 01.12.99 < 03.11.75 < 24.12.80
        {6, 6, -1, {"Maier", mueller, "Zander", "adler"}},
        {1, 1, +1, {"Zander", "Maier", "adler", mueller}},
    };
    for (const auto& s : steps) {
        ClickHeader(s.click);
        EXPECT_EQ(Doc().SortColumn, s.column) << s.click;
        EXPECT_EQ(Doc().SortDirection, s.direction) << s.click;
        EXPECT_EQ(Column(0), s.names) << s.click;
    }
    EXPECT_FALSE(Doc().Modified);

    // Save writes the rows in the order shown, without a dialog.
    Run("FileSaveCmd");
    EXPECT_EQ(ReadBytes(Path("sample.csv")), FileOf({kZander, kMaier, kAdler, kMueller}));
}

TEST_F(MainWindowTest, SelectionStaysWithItsRowAndTheListDoesNotScroll) {
    WriteBytes(Path("many.csv"), ManyRows(300));
    Open(Path("many.csv"));
    // Scrolls away from the top so that a list that jumps to the start or follows the selection
    // would be noticed.
    list_->verticalScrollBar()->setValue(100);
    ClickRow(105);
    ASSERT_EQ(SelectedRow(), 105);
    ClickHeader(1);  // by first name: the order turns round
    EXPECT_EQ(list_->verticalScrollBar()->value(), 100);
    // With 300 rows in reversed order, row 105 goes to 299 - 105 = 194.
    ASSERT_EQ(SelectedRow(), 194);
    EXPECT_EQ(list_->model()->index(194, 0).data().toString(), "N1105");
}

TEST_F(MainWindowTest, RenameInPlaceReSortsAndLeavesModifiedAlone) {
    OpenSample();  // Maier, Müller, Zander, adler
    ClickRow(0);
    QTest::keyClick(list_, Qt::Key_F2);
    // The rename editor takes the focus when it opens, which is how it is found.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromUtf8("\xC3\x96zil"));
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    // Ö is D6 in Windows-1252 and so comes after every plain letter, "adler" included. The renamed
    // row moves from first to last and the selection goes with it.
    EXPECT_EQ(Column(0), QStringList({QString::fromUtf8("M\xC3\xBCller"), "Zander", "adler", QString::fromUtf8("\xC3\x96zil")}));
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_FALSE(Doc().Modified);

    // Nothing counts as unsaved, so New asks nothing.
    Run("FileNewCmd");
    EXPECT_EQ(list_->model()->rowCount(), 0);
}

TEST_F(MainWindowTest, DiscardPromptAnswers) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    auto inspect = [&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return ADD_FAILURE() << "no message box";
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons.clear();
        for (auto* b : box->buttons()) buttons << b->text();
        defaultButton = box->defaultButton()->text();
    };
    const QString saved = Path("sample.csv");
    const struct {
        const char* what;
        std::vector<Answer> answers;
        bool named;        // the document has a file name
        bool goesOn;       // New went ahead
        bool fileWritten;  // the file holds three rows
    } cases[] = {
        {"Ja", {Click("&Ja")}, true, true, false},
        {"Enter saves", {Press(Qt::Key_Return)}, true, true, true},
        {"Abbrechen", {Click("Abbrechen")}, true, false, false},
        {"Esc", {Press(Qt::Key_Escape)}, true, false, false},
        {"Nein, saved", {Click("&Nein")}, true, true, true},
        {"Nein, save dialog cancelled", {Click("&Nein"), Press(Qt::Key_Escape)}, false, false, false},
    };
    for (const auto& c : cases) {
        DiscardIfModified();  // left so by the case before
        OpenSample();
        if (!c.named) {
            // Same rows, but no name: a new document filled by Add.
            Run("FileNewCmd");
            for (int i = 0; i < 3; ++i) {
                script_->Then(Accept());
                Run("EditAddCmd");
            }
        } else {
            ClickRow(0);
            Run("EditDeleteCmd");
        }
        ASSERT_TRUE(Doc().Modified) << c.what;
        script_->Then([&, first = c.answers.front()](QWidget* w) {
            inspect(w);
            first(w);
        });
        for (size_t i = 1; i < c.answers.size(); ++i) script_->Then(c.answers[i]);
        Run("FileNewCmd");
        EXPECT_TRUE(script_->Done()) << c.what;
        EXPECT_EQ(title, "Warnung") << c.what;
        EXPECT_EQ(text, QString::fromUtf8("Sollen alle \xC3\x84nderungen verworfen werden?")) << c.what;
        EXPECT_EQ(icon, QMessageBox::Warning) << c.what;
        EXPECT_EQ(buttons, QStringList({"&Ja", "&Nein", "Abbrechen"})) << c.what;
        EXPECT_EQ(defaultButton, "&Nein") << c.what;
        EXPECT_EQ(list_->model()->rowCount(), c.goesOn ? 0 : 3) << c.what;
        EXPECT_EQ(Doc().Modified, !c.goesOn) << c.what;
        EXPECT_EQ(Doc().FileName.empty(), c.goesOn || !c.named) << c.what;
        EXPECT_EQ(ReadBytes(saved).size() < kFile.size(), c.fileWritten) << c.what;
    }
}

TEST_F(MainWindowTest, OpenDialogCancelledAfterJaStillClearsModifiedAndTheSortState) {
    OpenSample();
    ClickHeader(1);
    ClickRow(0);
    Run("EditDeleteCmd");
    // The rows stand by first name here. They stay that way while the state goes back to name
    // ascending, so the two differ after the cancelled dialog.
    const QStringList before = Column(0);
    script_->Then(Click("&Ja"));
    script_->Then(Press(Qt::Key_Escape));
    Run("FileOpenCmd");
    EXPECT_EQ(Column(0), before);  // not re-sorted either
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(Doc().SortColumn, 0);
    EXPECT_EQ(Doc().SortDirection, 1);
    EXPECT_EQ(Doc().FileName, Path("sample.csv").toStdString());
}

TEST_F(MainWindowTest, SavingWithoutANameAsksForOneAndAnEmptyListWritesNothing) {
    script_->Then(Type(Path("empty.csv")));
    Run("FileSaveCmd");
    EXPECT_EQ(Doc().FileName, Path("empty.csv").toStdString());
    // The file is created even though there are no rows to put into it.
    EXPECT_TRUE(QFileInfo::exists(Path("empty.csv")));
    EXPECT_EQ(ReadBytes(Path("empty.csv")), "");
}

TEST_F(MainWindowTest, AboutShowsTheBoxAndChangesNothing) {
    OpenSample();
    QString shown;
    script_->Then([&](QWidget* w) {
        shown = w->objectName();
        static_cast<QDialog*>(w)->reject();
    });
    Run("HelpAboutItem");
    EXPECT_EQ(shown, "AboutBox");
    EXPECT_EQ(list_->model()->rowCount(), 4);
    EXPECT_FALSE(Doc().Modified);
}

TEST_F(MainWindowTest, SaveAsAddsTheSuffixAndStartsAtTheLastName) {
    OpenSample();
    QDir().mkdir(Path("out"));
    script_->Then(Type(Path("out/copy")));
    Run("FileSaveAsCmd");
    EXPECT_EQ(Doc().FileName, Path("out/copy.csv").toStdString());
    EXPECT_EQ(ReadBytes(Path("out/copy.csv")), kSorted);

    // The dialog opens at the name chosen last; the existing file is
    // replaced once the user has said yes.
    ClickRow(0);
    Run("EditDeleteCmd");
    QString offered;
    script_->Then([&](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        offered = edit->text();
        QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    });
    script_->Then(Answered(QMessageBox::Yes));
    Run("FileSaveAsCmd");
    EXPECT_EQ(offered, "copy.csv");
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(ReadBytes(Path("out/copy.csv")), kSorted.substr(kSorted.find('\n') + 1));
}

TEST_F(MainWindowTest, EntryKeysAndShortcuts) {
    OpenSample();
    const int rows = 4;
    EXPECT_EQ(SelectedRow(), 0) << "Open selects the first row";

    // Without a selection, Edit and Delete do nothing, from keys or shortcuts.
    list_->selectionModel()->clearSelection();
    Key(list_, Qt::Key_Delete);
    Key(list_, Qt::Key_Return);
    Key(form_.get(), Qt::Key_D, Qt::ControlModifier);
    Key(form_.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(list_->model()->rowCount(), rows);
    EXPECT_FALSE(Doc().Modified);

    // Insert (modifiers ignored) and Ctrl+A start Add; cancelling removes the row.
    for (auto mod : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier}) {
        script_->Then(Close());
        Key(list_, Qt::Key_Insert, mod);
    }
    script_->Then([&](QWidget* w) {
        EXPECT_EQ(list_->model()->rowCount(), rows + 1);  // the new row waits at the end
        w->close();
    });
    Key(list_, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(script_->Done());
    EXPECT_EQ(list_->model()->rowCount(), rows);
    EXPECT_FALSE(Doc().Modified);

    // A double click opens the dialog for the selected row; OK without a
    // change counts as a change but moves nothing.
    ClickRow(2);
    const QStringList order = Column(0);
    QString loaded;
    script_->Then([&](QWidget* w) {
        loaded = w->findChild<QLineEdit*>(QStringLiteral("EName"))->text();
        w->findChild<QAbstractButton*>(QStringLiteral("BOK"))->click();
    });
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, list_->visualRect(list_->model()->index(2, 1)).center());
    Settle();
    EXPECT_EQ(loaded, "Zander");
    EXPECT_EQ(Column(0), order);
    EXPECT_TRUE(Doc().Modified);

    // Enter edits too: a new name moves the row, and the selection with it.
    script_->Then([](QWidget* w) {
        w->findChild<QLineEdit*>(QStringLiteral("EName"))->setText(QStringLiteral("Aal"));
        w->findChild<QAbstractButton*>(QStringLiteral("BOK"))->click();
    });
    Key(list_, Qt::Key_Return);
    EXPECT_TRUE(script_->Done());
    EXPECT_EQ(Column(0).first(), "Aal");
    EXPECT_EQ(SelectedRow(), 0);

    // Shift+Delete deletes like Delete, without a question; nothing is
    // selected afterwards.
    Key(list_, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Column(0), QStringList({"Maier", QString::fromUtf8("M\xC3\xBCller"), "adler"}));
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_TRUE(Doc().Modified);
}

TEST_F(MainWindowTest, EditOfABirthdayThatIsNoDateEndsInTheErrorBox) {
    // Reading a file does not check birthdays, so the impossible date gets into the list as text.
    // It fails only when the data dialog is loaded with it, and neither the row nor the selection
    // changes.
    WriteBytes(Path("odd.csv"), "Maier,Bernd,,,,,31.02.80,\r\n");
    Open(Path("odd.csv"));
    ClickRow(0);
    QString title, text;
    script_->Then(Read(&title, &text));  // the error box, and no data dialog after it
    Key(form_.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(title, "Quorvel");
    EXPECT_EQ(text, QString::fromUtf8("'31.02.80' ist kein g\xC3\xBCltiges Datum."));
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_FALSE(Doc().Modified);
}

TEST_F(MainWindowTest, ExitAndEveryOtherCloseAskAboutUnsavedChangesOnce) {
    OpenSample();
    ClickRow(0);
    Run("EditDeleteCmd");
    script_->Then(Click("Abbrechen"));
    Key(form_.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(form_->isVisible());
    // One question for Exit, none again from the close that follows.
    script_->Then(Click("&Ja"));
    Run("FileExitCmd");
    EXPECT_TRUE(script_->Done());
    EXPECT_FALSE(form_->isVisible());

    // The title bar (and Alt+F4, and the desktop's log-out) ask the same.
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ASSERT_TRUE(Doc().Modified);
    for (const char* cancel : {"Abbrechen", "Esc"}) {
        script_->Then(std::string(cancel) == "Esc" ? Press(Qt::Key_Escape) : Click(QLatin1String(cancel)));
        form_->close();
        EXPECT_TRUE(script_->Done()) << cancel;
        EXPECT_TRUE(form_->isVisible()) << cancel;
    }
    EXPECT_TRUE(Doc().Modified);
    EXPECT_EQ(CloseWithAnswer(Click("Abbrechen")), false);
    EXPECT_TRUE(form_->isVisible());

    // "Nein" saves first; the window closes once the file holds the rows.
    script_->Then(Click("&Nein"));
    form_->close();
    EXPECT_TRUE(script_->Done());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(ReadBytes(Path("sample.csv")), kSorted.substr(kSorted.find('\n') + 1));

    // Without unsaved changes nothing is asked (the script would record it).
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    EXPECT_TRUE(form_->close());
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(MainWindowTest, AnOpenWhoseReadingFailsLeavesNoSaveTarget) {
    OpenSample();
    // The file opens, and its first read fails (a device error): the list is
    // emptied, and saving it under that name would have cut the file down.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Path("mem.csv")));
    QString title, text;
    script_->Then(Type(Path("mem.csv")));
    script_->Then(Read(&title, &text));
    Run("FileOpenCmd");
    EXPECT_TRUE(text.startsWith(QStringLiteral("E/A-Fehler"))) << text.toStdString();
    EXPECT_EQ(list_->model()->rowCount(), 0);
    EXPECT_EQ(Doc().FileName, "");

    // Save now asks for a name, like any unnamed document.
    script_->Then(Accept());
    Run("EditAddCmd");
    script_->Then(Type(Path("new.csv")));
    Key(form_.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Doc().FileName, Path("new.csv").toStdString());
    const std::string written = ReadBytes(Path("new.csv"));  // one empty entry with today's birthday
    EXPECT_EQ(written.rfind(std::string(quorvel::FieldGeb, ','), 0), 0u) << written;
    EXPECT_EQ(written.find("\r\n"), written.size() - 2) << written;
    EXPECT_EQ(ReadBytes(Path("sample.csv")), kFile);
}

TEST_F(MainWindowTest, ColumnsSpringBackToTheMinimumWhenTheDragEnds) {
    QHeaderView* h = list_->horizontalHeader();
    QWidget* vp = h->viewport();
    // The last pixel of column 2, where the header lets the user take hold of its border.
    const int divider = h->sectionViewportPosition(2) + h->sectionSize(2) - 1;
    const int y = h->height() / 2;
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(divider, y));
    // Moves in two steps, as a drag would. The column starts 90 wide and is 90 - 70 = 20 after the
    // second, so the minimum does not hold during the drag; only the release brings it back to 60.
    QTest::mouseMove(vp, QPoint(divider - 35, y));
    QTest::mouseMove(vp, QPoint(divider - 70, y));
    EXPECT_EQ(h->sectionSize(2), 20);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(divider - 70, y));
    EXPECT_EQ(h->sectionSize(2), 60);
}

}  // namespace

namespace {

// Save As onto a file that is there asks first (Qt's own question, in the
// user's language); "No", which Enter gives, goes back to the dialog and
// leaves the file whole.
TEST_F(MainWindowTest, SaveAsAsksBeforeItReplacesAFile) {
    OpenSample();
    const std::string other = FileOf({{"Anders", "Otto"}});
    WriteBytes(Path("other.csv"), other);
    ClickRow(0);
    Run("EditDeleteCmd");
    QMessageBox::StandardButton enter = QMessageBox::NoButton;
    QString question;
    bool backInTheDialog = false;
    script_->Then(Type(Path("other.csv")));
    script_->Then([&](QWidget* w) {
        QMessageBox* box = AsQuestion(w);
        if (!box) return;
        question = box->text();
        Answered(QMessageBox::No, &enter)(w);
    });
    // The save dialog is open again, for another name or Cancel.
    script_->Then([&](QWidget* w) {
        backInTheDialog = qobject_cast<QFileDialog*>(w) != nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    Run("FileSaveAsCmd");
    EXPECT_TRUE(backInTheDialog);
    EXPECT_EQ(enter, QMessageBox::No);
    EXPECT_TRUE(question.contains(QStringLiteral("other.csv"))) << question.toStdString();
    EXPECT_EQ(ReadBytes(Path("other.csv")), other);
    EXPECT_TRUE(Doc().Modified);
    EXPECT_EQ(Doc().FileName, Path("sample.csv").toStdString());
}

// What the in-place rename refuses: the error box says why, and the editor
// stays open with the typed text, the refused character marked and the
// keyboard in it, as in the data dialog; Esc then cancels and the name stays
// as it was. Typing over the marked character and Enter renames; a pasted
// tab is taken as a space.
TEST_F(MainWindowTest, RenameInPlaceRefusesWhatTheFileCannotKeepAndKeepsTheTyping) {
    OpenSample();  // Maier, M\xfcller, Zander, adler
    const QStringList names = {"Maier", QString::fromUtf8("M\xC3\xBCller"), "Zander", "adler"};
    const QString field = QString::fromUtf8("Das Feld \xE2\x80\x9EName\xE2\x80\x9C enth\xC3\xA4lt ");
    const struct { QString typed; const char* says; int at; } cases[] = {
        {QStringLiteral("Komma, Test"), "ein Komma,", 5},
        {QStringLiteral("\x1A" "Neu"), "das Steuerzeichen Strg+Z (U+001A),", 0},
        {QString::fromUtf8("\xC5\x9E" "erif"), "das Zeichen \xE2\x80\x9E\xC5\x9E\xE2\x80\x9C (U+015E),", 0},
    };
    // Renames the first row to `typed` (pasted) and presses Enter; returns
    // the editor and what the error box said, if one opened.
    const auto rename = [&](const QString& typed, QString* said) -> QPointer<QLineEdit> {
        ClickRow(0);
        QTest::keyClick(list_, Qt::Key_F2);
        QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) return editor;
        editor->selectAll();
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QString title;
        if (said) script_->Then(Read(&title, said));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script_->Done(); }));
        Settle();
        return editor;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString said;
        QPointer<QLineEdit> editor = rename(c.typed, &said);
        ASSERT_TRUE(editor);
        EXPECT_TRUE(said.startsWith(field + QString::fromUtf8(c.says))) << said.toStdString();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), editor.data());
        EXPECT_EQ(editor->text(), c.typed);
        EXPECT_EQ(editor->selectionStart(), c.at);
        EXPECT_EQ(editor->selectedText(), c.typed.mid(c.at, 1));
        EXPECT_EQ(list_->currentIndex().row(), 0);
        QTest::keyClick(editor, Qt::Key_Escape);
        Settle();
        EXPECT_TRUE(!editor || !editor->isVisible());
        EXPECT_EQ(Column(0), names);
        EXPECT_FALSE(Doc().Modified);
    }
    Run("FileSaveCmd");
    EXPECT_EQ(ReadBytes(Path("sample.csv")), kSorted);

    QString said;
    QPointer<QLineEdit> editor = rename(QStringLiteral("Komma, Test"), &said);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral(";"));
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(Column(0).contains(QStringLiteral("Komma; Test"))) << Column(0).join(", ").toStdString();
    rename(QStringLiteral("Tab\tNeu"), nullptr);
    EXPECT_TRUE(Column(0).contains(QStringLiteral("Tab Neu"))) << Column(0).join(", ").toStdString();
}

// Save remembers the file as it read or wrote it: one another program has
// replaced since is not overwritten without a question. "Abbrechen" leaves
// it whole and the list unsaved; "Ersetzen" saves.
TEST_F(MainWindowTest, SaveAsksBeforeItReplacesAFileChangedSinceItWasRead) {
    OpenSample();
    ClickRow(0);
    Run("EditDeleteCmd");
    const std::string theirs = FileOf({{"Anders", "Otto"}});
    WriteBytes(Path("theirs.csv"), theirs);
    ASSERT_TRUE(QFile::remove(Path("sample.csv")));
    ASSERT_TRUE(QFile::rename(Path("theirs.csv"), Path("sample.csv")));  // as most programs save

    QString title, text;
    QString buttons;
    QString enter;
    script_->Then([&](QWidget* w) {
        QMessageBox* box = AsQuestion(w);
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* b : box->buttons()) buttons += b->text() + QLatin1Char('|');
        if (box->defaultButton()) enter = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Run("FileSaveCmd");
    EXPECT_EQ(title, QStringLiteral("Warnung"));
    EXPECT_EQ(text, QString::fromUtf8("Die Datei \xE2\x80\x9E") + Path("sample.csv") +
                        QString::fromUtf8("\xE2\x80\x9C ist nicht mehr so, wie Quorvel sie zuletzt gelesen oder "
                                          "gespeichert hat: Jemand anderes oder ein anderes Programm hat sie "
                                          "inzwischen ge\xC3\xA4ndert, ersetzt oder angelegt.\n\nSoll sie trotzdem "
                                          "durch diese Liste ersetzt werden? Was jetzt in der Datei steht, geht "
                                          "dabei verloren."));
    EXPECT_EQ(buttons, QStringLiteral("&Ersetzen|Abbrechen|"));
    EXPECT_EQ(enter, QStringLiteral("Abbrechen"));
    EXPECT_EQ(ReadBytes(Path("sample.csv")), theirs);
    EXPECT_TRUE(Doc().Modified);

    // The discard prompt's "&Nein" saves: Abbrechen there ends the New too.
    script_->Then(Click(QStringLiteral("&Nein")));
    script_->Then(Click(QStringLiteral("Abbrechen")));
    Run("FileNewCmd");
    EXPECT_EQ(list_->model()->rowCount(), 3);
    EXPECT_EQ(ReadBytes(Path("sample.csv")), theirs);

    script_->Then(Click(QStringLiteral("&Ersetzen")));
    Run("FileSaveCmd");
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(ReadBytes(Path("sample.csv")), kSorted.substr(kSorted.find('\n') + 1));
    // Its own save is no change: the next Save asks nothing.
    ClickRow(0);
    Run("EditDeleteCmd");
    Run("FileSaveCmd");
    EXPECT_FALSE(Doc().Modified);
}

// Two copies of the program open one shared list; each adds an entry and
// saves. The second save asks, and Abbrechen keeps the first one's entry.
TEST_F(MainWindowTest, TwoCopiesSavingOneListDoNotOverwriteEachOther) {
    const QString shared = qEnvironmentVariable("QUORVEL_SHARED_LIST");
    const auto add = [this](const char* name) {
        script_->Then([name](QWidget* dialog) {
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
            windowtest::TypeInto(dialog->windowHandle(), QLatin1String(name));
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        });
        Run("EditAddCmd");
    };
    if (!shared.isEmpty()) {  // the other copy: open, add, save
        Open(shared);
        add("Erster");
        Run("FileSaveCmd");
        EXPECT_FALSE(Doc().Modified);
        return;
    }
    OpenSample();
    add("Zweiter");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_SHARED_LIST"), Path("sample.csv"));
    ExpectPassesInChild(QStringLiteral("MainWindowTest.TwoCopiesSavingOneListDoNotOverwriteEachOther"), env, 60000);
    const std::string first = ReadBytes(Path("sample.csv"));
    ASSERT_NE(first.find("Erster,"), std::string::npos);

    script_->Then(Click(QStringLiteral("Abbrechen")));
    Run("FileSaveCmd");
    EXPECT_EQ(ReadBytes(Path("sample.csv")), first);
    EXPECT_TRUE(Doc().Modified);
}

}  // namespace
