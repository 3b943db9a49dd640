// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The data entry dialog, driven as a user drives it: keys go to the widget
// that has the focus while the dialog runs modally.
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QMessageBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "ChildTest.h"
#include "Errors.h"
#include "FData.h"
#include "TypeKeys.h"
#include "../PrintTo.h"
#include "../data/TestEntries.h"

using quorvel::ModalResult;
using quorvel::TDataForm;

using quorvel::AddressEntry;
using quorvel::test::Entry;

namespace {

// The name of the dialog's control that holds the focus (the picker's
// inner text field counts as the picker).
QString FocusName(QWidget* dialog) {
    // Starts at the widget that really has the focus and climbs until its parent is the dialog, so
    // a picker's inner line edit yields "DTPGeb". With no focus, or with the focus outside the
    // dialog or on the dialog itself, the climb ends at null and the name is empty.
    QWidget* w = QApplication::focusWidget();
    while (w && w->parentWidget() != dialog) w = w->parentWidget();
    return w ? w->objectName() : QString();
}

struct Showing {
    ModalResult result = ModalResult::Cancel;
    bool leftOpen = false;  // the user's actions did not close it
};

// Shows the dialog modally and lets `user` act on it once it is the active
// modal window. A dialog the actions left open is closed afterwards so the
// test goes on, and the showing says so.
Showing Show(TDataForm& form, const std::function<void(QWidget* dialog)>& user) {
    Showing s;
    // Has to be queued before ShowModal, which blocks until the dialog closes; the timer then
    // fires inside the modal event loop. Capturing the locals by reference works because Show is
    // still on the stack at that time.
    QTimer::singleShot(0, &form, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        EXPECT_EQ(dialog, &form);
        // Keys sent before the window is active would not reach the dialog's controls. If it never
        // becomes active, the actions are skipped and the dialog is closed below with leftOpen
        // set.
        if (dialog && QTest::qWaitForWindowActive(dialog)) user(dialog);
        if (form.isVisible()) {
            s.leftOpen = true;
            form.done(0);
        }
    });
    s.result = form.ShowModal();
    return s;
}

// Keys arrive as the window system delivers them, so shortcuts such as
// Alt+O get their turn before the focused control.
QWindow* ActiveWindow() { return QApplication::activeWindow()->windowHandle(); }

// Usable only during a showing: ActiveWindow dereferences the active window, which has to exist
// when the key is sent.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(ActiveWindow(), key, modifiers);
}

void Type(const QString& text) { windowtest::TypeInto(ActiveWindow(), text); }

void Tabs(int n) {
    for (int i = 0; i < n; ++i) Key(Qt::Key_Tab);
}

// The index of a name is the number of Tab presses that lead to it from a fresh showing, which
// starts in EName. The picker comes last here although it stands beside EPLZ in the window.
const char* const kTabOrder[] = {"EName", "EVName", "EStr", "EPLZ", "ETel", "EHandy",
                                 "EEmail", "BOK", "BCancel", "DTPGeb"};

constexpr int kTabStops = int(std::size(kTabOrder));

int TabIndex(const QString& name) {
    for (int i = 0; i < kTabStops; ++i)
        if (name == QLatin1String(kTabOrder[i])) return i;
    return -1;
}

// The stored form of a date: two digits each for day, month and year. 5 March 2070 gives
// "05.03.70", and so does 5 March 1970.
std::string Birthday(const QDate& d) {
    return QString::asprintf("%02d.%02d.%02d", d.day(), d.month(), d.year() % 100).toStdString();
}

class DataForm : public ::testing::Test {
protected:
    // German regional settings, and a fixed today when given.
    void German(QDate today = QDate()) {
        format_ = QLocale(QLocale::German, QLocale::Germany).dateFormat(QLocale::ShortFormat);
        if (today.isValid()) today_ = today;
    }
    QDateEdit* Picker() const { return form.findChild<QDateEdit*>(QStringLiteral("DTPGeb")); }
    QDate PickerDate() const { return Picker()->date(); }
    // The picker shows no date (and holds the one that stands for none).
    bool PickerShowsNothing() const {
        return Picker()->text().trimmed().isEmpty() && PickerDate() == Picker()->minimumDate();
    }
    // The dialog reads the settings a test gives, at every use; the
    // system's where it gives none.
    quorvel::DateSettings Dates() {
        const quorvel::DateSettings system;
        quorvel::DateSettings dates;
        dates.ShortDateFormat = [this, system] { return format_.isEmpty() ? system.ShortDateFormat() : format_; };
        dates.Today = [this, system] { return today_.isValid() ? today_ : system.Today(); };
        return dates;
    }

    QString format_;
    QDate today_;
    TDataForm form{nullptr, Dates()};
};

