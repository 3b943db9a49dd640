// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a German system (run under LANG=de_DE.UTF-8): Qt's own
// dialogs and menus speak German through Qt's translations, loaded the way
// the program loads them at start-up; the program's own texts stay as they
// are in any language. Also the two choices of the file dialogs and what
// each of them lists.
#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QRawFont>
#include <QScreen>
#include <QScrollBar>
#include <QScopeGuard>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <clocale>

#include "MainWindowHarness.h"
#include "PdfDocument.h"
#include "QtTranslations.h"

using quorvel::TAddressForm;

namespace {

using namespace windowtest;

// Loaded once for the whole run, as the program does at start-up.
QTranslator* germanTranslations = nullptr;

class GermanDesktopTest : public MainWindowHarness {
protected:
    void SetUp() override {
        if (!germanTranslations) germanTranslations = quorvel::InstallQtTranslations();
        ASSERT_TRUE(germanTranslations) << "no Qt translations for " << QLocale::system().name().toStdString()
                                        << " (package qt6-translations-l10n)";
        MainWindowHarness::SetUp();
    }
};

QString Text(QWidget* w, const char* name) {
    if (auto* label = w->findChild<QLabel*>(QLatin1String(name))) return label->text();
    ADD_FAILURE() << "no label " << name;
    return QString();
}

// The captions of the dialog's buttons, the captions of its labels and its
// choices of file type.
struct FileDialogTexts {
    QString accept, reject, lookIn, fileName, fileType;
    QStringList types;
};

Answer ReadFileDialog(FileDialogTexts* out) {
    return [out](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            ADD_FAILURE() << "a file dialog was expected, not " << w->metaObject()->className();
            return static_cast<QDialog*>(w)->reject();
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!buttons) {
            ADD_FAILURE() << "the file dialog has no buttons";
            return dialog->reject();
        }
        const auto accept =
            dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save;
        if (buttons->button(accept)) out->accept = buttons->button(accept)->text();
        if (buttons->button(QDialogButtonBox::Cancel)) out->reject = buttons->button(QDialogButtonBox::Cancel)->text();
        out->lookIn = Text(dialog, "lookInLabel");
        out->fileName = Text(dialog, "fileNameLabel");
        out->fileType = Text(dialog, "fileTypeLabel");
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i) out->types << types->itemText(i);
        // Left as a user leaves it, by its cancel button.
        if (buttons->button(QDialogButtonBox::Cancel)) buttons->button(QDialogButtonBox::Cancel)->click();
        else dialog->reject();
    };
}

// The captions of the context menu of an edit box, without the shortcut
// texts after the tab; the menu is opened as a right click opens it.
QStringList ContextMenuOf(QLineEdit* edit) {
    const QPoint at(4, edit->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &click);
    QStringList captions;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        ADD_FAILURE() << "no context menu opened";
        return captions;
    }
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) captions << a->text().section(QLatin1Char('\t'), 0, 0);
    menu->close();
    return captions;
}

TEST_F(GermanDesktopTest, TheSystemIsGerman) {
    EXPECT_EQ(QLocale::system().name(), "de_DE");
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "de_DE.UTF-8");
}

TEST_F(GermanDesktopTest, TheFileDialogsSpeakGerman) {
    const struct {
        const char* command;
        QString accept;
    } cases[] = {
        {"FileOpenCmd", QString::fromUtf8("&\xC3\x96" "ffnen")},  // &Öffnen
        {"FileSaveAsCmd", QStringLiteral("S&peichern")},
    };
    for (const auto& c : cases) {
        FileDialogTexts d;
        script_->Then(ReadFileDialog(&d));
        Run(c.command);
        EXPECT_EQ(d.accept, c.accept) << c.command;
        EXPECT_EQ(d.reject, "Abbrechen") << c.command;
        EXPECT_EQ(d.lookIn, "Suchen in:") << c.command;
        EXPECT_EQ(d.fileName, "Datei&name:") << c.command;
        EXPECT_EQ(d.fileType, "Dateien des Typs:") << c.command;
        EXPECT_EQ(d.types, QStringList({"Addressdatei (*.csv)", "Alle Dateien"})) << c.command;
    }
    EXPECT_TRUE(Doc().FileName.empty());  // both dialogs were cancelled
}

// Save As onto a file that is there asks first, in German, "Nein" being the
// answer Enter gives; "Nein" leaves the file whole.
TEST_F(GermanDesktopTest, SaveAsAsksInGermanBeforeItReplaces) {
    WriteBytes(Path("da.csv"), "Da,,,,,,,\r\n");
    QString text, no, enter;
    script_->Then(Type(Path("da.csv")));
    script_->Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->button(QMessageBox::No)) return static_cast<QDialog*>(w)->reject();
        text = box->text();
        no = box->button(QMessageBox::No)->text();
        if (box->defaultButton()) enter = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    script_->Then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });  // the save dialog again
    Run("FileSaveAsCmd");
    EXPECT_EQ(text, QString::fromUtf8("Die Datei da.csv existiert bereits.\nSoll sie \xC3\xBC" "berschrieben werden?"));
    EXPECT_EQ(no, QStringLiteral("&Nein"));
    EXPECT_EQ(enter, no);
    EXPECT_EQ(ReadBytes(Path("da.csv")), "Da,,,,,,,\r\n");
    EXPECT_TRUE(Doc().FileName.empty());
}

