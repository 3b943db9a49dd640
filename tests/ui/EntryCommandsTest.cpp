// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Add, Edit and Delete on the main window with the real data dialog, typed
// into as a user types: where rows go, what stays selected, what the
// birthday becomes, what a saved file holds afterwards, and that nothing
// changes the list while a print job reads it.
#include <QClipboard>
#include <QDateEdit>
#include <QFileInfo>
#include <QToolBar>
#include <utility>
#include <vector>

#include "MainWindowHarness.h"
#include "PdfPrinter.h"
#include "TypeKeys.h"

namespace {

using namespace windowtest;

// Keys as the window system delivers them: to the dialog's window, which
// hands them to its focused control.
void KeyIn(QWidget* dialog, Qt::Key key) { QTest::keyClick(dialog->windowHandle(), key); }

void TypeIn(QWidget* dialog, const QString& text) { TypeInto(dialog->windowHandle(), text); }

const char* const kBoxes[] = {"EName", "EVName", "EStr", "EPLZ", "ETel", "EHandy", "EEmail"};

int BoxIndex(const char* box) {
    for (int i = 0; i < int(std::size(kBoxes)); ++i)
        if (qstrcmp(kBoxes[i], box) == 0) return i;
    ADD_FAILURE() << "no box " << box;
    return 0;
}

using Typed = std::vector<std::pair<const char*, QString>>;

// The user fills the data dialog: from the name box, where every showing
// starts, Tab on to each given box in tab order and type over its text
// (Tab selects it); then Enter in the last box, or a click on `button`.
Answer Fill(Typed typed, const char* button = nullptr) {
    return [typed = std::move(typed), button](QWidget* dialog) {
        if (dialog->objectName() != QLatin1String("DataForm")) {
            ADD_FAILURE() << "the data dialog was expected, not " << dialog->objectName().toStdString();
            return static_cast<QDialog*>(dialog)->reject();
        }
        // Wait until the dialog itself is the active window. A window counts
        // as active for QTest::qWaitForWindowActive while the main window it
        // belongs to is, so that wait can end before the dialog's activation
        // has arrived; a Tab pressed then moves the focus without a focus-in,
        // and the box is entered later, without its text selected.
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        int at = 0;
        for (const auto& [box, text] : typed) {
            for (const int to = BoxIndex(box); at < to; ++at) KeyIn(dialog, Qt::Key_Tab);
            if (text.isEmpty()) KeyIn(dialog, Qt::Key_Backspace);
            TypeIn(dialog, text);
        }
        if (button)
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        else
            KeyIn(dialog, Qt::Key_Return);
    };
}

const std::string kPeople = FileOf({{"Maier", "Bernd", "", "20000 Hamburg"},
                                    {"Zander", "Anna", "", "80000 M\xFCnchen"},
                                    {"Beck", "Carl", "", "10000 Berlin"}});

// The rows as the list shows them, in UTF-8.
using Lines = std::vector<std::string>;
const std::string B = LineOf({"Beck", "Carl", "", "10000 Berlin"});
const std::string M = LineOf({"Maier", "Bernd", "", "20000 Hamburg"});
const std::string Z = LineOf({"Zander", "Anna", "", "80000 M\xC3\xBCnchen"});

// Birthdays are read under German settings on a fixed day; the 100-year
// window then runs from 1925 to 2024.
const QDate kToday(2024, 6, 15);

class EntryCommands : public MainWindowHarness {
protected:
    void SetUp() override {
        today_ = kToday;
        MainWindowHarness::SetUp();
    }
    // A new document with the rows of `file`, read in name order.
    void Fresh(const std::string& file = kPeople) {
        DiscardIfModified();
        Run("FileNewCmd");
        WriteBytes(Path("people.csv"), file);
        Open(Path("people.csv"));
    }
    // Every row as its line in a saved file would read, without the line end.
    Lines Rows() const {
        Lines out;
        for (int r = 0; r < list_->model()->rowCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < quorvel::FieldCount; ++c) fields << list_->model()->index(r, c).data().toString();
            out.push_back(fields.join(QLatin1Char(',')).toStdString());
        }
        return out;
    }
    std::string SelectedName() const {
        return SelectedRow() < 0 ? std::string() : Column(0).at(SelectedRow()).toStdString();
    }
    void Select(const char* name) {
        ClickRow(Column(0).indexOf(QLatin1String(name)));
        ASSERT_EQ(SelectedName(), name);
    }
};