TEST_F(DataForm, WindowAndControlsStandWhereDesigned) {
    EXPECT_EQ(form.objectName(), QStringLiteral("DataForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dateneingabe"));
    EXPECT_EQ(form.size(), QSize(264, 247));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);

    struct Control { const char* name; QRect rect; const char* caption; };
    const Control controls[] = {
        {"EName", {8, 24, 121, 21}, nullptr},    {"EVName", {136, 24, 121, 21}, nullptr},
        {"EStr", {8, 64, 249, 21}, nullptr},     {"EPLZ", {8, 104, 121, 21}, nullptr},
        {"DTPGeb", {136, 104, 121, 21}, nullptr}, {"ETel", {8, 144, 121, 21}, nullptr},
        {"EHandy", {136, 144, 121, 21}, nullptr}, {"EEmail", {8, 184, 249, 21}, nullptr},
        {"BOK", {8, 216, 75, 25}, "&OK"},        {"BCancel", {184, 216, 75, 25}, "&Abbrechen"},
        {"LName", {8, 8, 0, 0}, "Name"},         {"LVName", {136, 8, 0, 0}, "Vorname"},
        {"LStr", {8, 48, 0, 0}, "Strasse"},      {"LPLZ", {8, 88, 0, 0}, "PLZ / Ort"},
        {"LGeb", {136, 88, 0, 0}, "Geburtstag"}, {"LTel", {8, 128, 0, 0}, "Telefon"},
        {"LHandy", {136, 128, 0, 0}, "Handy"},   {"LEmail", {8, 168, 0, 0}, "E-Mail"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* w = form.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(w, nullptr);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Labels grow to their text; their corner is fixed.
            EXPECT_EQ(w->pos(), c.rect.topLeft());
            EXPECT_EQ(label->text(), QLatin1String(c.caption));
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        } else {
            EXPECT_EQ(w->geometry(), c.rect);
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), QLatin1String(c.caption));
            EXPECT_FALSE(b->isDefault());
            EXPECT_FALSE(b->autoDefault());
        }
    }
    auto* picker = form.findChild<QDateEdit*>(QStringLiteral("DTPGeb"));
    EXPECT_TRUE(picker->calendarPopup());
    // The first birthday it takes is 1.1.1601; the day before stands for none.
    EXPECT_EQ(picker->minimumDate(), QDate(1600, 12, 31));
    EXPECT_EQ(picker->maximumDate(), QDate(9999, 12, 31));
}

TEST_F(DataForm, FirstShownAtDesignedPlaceThenWhereLeftAndAlwaysInName) {
    QPoint first;
    Show(form, [&](QWidget* dialog) {
        first = dialog->pos();
        EXPECT_EQ(FocusName(dialog), QStringLiteral("EName"));
        Tabs(TabIndex(QStringLiteral("BCancel")));
        EXPECT_EQ(FocusName(dialog), QStringLiteral("BCancel"));
        dialog->move(100, 50);
        Key(Qt::Key_Space);
    });
    EXPECT_EQ(first, QPoint(726, 126));
    Show(form, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->pos(), QPoint(100, 50));
        EXPECT_EQ(FocusName(dialog), QStringLiteral("EName"));
    });
}