TEST_F(GermanDesktopTest, EditBoxMenusAndTheCalendarSpeakGerman) {
    QStringList menu, rename;
    QString month;
    script_->Then([&](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("EName"));
        auto* picker = w->findChild<QDateEdit*>(QStringLiteral("DTPGeb"));
        if (edit) {
            QTest::keyClicks(edit, QStringLiteral("Maier"));
            menu = ContextMenuOf(edit);
        }
        if (picker && picker->calendarWidget()) {
            picker->calendarWidget()->setCurrentPage(2026, 12);
            if (auto* b = picker->calendarWidget()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
                month = b->text();
        }
        w->close();
    });
    Run("EditAddCmd");
    const QStringList german = {QString::fromUtf8("&R\xC3\xBC" "ckg\xC3\xA4ngig"),  // &Rückgängig
                                "Wieder&herstellen",
                                "&Ausschneiden",
                                "&Kopieren",
                                QString::fromUtf8("Einf&\xC3\xBCgen"),  // Einf&ügen
                                QString::fromUtf8("L\xC3\xB6schen"),    // Löschen
                                QString::fromUtf8("Alles ausw\xC3\xA4hlen")};
    EXPECT_EQ(menu, german);
    EXPECT_EQ(month, "Dezember");

    // The in-place editor of a name in the list is an edit box as well.
    WriteBytes(Path("one.csv"), "Maier,Erika,,,,,,\r\n");
    Open(Path("one.csv"));
    ClickRow(0);
    Key(list_, Qt::Key_F2);
    auto* editor = list_->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(ContextMenuOf(editor), german);
    Key(editor, Qt::Key_Escape);
}

TEST_F(GermanDesktopTest, AddressFilesOrAllFiles) {
    WriteBytes(Path("people.csv"), "");
    WriteBytes(Path("notes.txt"), "");
    WriteBytes(Path("README"), "");
    const QStringList all = {"README", "notes.txt", "people.csv"};
    QStringList first, second, back;
    QString chosen;
    script_->Then([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        auto* types = w->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* view = w->findChild<QListView*>(QStringLiteral("listView"));
        if (!dialog || !types || !view) {
            ADD_FAILURE() << "not the file dialog with its list and choices";
            return static_cast<QDialog*>(w)->reject();
        }
        dialog->setDirectory(dir_.path());
        // The files the dialog lists and lets the user pick.
        const auto shown = [view] {
            QStringList names;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r) {
                const QModelIndex i = view->model()->index(r, 0, root);
                if (i.flags() & Qt::ItemIsEnabled) names << i.data().toString();
            }
            names.sort();
            return names;
        };
        const auto settled = [&](const QStringList& want) {
            (void)QTest::qWaitFor([&] { return shown() == want; });
            return shown();
        };
        first = settled({"people.csv"});
        // The user picks the second choice from the list of choices.
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        second = settled(all);
        chosen = types->currentText();
        QTest::keyClick(types, Qt::Key_Up);
        back = settled({"people.csv"});
        dialog->reject();
    });
    Run("FileOpenCmd");
    EXPECT_EQ(first, QStringList({"people.csv"}));
    EXPECT_EQ(chosen, "Alle Dateien");
    EXPECT_EQ(second, all);
    EXPECT_EQ(back, QStringList({"people.csv"}));
}

// On a system in another language Qt's texts follow it, the program's own
// stay as they are, and so does the direction of the windows.
TEST_F(GermanDesktopTest, AnotherLanguageLeavesTheProgramsOwnTextsAlone) {
    QTranslator* arabic = quorvel::InstallQtTranslations(QLocale(QLocale::Arabic, QLocale::SaudiArabia));
    ASSERT_TRUE(arabic);
    // German again for the tests after this one, however this one ends.
    const auto german = qScopeGuard([arabic] {
        QCoreApplication::removeTranslator(arabic);
        delete arabic;
    });
    form_ = std::make_unique<TAddressForm>();  // a window made in that language
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    list_ = form_->findChild<QTableView*>(QStringLiteral("LVAddressen"));
    ASSERT_TRUE(list_);

    FileDialogTexts d;
    script_->Then(ReadFileDialog(&d));
    Run("FileSaveAsCmd");
    EXPECT_NE(d.reject, "Cancel");
    EXPECT_NE(d.reject, "Abbrechen");
    EXPECT_EQ(d.types, QStringList({"Addressdatei (*.csv)", "Alle Dateien"}));

    QString ok, text;
    script_->Then(Type(Path("missing.csv")));
    script_->Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->button(QMessageBox::Ok)) {
            ADD_FAILURE() << "the error box was expected";
            return static_cast<QDialog*>(w)->reject();
        }
        text = box->text();
        ok = box->button(QMessageBox::Ok)->text();
        box->button(QMessageBox::Ok)->click();
    });
    Run("FileOpenCmd");
    EXPECT_EQ(text, "Datei nicht gefunden.");
    EXPECT_EQ(ok, "OK");

    EXPECT_EQ(form_->menuBar()->actions().first()->text(), "&File");
    EXPECT_EQ(form_->findChild<QAction*>(QStringLiteral("FileNewCmd"))->text(), "&New\tStrg+N");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(form_->layoutDirection(), Qt::LeftToRight);
}