TEST_F(EntryCommands, AddPlacesTheNewRowAndLeavesTheSelectionAlone) {
    const struct {
        const char* what;
        std::vector<int> headerClicks;
        Answer answer;
        Lines rows;
        bool modified;
    } cases[] = {
        {"a name, sorted by PLZ / Ort",
         {quorvel::FieldPLZ},
         Fill({{"EName", "Neu"}, {"EPLZ", "05000 Aachen"}}),
         {LineOf({"Neu", "", "", "05000 Aachen"}), B, M, Z},
         true},
        {"a name, sorted by first name",
         {quorvel::FieldVName},
         Fill({{"EName", "Neu"}, {"EVName", "Bert"}}, "BOK"),
         {Z, M, LineOf({"Neu", "Bert"}), B},
         true},
        {"an empty name, sorted by name ascending",
         {},
         Fill({{"EVName", "Ada"}}),
         {B, M, Z, LineOf({"", "Ada"})},
         true},
        {"nothing typed", {}, Fill({}), {B, M, Z, LineOf({})}, true},
        {"Abbrechen", {}, Fill({{"EName", "Neu"}}, "BCancel"), {B, M, Z}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        for (int column : c.headerClicks) ClickHeader(column);
        Select("Maier");
        script_->Then(c.answer);
        Run("EditAddCmd");
        EXPECT_TRUE(script_->Done());
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(SelectedName(), "Maier");  // one row selected: not the new one
        EXPECT_EQ(Doc().Modified, c.modified);
    }
}

TEST_F(EntryCommands, EditKeepsTheRowInPlaceUntilANameChanges) {
    Fresh();
    ClickHeader(quorvel::FieldPLZ);
    ASSERT_EQ(Rows(), Lines({B, M, Z}));

    // Only the sort field changes: the row stays where it was, out of order.
    Select("Beck");
    script_->Then(Fill({{"EPLZ", "90000 Passau"}}));
    Key(list_, Qt::Key_Return);
    const std::string beck = LineOf({"Beck", "Carl", "", "90000 Passau"});
    EXPECT_EQ(Rows(), Lines({beck, M, Z}));
    EXPECT_EQ(SelectedName(), "Beck");
    EXPECT_TRUE(Doc().Modified);

    // Saved as shown, out of order.
    Run("FileSaveCmd");
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(ReadBytes(Path("people.csv")),
              FileOf({{"Beck", "Carl", "", "90000 Passau"},
                      {"Maier", "Bernd", "", "20000 Hamburg"},
                      {"Zander", "Anna", "", "80000 M\xFCnchen"}}));

    // OK with nothing changed is a change, yet nothing moves; the empty
    // birthday stays empty.
    Select("Zander");
    script_->Then(Fill({}));
    Key(form_.get(), Qt::Key_E, Qt::ControlModifier);
    const std::string zander = LineOf({"Zander", "Anna", "", "80000 M\xC3\xBCnchen"});
    EXPECT_EQ(Rows(), Lines({beck, M, zander}));
    EXPECT_TRUE(Doc().Modified);

    // A new name puts every row in its place by PLZ / Ort.
    Select("Maier");
    script_->Then(Fill({{"EName", "Mayer"}}, "BOK"));
    Run("EditEditCmd");
    EXPECT_EQ(Rows(), Lines({LineOf({"Mayer", "Bernd", "", "20000 Hamburg"}), zander, beck}));
    EXPECT_EQ(SelectedName(), "Mayer");
}

TEST_F(EntryCommands, EditStoresTheBirthdayAsTheDialogShowsIt) {
    const struct {
        const char* text;
        QDate shown;
        const char* button;
        const char* stored;
    } cases[] = {
        {"24.12.1970", {1970, 12, 24}, "BOK", "24.12.70"},
        {"24.12.70", {1970, 12, 24}, "BOK", "24.12.70"},
        {"24.12", {2024, 12, 24}, "BOK", "24.12.24"},
        {"", QDate(), "BOK", ""},  // the picker shows none and invents none
        {"", QDate(), "BCancel", ""},
        {"24.12.1970", {1970, 12, 24}, "BCancel", "24.12.1970"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' " + c.button);
        Fresh(FileOf({{"Maier", "Bernd", "", "", "", "", c.text}}));
        Select("Maier");
        QDate shown;
        script_->Then([&, fill = Fill({}, c.button)](QWidget* w) {
            auto* picker = w->findChild<QDateEdit*>(QStringLiteral("DTPGeb"));
            shown = picker->text().trimmed().isEmpty() ? QDate() : picker->date();
            fill(w);
        });
        Key(list_, Qt::Key_Return);
        EXPECT_TRUE(script_->Done());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Rows(), Lines({LineOf({"Maier", "Bernd", "", "", "", "", c.stored})}));
        EXPECT_EQ(Doc().Modified, qstrcmp(c.button, "BOK") == 0);
    }
}

TEST_F(EntryCommands, SavedFileHoldsWhatAddEditAndDeleteLeft) {
    script_->Then(Fill({{"EName", "Zander"}, {"EVName", "Anna"}, {"EPLZ", QString::fromUtf8("80000 M\xC3\xBCnchen")},
                        {"EEmail", "a@example.org"}}));
    Key(form_.get(), Qt::Key_A, Qt::ControlModifier);
    script_->Then(Fill({{"EName", "Beck"}, {"EVName", "Carl"}}));
    Key(list_, Qt::Key_Insert);
    script_->Then(Fill({{"EName", "Maier"}, {"EVName", "Bernd"}, {"EStr", "Hauptstr. 1"}, {"ETel", "0123"},
                        {"EHandy", "0170"}}));
    QTest::mouseClick(form_->findChild<QToolBar*>(QStringLiteral("ToolBar"))->findChild<QWidget*>(QStringLiteral("TBEditAdd")), Qt::LeftButton);
    Settle();
    script_->Then(Fill({}, "BCancel"));
    Run("EditAddCmd");

    Select("Zander");
    script_->Then(Fill({{"EVName", "Anne"}, {"EEmail", ""}}));
    Run("EditEditCmd");
    Select("Beck");
    Key(list_, Qt::Key_Delete);
    ASSERT_TRUE(script_->Done());

    script_->Then(Type(Path("saved.csv")));
    Run("FileSaveCmd");
    EXPECT_FALSE(Doc().Modified);
    EXPECT_EQ(ReadBytes(Path("saved.csv")),
              FileOf({{"Maier", "Bernd", "Hauptstr. 1", "", "0123", "0170"},
                      {"Zander", "Anne", "", "80000 M\xFCnchen"}}));
}

TEST_F(EntryCommands, NothingChangesTheListWhileAPrintJobReadsIt) {
    Fresh(ManyRows(300));
    Select("N1001");
    const Lines rows = Rows();
    form_->SetPrinter(std::make_unique<PdfPrinter>(Path("out.pdf")));

    // The job lets waiting events run; these come while it does.
    bool ran = false, closed = true;
    QString title, text;
    script_->Then(Read(&title, &text));
    QTimer::singleShot(0, form_.get(), [&] {
        ran = form_->Printing();
        Action("EditDeleteCmd")->trigger();
        Action("EditAddCmd")->trigger();  // a dialog would be recorded by the script
        Action("EditEditCmd")->trigger();
        QTest::keyClick(list_, Qt::Key_Insert);
        ClickHeader(quorvel::FieldVName);
        Action("FilePrintCmd")->trigger();
        closed = form_->close();
    });
    Run("FilePrintCmd");

    ASSERT_TRUE(ran);
    EXPECT_EQ(text.toStdString(), "Druckvorgang l\xC3\xA4uft.");
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_FALSE(form_->Printing());
    EXPECT_GT(QFileInfo(Path("out.pdf")).size(), 0);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(SelectedName(), "N1001");
    EXPECT_EQ(Doc().SortColumn, 0);
    EXPECT_FALSE(Doc().Modified);

    // Afterwards the commands work again.
    Run("EditDeleteCmd");
    EXPECT_EQ(list_->model()->rowCount(), 299);
    ClickHeader(quorvel::FieldVName);
    EXPECT_EQ(Column(0).first().toStdString(), "N1299");
    script_->Then(Fill({{"EName", "N0999"}, {"EVName", "0"}}));
    Run("EditAddCmd");
    EXPECT_EQ(Column(0).first().toStdString(), "N0999");
    EXPECT_TRUE(Doc().Modified);
}

}  // namespace