TEST_F(DataForm, TabAndShiftTabFollowTheOrderAndWrap) {
    Show(form, [&](QWidget* dialog) {
        for (int i = 1; i <= kTabStops; ++i) {
            Key(Qt::Key_Tab);
            EXPECT_EQ(FocusName(dialog), QLatin1String(kTabOrder[i % kTabStops])) << "Tab " << i;
        }
        for (int i = kTabStops - 1; i >= 0; --i) {
            Key(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(FocusName(dialog), QLatin1String(kTabOrder[i])) << "Shift+Tab to " << i;
        }
    });
}

TEST_F(DataForm, WhatEachKeyDoes) {
    struct Case {
        const char* control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<ModalResult> result;  // none: the dialog stays open
    };
    const Case cases[] = {
        {"EName", Qt::Key_Return, Qt::NoModifier, ModalResult::OK},
        {"EVName", Qt::Key_Return, Qt::NoModifier, ModalResult::OK},
        {"EStr", Qt::Key_Return, Qt::NoModifier, ModalResult::OK},
        {"EPLZ", Qt::Key_Return, Qt::NoModifier, ModalResult::OK},
        {"ETel", Qt::Key_Return, Qt::NoModifier, ModalResult::OK},
        {"EHandy", Qt::Key_Return, Qt::NoModifier, ModalResult::OK},
        {"EEmail", Qt::Key_Return, Qt::NoModifier, ModalResult::OK},
        {"EPLZ", Qt::Key_Enter, Qt::KeypadModifier, ModalResult::OK},
        {"EName", Qt::Key_Return, Qt::ShiftModifier, ModalResult::OK},
        {"EStr", Qt::Key_Return, Qt::ControlModifier, ModalResult::OK},
        {"EEmail", Qt::Key_Return, Qt::AltModifier, ModalResult::OK},
        {"BOK", Qt::Key_Return, Qt::NoModifier, ModalResult::OK},
        {"BOK", Qt::Key_Space, Qt::NoModifier, ModalResult::OK},
        {"BCancel", Qt::Key_Return, Qt::NoModifier, ModalResult::Cancel},
        {"BCancel", Qt::Key_Enter, Qt::KeypadModifier, ModalResult::Cancel},
        {"BCancel", Qt::Key_Space, Qt::NoModifier, ModalResult::Cancel},
        {"ETel", Qt::Key_O, Qt::AltModifier, ModalResult::OK},
        {"ETel", Qt::Key_A, Qt::AltModifier, ModalResult::Cancel},
        {"DTPGeb", Qt::Key_Return, Qt::NoModifier, std::nullopt},
        {"DTPGeb", Qt::Key_Enter, Qt::KeypadModifier, std::nullopt},
        {"EName", Qt::Key_Escape, Qt::NoModifier, std::nullopt},
        {"DTPGeb", Qt::Key_Escape, Qt::NoModifier, std::nullopt},
        {"BCancel", Qt::Key_Escape, Qt::NoModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " key " + std::to_string(c.key));
        form.ClearEntry();
        QString focus;
        const Showing s = Show(form, [&](QWidget* dialog) {
            Tabs(TabIndex(QLatin1String(c.control)));
            focus = FocusName(dialog);
            Key(c.key, c.modifiers);
        });
        EXPECT_EQ(focus, QLatin1String(c.control));
        EXPECT_EQ(s.leftOpen, !c.result);
        if (c.result) EXPECT_EQ(s.result, *c.result);
    }
}

TEST_F(DataForm, ClosingTheWindowCancels) {
    form.ClearEntry();
    const Showing s = Show(form, [](QWidget* dialog) {
        Type(QStringLiteral("Meier"));
        dialog->close();
    });
    EXPECT_FALSE(s.leftOpen);
    EXPECT_EQ(s.result, ModalResult::Cancel);
}

TEST_F(DataForm, TypedTextIsStoredAsWindows1252) {
    form.ClearEntry();
    const Showing s = Show(form, [](QWidget*) {
        Type(QString::fromUtf8("M\xC3\xBCller"));
        Key(Qt::Key_Tab);
        Type(QStringLiteral("Hans"));
        Key(Qt::Key_Tab);
        Type(QString::fromUtf8("Stra\xC3\x9F" "e 1 \xC2\xB7 Hinterhaus"));
        Tabs(4);
        Type(QStringLiteral("h@example.org"));
        Key(Qt::Key_Return);
    });
    ASSERT_EQ(s.result, ModalResult::OK);
    const AddressEntry e = form.StoreEntry();
    EXPECT_EQ(e.Name, "M\xFCller");
    EXPECT_EQ(e.VName, "Hans");
    EXPECT_EQ(e.Str, "Stra\xDF" "e 1 \xB7 Hinterhaus");
    EXPECT_EQ(e.PLZ, "");
    EXPECT_EQ(e.Email, "h@example.org");
}

TEST_F(DataForm, ClearedDialogStoresEmptyFieldsAndNoBirthday) {
    form.LoadEntry(Entry({"A", "B", "C", "D", "E", "F", "", "G"}));
    form.ClearEntry();
    EXPECT_TRUE(PickerShowsNothing());
    const AddressEntry expected = Entry({});
    EXPECT_EQ(form.StoreEntry(), expected);
    EXPECT_EQ(Show(form, [](QWidget*) { Key(Qt::Key_Return); }).result, ModalResult::OK);
    EXPECT_EQ(form.StoreEntry(), expected);
}

TEST_F(DataForm, TabbingIntoABoxSelectsItsText) {
    German();
    form.LoadEntry(Entry({"Meier", "Hans", "Weg 1", "1 Ort", "", "", "24.12.80", ""}));
    Show(form, [](QWidget*) {
        Type(QStringLiteral("Schulz"));  // the name is selected at the showing
        Key(Qt::Key_Tab);
        Type(QStringLiteral("Eva"));
        Tabs(2);
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        Type(QStringLiteral("Gasse 2"));
        Key(Qt::Key_Return);
    });
    const AddressEntry e = form.StoreEntry();
    EXPECT_EQ(e.Name, "Schulz");
    EXPECT_EQ(e.VName, "Eva");
    EXPECT_EQ(e.Str, "Gasse 2");
    EXPECT_EQ(e.PLZ, "1 Ort");
}

TEST_F(DataForm, LoadedEntryComesBackByteForByte) {
    German();
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
    const AddressEntry entry = Entry({"M\xFCller", high, "Stra\xDF" "e, 1", "\x80 5", std::string(40000, 'x'),
                                      " ", "05.03.70", "\xE4@\xF6.de"});
    form.LoadEntry(entry);
    EXPECT_EQ(form.StoreEntry(), entry);
    EXPECT_EQ(Show(form, [](QWidget*) { Tabs(5); Key(Qt::Key_Return); }).result, ModalResult::OK);
    EXPECT_EQ(form.StoreEntry(), entry);
}

// Birthday texts under German settings in 2024: the 100-year window runs
// from 1925 to 2024.
TEST_F(DataForm, BirthdaysUnderGermanSettings) {
    German(QDate(2024, 6, 15));
    struct Case { std::string text; QDate shown; std::string stored; };
    const Case cases[] = {
        {"24.12.80", {1980, 12, 24}, "24.12.80"},
        {"24.12.70", {1970, 12, 24}, "24.12.70"},
        {"24.12.1970", {1970, 12, 24}, "24.12.70"},
        {"24.12", {2024, 12, 24}, "24.12.24"},
        {" 1 . 2 . 85 ", {1985, 2, 1}, "01.02.85"},
        {"24.12.80.", {1980, 12, 24}, "24.12.80"},
        {"5.3.25", {1925, 3, 5}, "05.03.25"},
        {"5.3.24", {2024, 3, 5}, "05.03.24"},
        {"29.2.2000", {2000, 2, 29}, "29.02.00"},
        {"1.1.1601", {1601, 1, 1}, "01.01.01"},
        {"", QDate(), ""},  // none shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        form.LoadEntry(Entry({"N", "", "", "", "", "", c.text}));
        if (c.shown.isValid()) EXPECT_EQ(PickerDate(), c.shown);
        else EXPECT_TRUE(PickerShowsNothing());
        EXPECT_EQ(form.StoreEntry().Geb, c.stored);
    }
}

TEST_F(DataForm, BirthdayWithoutYearTakesThisYearAndEmptyShowsNothing) {
    German();
    const QDate today = QDate::currentDate();
    form.LoadEntry(Entry({"N", "", "", "", "", "", "24.12", ""}));
    EXPECT_EQ(PickerDate(), QDate(today.year(), 12, 24));
    EXPECT_EQ(form.StoreEntry().Geb, Birthday(QDate(today.year(), 12, 24)));
    form.LoadEntry(Entry({"N"}));
    EXPECT_TRUE(PickerShowsNothing());
    EXPECT_EQ(form.StoreEntry().Geb, "");
}

TEST_F(DataForm, BadBirthdayFailsAndKeepsThePickerDate) {
    German(QDate(2024, 6, 15));
    struct Case { std::string text; std::string message; };
    const std::string calendar = "Kalenderzeit oder -datum konnte nicht gesetzt werden";
    const Case cases[] = {
        {"31.02.80", "'31.02.80' ist kein g\xFCltiges Datum"},
        {"24-12-80", "'24-12-80' ist kein g\xFCltiges Datum"},
        {"24.12.80 10:00", "'24.12.80 10:00' ist kein g\xFCltiges Datum"},
        {"0.1.80", "'0.1.80' ist kein g\xFCltiges Datum"},
        {"   ", "'   ' ist kein g\xFCltiges Datum"},
        {"M\xE4rz", "'M\xE4rz' ist kein g\xFCltiges Datum"},
        {"31.12.1600", calendar},
        {"1.1.999", calendar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        form.LoadEntry(Entry({"Alt", "", "", "", "", "", "07.08.99", "alt@example.org"}));
        try {
            form.LoadEntry(Entry({"Neu", "", "", "", "", "", c.text, "neu@example.org"}));
            ADD_FAILURE() << "no error";
        } catch (const quorvel::EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(PickerDate(), QDate(1999, 8, 7));
        EXPECT_EQ(form.StoreEntry().Email, "alt@example.org");  // the e-mail comes after the birthday
    }
}

// The order and separator come from the short date format as it is at each
// call; the text written is always "dd.mm.yy".
TEST_F(DataForm, OtherShortDateSettingsReadTheirOwnWay) {
    today_ = QDate(2024, 6, 15);
    struct Case { QString format; std::string text; QDate shown; };
    const Case cases[] = {
        {QStringLiteral("M/d/yy"), "3/5/70", {1970, 3, 5}},
        {QStringLiteral("M/d/yy"), "12/24", {2024, 12, 24}},
        {QStringLiteral("yyyy-MM-dd"), "1985-02-01", {1985, 2, 1}},
        {QStringLiteral("dd.MM.yyyy"), "05.03.70", {1970, 3, 5}},
        {QStringLiteral("MM.dd.yy"), "05.03.80", {1980, 5, 3}},
        {QStringLiteral("d MMM yyyy"), "24.12.80", {1980, 12, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString() + " '" + c.text + "'");
        format_ = c.format;
        form.LoadEntry(Entry({"N", "", "", "", "", "", c.text}));
        EXPECT_EQ(PickerDate(), c.shown);
        EXPECT_EQ(form.StoreEntry().Geb, Birthday(c.shown));
    }
    format_ = QStringLiteral("M/d/yy");
    EXPECT_THROW(form.LoadEntry(Entry({"N", "", "", "", "", "", "24.12.80"})), quorvel::EConvertError);
    Show(form, [](QWidget* dialog) {
        // with the year in four digits, so the century shows
        EXPECT_EQ(dialog->findChild<QDateEdit*>(QStringLiteral("DTPGeb"))->displayFormat(),
                  QStringLiteral("M/d/yyyy"));
    });
}

// Without replaced settings the dialog reads the system's own: under German
// regional settings (run in a child process started with them) birthdays
// read as day, month, year with the full stop.
TEST(DataFormSystemSettings, GermanRegionalSettingsReadGermanBirthdays) {
    if (qEnvironmentVariableIsEmpty("QUORVEL_GERMAN_CHILD")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("QUORVEL_GERMAN_CHILD"), QStringLiteral("1"));
        ExpectPassesInChild(QStringLiteral("DataFormSystemSettings.GermanRegionalSettingsReadGermanBirthdays"), env,
                            60000);
        return;
    }
    ASSERT_EQ(QLocale::system().name(), QStringLiteral("de_DE"));
    TDataForm form;
    form.LoadEntry(Entry({"N", "", "", "", "", "", "24.12.1970", ""}));
    EXPECT_EQ(form.findChild<QDateEdit*>(QStringLiteral("DTPGeb"))->date(), QDate(1970, 12, 24));
    EXPECT_EQ(form.StoreEntry().Geb, "24.12.70");
    EXPECT_THROW(form.LoadEntry(Entry({"N", "", "", "", "", "", "12/24/70", ""})), quorvel::EConvertError);
}

}  // namespace

namespace {

// What the file cannot keep, pasted into each box: the dialog stays open,
// says which field and which character (shown as it is where it can be
// seen, named in words where it cannot) and what to do, and marks it in its
// box.
TEST_F(DataForm, RefusesWhatTheFileCannotKeepAndSaysWhichAndWhatToDo) {
    const QString cannot = QString::fromUtf8(", das die Adressdatei nicht speichern kann. ");
    const struct {
        QString pasted;
        QString says;  // after the field's name
        qsizetype at;  // the marked character
        int length;
    } kinds[] = {
        {QStringLiteral("Komma, Test"),
         QString::fromUtf8(" enth\xC3\xA4lt ein Komma, das die Adressdatei nicht speichern kann: Dort trennen Kommas "
                           "die Felder. Bitte ersetzen Sie es, etwa durch \xE2\x80\x9E;\xE2\x80\x9C, oder entfernen Sie es."),
         5, 1},
        {QStringLiteral("\x1A" "Ctrl-Z"),
         QString::fromUtf8(" enth\xC3\xA4lt das Steuerzeichen Strg+Z (U+001A)") + cannot + QStringLiteral("Bitte entfernen Sie es."),
         0, 1},
        {QString::fromUtf8("Y\xC4\xB1lmaz"),
         QString::fromUtf8(" enth\xC3\xA4lt das Zeichen \xE2\x80\x9E\xC4\xB1\xE2\x80\x9C (U+0131)") + cannot +
             QString::fromUtf8("Bitte ersetzen Sie es, etwa durch \xE2\x80\x9Ei\xE2\x80\x9C."),
         1, 1},
        {QString::fromUtf8("\xC5\x9E" "erif"),
         QString::fromUtf8(" enth\xC3\xA4lt das Zeichen \xE2\x80\x9E\xC5\x9E\xE2\x80\x9C (U+015E)") + cannot +
             QString::fromUtf8("Bitte ersetzen Sie es, etwa durch \xE2\x80\x9ES\xE2\x80\x9C."),
         0, 1},
        {QString::fromUtf8("A\xF0\x9F\x98\x80"),
         QString::fromUtf8(" enth\xC3\xA4lt das Zeichen \xE2\x80\x9E\xF0\x9F\x98\x80\xE2\x80\x9C (U+1F600)") + cannot +
             QStringLiteral("Bitte ersetzen oder entfernen Sie es."),
         1, 2},
        {QStringLiteral("x\u0081"),
         QString::fromUtf8(" enth\xC3\xA4lt ein unsichtbares Steuerzeichen (U+0081)") + cannot + QStringLiteral("Bitte entfernen Sie es."),
         1, 1},
        {QStringLiteral("a\u200Bb"),
         QString::fromUtf8(" enth\xC3\xA4lt ein unsichtbares Zeichen (U+200B)") + cannot + QStringLiteral("Bitte entfernen Sie es."),
         1, 1},
        {QStringLiteral("1\u2009000"),
         QString::fromUtf8(" enth\xC3\xA4lt ein besonderes Leerzeichen (U+2009)") + cannot +
             QString::fromUtf8("Bitte ersetzen Sie es durch ein gew\xC3\xB6hnliches Leerzeichen."),
         1, 1},
    };
    const struct { const char* box; const char* caption; } fields[] = {
        {"EName", "Name"},       {"EVName", "Vorname"}, {"EStr", "Strasse"}, {"EPLZ", "PLZ / Ort"},
        {"ETel", "Telefon"},     {"EHandy", "Handy"},   {"EEmail", "E-Mail"},
    };
    for (const auto& f : fields) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(f.box) + " '" + k.pasted.toStdString() + "'");
            form.LoadEntry(Entry({"Alt", "", "", "", "", "", "", ""}));
            QString said, focus, marked;
            const Showing s = Show(form, [&](QWidget* dialog) {
                Tabs(TabIndex(QLatin1String(f.box)));
                QApplication::clipboard()->setText(k.pasted);
                Key(Qt::Key_V, Qt::ControlModifier);
                QTimer::singleShot(0, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box) return ADD_FAILURE() << "no error box";
                    said = box->text();
                    box->button(QMessageBox::Ok)->click();
                });
                Key(Qt::Key_Return);
                // The window manager's part: the dialog active again.
                dialog->activateWindow();
                EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
                focus = FocusName(dialog);
                auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(f.box));
                marked = edit->selectedText();
                EXPECT_EQ(edit->selectionStart(), k.at);
            });
            EXPECT_TRUE(s.leftOpen);
            EXPECT_EQ(said.toStdString(), (QString::fromUtf8("Das Feld \xE2\x80\x9E") + QLatin1String(f.caption) +
                                           QString::fromUtf8("\xE2\x80\x9C") + k.says).toStdString());
            EXPECT_EQ(focus, QLatin1String(f.box));
            EXPECT_EQ(marked, k.pasted.mid(k.at, k.length));
        }
    }
}