TEST_F(GermanDesktopTest, PrintedPagesWriteTheirNumbersWithADot) {
    // The desktop's language writes "0,24"; a PDF must say 0.24, or its
    // pages lose their size and their text.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(33);
    std::string pdf;
    const quorvel::PdfDocument::Page a4{QSizeF(595.28, 841.89), QRectF(28.35, 28.35, 538.58, 785.19), 300};
    const double black[3] = {0, 0, 0};
    quorvel::PdfDocument document([&](const char* data, size_t size) { pdf.append(data, size); }, a4,
                                  QRawFont::fromFont(font), quorvel::ByteAdvances{}, black);
    document.Begin();
    document.Text(0, 40, "Kurz");
    document.End();
    // The pages' own streams are compressed: read them unpacked beside it.
    std::string readable = pdf;
    for (size_t at = pdf.find("/FlateDecode"); at != std::string::npos; at = pdf.find("/FlateDecode", at + 1)) {
        const size_t begin = pdf.find("stream\n", at) + 7, end = pdf.find("\nendstream", begin);
        QByteArray packed = QByteArray::fromStdString(pdf.substr(begin, end - begin));
        packed.prepend(QByteArray("\0\0\x10\0", 4));  // qUncompress's size hint
        readable += qUncompress(packed).toStdString();
    }
    for (const char* expected : {"/MediaBox [0 0 595.28 841.89]", "0.24 0 0 -0.24 28.35 813.54 cm"})
        EXPECT_NE(readable.find(expected), std::string::npos) << expected;
}

// The open and save dialogs open wide enough for what they show: every
// column of the detail list (name, size, type, date) as wide as its texts
// and all four in view, the side bar's entries uncut. At the resolution of
// the run: 96 dpi here, 144 in desktop_file_dialogs_144dpi.
struct Fit {
    QStringList cut;  // what does not fit, one line each
};

Answer MeasureFileDialog(const QString& folder, Fit* fit) {
    return [folder, fit](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            ADD_FAILURE() << "a file dialog was expected";
            return static_cast<QDialog*>(w)->reject();
        }
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
        if (!tree || !sidebar) {
            ADD_FAILURE() << "the dialog has no detail list or side bar";
            return dialog->reject();
        }
        // The folder with an address file and a sub-folder, as the user
        // would go to it; the list fills in the background.
        dialog->setDirectory(folder);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) == 2; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(tree->isVisible()) << "the dialog does not open with its detail list";
        QHeaderView* header = tree->header();
        int columns = 0;
        for (int c = 0; c < 4; ++c) {
            // (the tree view hides its override; the item view's is public)
            const int needed =
                std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c), header->sectionSizeHint(c));
            if (header->sectionSize(c) < needed)
                fit->cut << QStringLiteral("column %1 (%2): %3 of %4 pixels")
                                .arg(c)
                                .arg(header->model()->headerData(c, Qt::Horizontal).toString())
                                .arg(header->sectionSize(c))
                                .arg(needed);
            columns += header->sectionSize(c);
        }
        if (columns > tree->viewport()->width())
            fit->cut << QStringLiteral("the four columns need %1 pixels, the list shows %2")
                            .arg(columns)
                            .arg(tree->viewport()->width());
        if (sidebar->viewport()->width() < sidebar->sizeHintForColumn(0) ||
            sidebar->horizontalScrollBar()->isVisible())
            fit->cut << QStringLiteral("side bar: %1 of %2 pixels")
                            .arg(sidebar->viewport()->width())
                            .arg(sidebar->sizeHintForColumn(0));
        dialog->reject();
    };
}

TEST_F(GermanDesktopTest, FileDialogsShowTheirColumnsAndSideBarUncut) {
    // 392 bytes, as "392 Bytes"; its type "CSV-Dokument".
    {
        std::ofstream file(Path("adressen.csv").toStdString(), std::ios::binary);
        for (int i = 0; i < 14; ++i) file << "Mustermann,Erika,Hauptstr. 1,12345 Ort,0123,,01.02.70,\r\n";
    }
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Ablage")));
    const qreal scale = form_->devicePixelRatioF();
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch() * scale;
    std::cout << "[ info ] the file dialogs on a screen of " << dpi << " dpi (scale " << scale << ")\n";
    for (const char* command : {"FileOpenCmd", "FileSaveAsCmd"}) {
        Fit fit;
        script_->Then(MeasureFileDialog(dir_.path(), &fit));
        Run(command);
        EXPECT_TRUE(fit.cut.isEmpty()) << command << " at " << dpi << " dpi:\n"
                                       << fit.cut.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