namespace {

// Refused input stores nothing: the dialog stays open until the text is one
// the file can keep, or is cancelled, and the saved file reads back with
// every entry and every field in its place.
TEST_F(EntryCommands, RefusedInputStoresNothingAndTheFileReadsBackWhole) {
    Fresh();
    QString said;
    const auto pasteInPlz = [&](const QString& text, bool thenFix) {
        return [&, text, thenFix](QWidget* dialog) {
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
            for (int i = 0; i < BoxIndex("EPLZ"); ++i) KeyIn(dialog, Qt::Key_Tab);
            QApplication::clipboard()->setText(text);
            QTest::keyClick(dialog->windowHandle(), Qt::Key_V, Qt::ControlModifier);
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return ADD_FAILURE() << "no error box";
                said = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            KeyIn(dialog, Qt::Key_Return);
            EXPECT_TRUE(dialog->isVisible());
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
            if (!thenFix) {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BCancel")), Qt::LeftButton);
                return;
            }
            // The comma is marked: typing replaces it.
            TypeIn(dialog, QStringLiteral(" -"));
            KeyIn(dialog, Qt::Key_Return);
        };
    };
    Select("Maier");
    script_->Then(pasteInPlz(QStringLiteral("Berlin, Mitte"), false));
    Run("EditEditCmd");
    EXPECT_TRUE(script_->Done());
    EXPECT_EQ(said, QString::fromUtf8("Das Feld \xE2\x80\x9EPLZ / Ort\xE2\x80\x9C enth\xC3\xA4lt ein Komma, das die "
                                      "Adressdatei nicht speichern kann: Dort trennen Kommas die Felder. Bitte "
                                      "ersetzen Sie es, etwa durch \xE2\x80\x9E;\xE2\x80\x9C, oder entfernen Sie es."));
    EXPECT_EQ(Rows(), Lines({B, M, Z}));
    EXPECT_FALSE(Doc().Modified);

    script_->Then(Fill({{"EName", "Neu"}, {"EVName", "Ida"}}));
    Run("EditAddCmd");
    Select("Neu");
    script_->Then(pasteInPlz(QStringLiteral("10115 Berlin, Mitte"), true));
    Run("EditEditCmd");
    EXPECT_TRUE(script_->Done());
    Run("FileSaveCmd");
    const std::string saved = ReadBytes(Path("people.csv"));
    EXPECT_EQ(saved,
              FileOf({{"Beck", "Carl", "", "10000 Berlin"},
                      {"Maier", "Bernd", "", "20000 Hamburg"},
                      {"Neu", "Ida", "", "10115 Berlin - Mitte"},
                      {"Zander", "Anna", "", "80000 M\xFCnchen"}}));
    Open(Path("people.csv"));
    EXPECT_EQ(Rows(), Lines({B, M, LineOf({"Neu", "Ida", "", "10115 Berlin - Mitte"}), Z}));
}

}  // namespace