// Tabs and line breaks pasted into a box become one space for each run of
// them, so the box shows what the file keeps, and OK stores it; what else
// the paste holds is still refused.
TEST_F(DataForm, PastedTabsAndLineBreaksBecomeSpaces) {
    const struct {
        QString pasted;
        QString shown;
        bool refused;
    } cases[] = {
        {QStringLiteral("Tab\tTab"), QStringLiteral("Tab Tab"), false},
        {QStringLiteral("Zeile\r\n\r\nZwei\n"), QStringLiteral("Zeile Zwei "), false},
        {QStringLiteral("\t\v\f a\u2028b"), QStringLiteral("  a b"), false},
        {QStringLiteral("Komma,\tTab"), QStringLiteral("Komma, Tab"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        form.LoadEntry(Entry({"Alt", "", "Weg 1"}));
        QString shown;
        bool refused = false;
        const Showing s = Show(form, [&](QWidget* dialog) {
            Tabs(2);  // to the street, after "Weg 1" (selected) is replaced
            QApplication::clipboard()->setText(c.pasted);
            Key(Qt::Key_V, Qt::ControlModifier);
            auto* street = dialog->findChild<QLineEdit*>(QStringLiteral("EStr"));
            shown = street->text();
            EXPECT_EQ(street->cursorPosition(), shown.size());
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                refused = true;
                box->button(QMessageBox::Ok)->click();
            });
            Key(Qt::Key_Return);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(s.leftOpen, c.refused);
        if (!c.refused) EXPECT_EQ(form.StoreEntry().Str, c.shown.toStdString());
    }
}

}  // namespace

namespace {

// What came from the file and was left alone is stored as it came, even what
// the dialog would refuse if typed.
TEST_F(DataForm, UnchangedFieldsFromTheFileAreNotChecked) {
    const AddressEntry entry = Entry({"Tab\tName", "\x1A" "x", "x\x81y"});
    form.LoadEntry(entry);
    EXPECT_EQ(Show(form, [](QWidget*) { Key(Qt::Key_Return); }).result, ModalResult::OK);
    EXPECT_EQ(form.StoreEntry(), entry);
}

// An empty birthday stays empty unless the user changes the picker, by keys
// or by the calendar; a changed date is stored, even when changed back.
TEST_F(DataForm, AnUntouchedPickerKeepsAnEmptyBirthday) {
    German(QDate(2024, 6, 15));
    QDateEdit* picker = form.findChild<QDateEdit*>(QStringLiteral("DTPGeb"));
    // Opens the calendar with the mouse and presses `keys` in it.
    auto inCalendar = [picker](std::initializer_list<Qt::Key> keys) {
        Tabs(TabIndex(QStringLiteral("DTPGeb")));
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return (void)(ADD_FAILURE() << "no calendar");
        QWidget* days = popup->focusWidget();
        for (const Qt::Key key : keys) QTest::keyClick(days ? days : popup, key);
        // The window manager's part: the dialog active again, the focus back
        // in the picker.
        QWidget* dialog = picker->window();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        picker->setFocus(Qt::PopupFocusReason);
    };
    const struct {
        const char* what;
        bool add;
        std::function<void()> user;
        std::string stored;
    } cases[] = {
        {"Add, OK", true, [] {}, ""},
        {"Edit, a new phone number, OK", false, [] { Tabs(4); Type(QStringLiteral("0123")); }, ""},
        {"the day one up", true, [] { Tabs(TabIndex(QStringLiteral("DTPGeb"))); Key(Qt::Key_Up); }, "16.06.24"},
        {"up and down again", false, [] { Tabs(TabIndex(QStringLiteral("DTPGeb"))); Key(Qt::Key_Up); Key(Qt::Key_Down); }, "15.06.24"},
        {"a day picked in the calendar", true, [&] { inCalendar({Qt::Key_Right, Qt::Key_Return}); }, "16.06.24"},
        {"the day shown picked in the calendar", true, [&] { inCalendar({Qt::Key_Return}); }, "15.06.24"},
        {"a day gone to in the calendar, then Esc", true, [&] { inCalendar({Qt::Key_Right, Qt::Key_Escape}); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.add) form.ClearEntry();
        else form.LoadEntry(Entry({"N"}));
        EXPECT_TRUE(PickerShowsNothing());  // where the picker starts
        EXPECT_EQ(Show(form, [&](QWidget*) {
                      c.user();
                      Key(Qt::Key_Tab);  // to the name box, where Enter is OK
                      Key(Qt::Key_Return);
                  }).result,
                  ModalResult::OK);
        EXPECT_EQ(form.StoreEntry().Geb, c.stored);
    }
}

// Two-digit years lie in the 100 years that end with the current year; the
// picker shows and takes the year in four digits; the text stored stays
// "dd.mm.yy".
TEST_F(DataForm, BirthdaysLieInThePastAndThePickerShowsTheirCentury) {
    for (const auto& [today, shown] : {std::pair{QDate(2024, 6, 15), QDate(1970, 12, 24)},
                                       std::pair{QDate(2071, 1, 1), QDate(2070, 12, 24)}}) {
        SCOPED_TRACE(today.toString().toStdString());
        German(today);
        form.LoadEntry(Entry({"N", "", "", "", "", "", "24.12.70", ""}));
        EXPECT_EQ(PickerDate(), shown);
        EXPECT_EQ(form.StoreEntry().Geb, "24.12.70");
    }
    German(QDate(2024, 6, 15));
    form.LoadEntry(Entry({"N"}));
    QString text;
    Show(form, [&](QWidget* dialog) {
        Tabs(TabIndex(QStringLiteral("DTPGeb")));
        Type(QStringLiteral("24121960"));
        text = dialog->findChild<QDateEdit*>(QStringLiteral("DTPGeb"))->text();
        Key(Qt::Key_Tab);
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(text, QStringLiteral("24.12.1960"));
    EXPECT_EQ(PickerDate(), QDate(1960, 12, 24));
    EXPECT_EQ(form.StoreEntry().Geb, "24.12.60");
    form.LoadEntry(form.StoreEntry());
    EXPECT_EQ(PickerDate(), QDate(1960, 12, 24));
}

}  // namespace

namespace {

// Dates typed into the picker as Germans type them, with or without full
// stops, two- or four-digit years, after Tab or after a click that leaves
// the caret before the day: each gives the date a German reader means.
TEST_F(DataForm, TypedDatesAreTheDatesMeant) {
    German(QDate(2027, 1, 3));
    const struct { const char* typed; QDate meant; } dates[] = {
        {"24.12.1960", {1960, 12, 24}}, {"24.12.60", {1960, 12, 24}}, {"1.2.60", {1960, 2, 1}},
        {"01.02.1960", {1960, 2, 1}},   {"24121960", {1960, 12, 24}}, {"241260", {1960, 12, 24}},
        {"31.12.1960", {1960, 12, 31}}, {"5.3.27", {2027, 3, 5}},     {"29.2.2000", {2000, 2, 29}},
        {"7.11.1601", {1601, 11, 7}},
    };
    const struct {
        const char* how;
        std::function<void(QDateEdit*)> enter;
    } entries[] = {
        {"by Tab", [](QDateEdit*) { Tabs(9); }},
        {"by a click before the day",
         [](QDateEdit* picker) {
             auto* text = picker->findChild<QLineEdit*>();
             QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(2, text->height() / 2));
         }},
    };
    // An entry without a birthday, and one with a birthday in a short month.
    for (const std::string before : {"", "05.02.80"}) {
        for (const auto& e : entries) {
            for (const auto& d : dates) {
                SCOPED_TRACE(std::string(d.typed) + " " + e.how + " over '" + before + "'");
                form.LoadEntry(Entry({"N", "", "", "", "", "", before}));
                QString focus;
                const Showing s = Show(form, [&](QWidget* dialog) {
                    e.enter(Picker());
                    focus = FocusName(dialog);
                    QTest::keyClicks(QApplication::focusWidget(), QLatin1String(d.typed));
                    Key(Qt::Key_Tab);  // to the name box, where Enter is OK
                    Key(Qt::Key_Return);
                });
                EXPECT_EQ(focus, QStringLiteral("DTPGeb"));
                EXPECT_EQ(s.result, ModalResult::OK);
                EXPECT_EQ(PickerDate(), d.meant);
                EXPECT_EQ(form.StoreEntry().Geb, Birthday(d.meant));
            }
        }
    }
    // Alt+O leaves the focus in the picker: the two-digit year counts all
    // the same.
    form.ClearEntry();
    Show(form, [](QWidget*) {
        Tabs(9);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("241260"));
        Key(Qt::Key_O, Qt::AltModifier);
    });
    EXPECT_EQ(form.StoreEntry().Geb, "24.12.60");
}

// An empty birthday shows no date and stays empty; Delete, or BackSpace or
// Delete over the whole date, removes a birthday; the calendar of an empty
// one opens on today.
TEST_F(DataForm, AnEmptyBirthdayLooksEmptyAndABirthdayCanBeRemoved) {
    German(QDate(2024, 6, 15));
    const struct {
        const char* what;
        std::function<void()> keys;
        std::string stored;
    } cases[] = {
        {"Delete", [] { Key(Qt::Key_Delete); }, ""},
        {"Ctrl+A, BackSpace", [] { Key(Qt::Key_A, Qt::ControlModifier); Key(Qt::Key_Backspace); }, ""},
        {"Ctrl+A, Delete", [] { Key(Qt::Key_A, Qt::ControlModifier); Key(Qt::Key_Delete); }, ""},
        {"on to the month, Delete", [] { Key(Qt::Key_Right); Key(Qt::Key_Delete); }, ""},
        {"Delete, then a date typed", [] { Key(Qt::Key_Delete); QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1.2.80")); }, "01.02.80"},
        {"Delete, then Up", [] { Key(Qt::Key_Delete); Key(Qt::Key_Up); }, "16.06.24"},
        {"nothing", [] {}, "24.12.80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.LoadEntry(Entry({"N", "", "", "", "", "", "24.12.80"}));
        bool emptied = false;
        EXPECT_EQ(Show(form, [&](QWidget*) {
                      Tabs(9);
                      c.keys();
                      emptied = PickerShowsNothing();
                      Key(Qt::Key_Tab);
                      Key(Qt::Key_Return);
                  }).result,
                  ModalResult::OK);
        EXPECT_EQ(emptied, c.stored.empty());
        EXPECT_EQ(form.StoreEntry().Geb, c.stored);
    }
    // The calendar of an empty birthday opens on today; closed by Esc it
    // leaves the birthday empty.
    form.ClearEntry();
    QDate opensOn;
    Show(form, [&](QWidget*) {
        Tabs(9);
        Key(Qt::Key_F4);
        QCalendarWidget* calendar = Picker()->calendarWidget();
        if (!calendar || !calendar->isVisible()) return (void)(ADD_FAILURE() << "no calendar");
        opensOn = calendar->selectedDate();
        QTest::keyClick(calendar->window()->focusWidget() ? calendar->window()->focusWidget() : calendar, Qt::Key_Escape);
        Key(Qt::Key_Tab);
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(opensOn, QDate(2024, 6, 15));
    EXPECT_TRUE(PickerShowsNothing());
    EXPECT_EQ(form.StoreEntry().Geb, "");
}

}  // namespace
