// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What a user who works by keyboard alone, with a screen reader, meets: the
// keyboard back in the list after every dialog, however it was closed, and
// the current row told; the birthday calendar opened and read by keys; the
// About box heard whole; no unnamed control in any window.
//
// What a screen reader hears is read where it comes from: Qt's
// accessibility interface, the objects it offers and the events it sends
// (the desktop's accessibility bus carries both to the screen reader).
#include <QAccessible>
#include <QCalendarWidget>
#include <QCompleter>
#include <QDateEdit>
#include <QGuiApplication>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "MainWindowHarness.h"

namespace {

using namespace windowtest;

// An event as assistive tools get it, with what they read of its object
// at that moment.
struct Heard {
    QAccessible::Event type;
    QObject* object;
    int child;
    QString name, description;
};

std::vector<Heard>* heard = nullptr;

// How long a wait for the window system or for what the program tells may
// take on a loaded machine; every wait ends as soon as its event comes.
constexpr int kPatience = 30000;

// Whether `w` has the keyboard: the window system has given it the input
// focus. QTest::qWaitForWindowActive does not say so for a dialog, as Qt
// counts a dialog active while its parent window has the focus; keys
// pressed before the dialog has it leave the focus where it was.
bool HasTheKeyboard(QWidget* w) {
    return QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w->window()->windowHandle(); }, kPatience);
}

void Listen(QAccessibleEvent* event) {
    if (!heard) return;
    QAccessibleInterface* iface = event->accessibleInterface();
    heard->push_back({event->type(), event->object(), event->child(),
                      iface ? iface->text(QAccessible::Name) : QString(),
                      iface ? iface->text(QAccessible::Description) : QString()});
}

class KeyboardTest : public MainWindowHarness {
protected:
    void SetUp() override {
        today_ = QDate(2015, 2, 11);
        MainWindowHarness::SetUp();
        heard = &events_;
        previous_ = QAccessible::installUpdateHandler(Listen);
        WriteBytes(Path("adressen.csv"), "Alpha,A,,,,,,\r\nBeta,B,,,,,,\r\nGamma,C,,,,,,\r\n");
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(previous_);
        heard = nullptr;
        MainWindowHarness::TearDown();
    }
    // Qt tells assistive tools of changes only while one listens on the
    // desktop's accessibility bus; accessibility-bus.sh runs the tests so.
    // Elsewhere the tests that listen are skipped.
    bool Listening() {
        (void)QTest::qWaitFor([] { return QAccessible::isActive(); }, qEnvironmentVariableIsSet("QUORVEL_ACCESSIBILITY_BUS") ? kPatience : 0);
        if (QAccessible::isActive()) return true;
        EXPECT_FALSE(qEnvironmentVariableIsSet("QUORVEL_ACCESSIBILITY_BUS")) << "Qt does not talk to the accessibility bus";
        return false;
    }
    // Runs a command as a menu or shortcut does, leaving to the program
    // what becomes of the focus afterwards.
    void Trigger(const char* command) {
        QAction* action = form_->findChild<QAction*>(QLatin1String(command));
        ASSERT_TRUE(action) << command;
        action->trigger();
    }
    // The main window active again and the list with the keyboard focus.
    bool BackInTheList() {
        return QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == form_.get() && QApplication::focusWidget() == list_; },
            kPatience);
    }
    // The last object assistive tools were told has the focus.
    const Heard* LastFocus() const {
        for (auto it = events_.rbegin(); it != events_.rend(); ++it)
            if (it->type == QAccessible::Focus) return &*it;
        return nullptr;
    }
    // Keys as the window system delivers them: to the active window, which
    // hands them to whatever has its focus.
    void KeyToActiveWindow(Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QWidget* window = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                            : QApplication::activeWindow();
        ASSERT_TRUE(window);
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, key, mod);
        QCoreApplication::processEvents();
    }
    // A key, with only what it makes the program tell kept.
    void PressAndListen(Qt::Key key) {
        events_.clear();
        KeyToActiveWindow(key);
    }

    std::vector<Heard> events_;
    QAccessible::UpdateHandler previous_ = nullptr;
};

// A user answers a window once it has the keyboard, not before.
Answer WhenActive(Answer answer) {
    return [answer](QWidget* w) {
        EXPECT_TRUE(HasTheKeyboard(w)) << w->metaObject()->className();
        answer(w);
    };
}

// Types the whole name of a file key by key, waits for the dialog's name
// completion list to show it, and presses Enter while the list is open.
Answer TypeWithCompletionOpen(const QString& name, bool* completionSeen) {
    return [name, completionSeen](QWidget* w) {
        QLineEdit* edit = FileNameBox(w);
        if (!edit || !edit->completer()) {
            if (edit) ADD_FAILURE() << "no name completion in the file dialog";
            return static_cast<QDialog*>(w)->reject();
        }
        QWidget* popup = edit->completer()->popup();
        for (int attempt = 0; attempt < 20 && !popup->isVisible(); ++attempt) {
            edit->clear();
            QTest::keyClicks(edit, name);
            (void)QTest::qWaitFor([&] { return popup->isVisible(); }, 250);
        }
        *completionSeen = popup->isVisible();
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : edit;
        QTest::keyClick(target, Qt::Key_Return);
        // Where the list took the first Enter for itself, the second one
        // ends the dialog, as a user presses it again.
        if (w->isVisible()) QTest::keyClick(edit, Qt::Key_Return);
    };
}

// Each way a window of the program can close; afterwards the list has the
// keyboard, the current row is told, and the arrow keys move the selection.
TEST_F(KeyboardTest, TheListHasTheKeyboardAfterEveryDialogAndItsCurrentRowIsTold) {
    if (!Listening()) GTEST_SKIP() << "no accessibility bus: run through tests/ui/accessibility-bus.sh";
    bool completionSeen = false;
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"Open by a name typed and Enter with the completion list open",
         [&] {
             script_->Then(TypeWithCompletionOpen(QStringLiteral("adressen.csv"), &completionSeen));
             Trigger("FileOpenCmd");
         }},
        {"Open cancelled by Esc",
         [this] {
             script_->Then(WhenActive(Press(Qt::Key_Escape)));
             Trigger("FileOpenCmd");
         }},
        {"Save As to a typed name",
         [this] {
             script_->Then(Type(Path("kopie.csv")));
             Trigger("FileSaveAsCmd");
         }},
        {"the data dialog closed by Enter",
         [this] {
             script_->Then([](QWidget* w) {
                 EXPECT_TRUE(HasTheKeyboard(w));
                 QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("EName")), QStringLiteral("Delta"));
                 QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("EName")), Qt::Key_Return);
             });
             Trigger("EditAddCmd");
         }},
        {"the data dialog closed by its title bar",
         [this] {
             script_->Then(WhenActive(Close()));
             Trigger("EditEditCmd");
         }},
        {"the About box closed by Enter",
         [this] {
             script_->Then(WhenActive(Press(Qt::Key_Return)));
             Trigger("HelpAboutItem");
         }},
        {"the error box",
         [this] {
             QString title, text;
             script_->Then(Type(Path("fehlt.csv")));
             script_->Then(WhenActive(Read(&title, &text)));
             Trigger("FileOpenCmd");
         }},
        {"the discard prompt cancelled",
         [this] {
             Run("EditDeleteCmd");  // an unsaved change
             ClickRow(0);
             script_->Then(WhenActive(Click(QStringLiteral("Abbrechen"))));
             Trigger("FileNewCmd");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiscardIfModified();
        Open(Path("adressen.csv"));
        ASSERT_EQ(list_->model()->rowCount(), 3);
        ClickRow(0);
        events_.clear();

        c.act();
        const bool back = BackInTheList();
        EXPECT_TRUE(back) << "active window " << (QApplication::activeWindow() ? "elsewhere" : "none");
        if (!back) continue;
        // The current row is told once the events in hand are done.
        (void)QTest::qWaitFor([&] {
            const Heard* f = LastFocus();
            return f && f->object == list_ && f->child >= 0;
        }, kPatience);
        const Heard* focus = LastFocus();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->object, list_) << "told of " << (focus->object ? focus->object->metaObject()->className() : "none")
                                        << " " << (focus->object ? focus->object->objectName().toStdString() : "");
        const QModelIndex current = list_->currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_GE(focus->child, 0) << "the list was told, not its current row";
        EXPECT_EQ(focus->name, current.data().toString());

        const int before = current.row();
        KeyToActiveWindow(before == 0 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_NE(list_->currentIndex().row(), before);
        EXPECT_EQ(SelectedRow(), list_->currentIndex().row());
    }
    EXPECT_TRUE(completionSeen) << "the completion list never opened";
}

// What a screen reader is told after the commands that change the rows,
// and that Enter and Ctrl+E then act on what was heard where the design
// lets them: after Open the first row, current and selected; after Add the
// new entry's row, current while the selection stays where it was; after
// New the empty list itself; after a rename the renamed row.
TEST_F(KeyboardTest, TheRowToldAfterOpenAddNewAndRenameIsTheOneTheyLeaveCurrent) {
    if (!Listening()) GTEST_SKIP() << "no accessibility bus: run through tests/ui/accessibility-bus.sh";
    // The focus told last, once it is what `expected` says (the list itself
    // where `expected` is empty).
    const auto told = [&](const QString& expected) {
        (void)QTest::qWaitFor([&] {
            const Heard* f = LastFocus();
            return f && f->object == list_ && (expected.isEmpty() ? f->child < 0 : f->name == expected);
        }, 5000);
        const Heard* f = LastFocus();
        return !f ? QStringLiteral("nothing")
                  : f->object != list_ ? QStringLiteral("another object")
                  : f->child < 0       ? QStringLiteral("the list")
                                       : f->name;
    };
    Open(Path("adressen.csv"));
    EXPECT_EQ(told(QStringLiteral("Alpha")).toStdString(), "Alpha");
    EXPECT_EQ(list_->currentIndex().row(), 0);
    EXPECT_EQ(SelectedRow(), 0) << "the row told after Open is not the selected one";

    ClickRow(1);
    script_->Then([](QWidget* w) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("EName")), QStringLiteral("Delta"));
        QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("EName")), Qt::Key_Return);
    });
    events_.clear();
    Run("EditAddCmd");
    EXPECT_EQ(told(QStringLiteral("Delta")).toStdString(), "Delta");
    EXPECT_EQ(list_->currentIndex().data().toString().toStdString(), "Delta");
    EXPECT_EQ(SelectedRow(), 1) << "Add moved the selection";

    // The rename editor, named after its column, as a text box.
    events_.clear();
    QTest::keyClick(list_, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "no rename editor";
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(editor);
    EXPECT_EQ(box->text(QAccessible::Name).toStdString(), "Name");
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Zeta"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(told(QStringLiteral("Zeta")).toStdString(), "Zeta");

    events_.clear();
    DiscardIfModified();
    Run("FileNewCmd");
    EXPECT_EQ(told(QString()).toStdString(), "the list");
    EXPECT_EQ(list_->model()->rowCount(), 0);
}

// Closing the window by its title bar asks about unsaved changes; after
// "Abbrechen" the window stays, and the list has the keyboard again.
TEST_F(KeyboardTest, TheListHasTheKeyboardAfterAClosingThatWasCancelled) {
    Open(Path("adressen.csv"));
    ClickRow(1);
    Run("EditDeleteCmd");
    script_->Then(Click(QStringLiteral("Abbrechen")));
    form_->close();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(BackInTheList());
}

// --- The birthday picker ---------------------------------------------------

class BirthdayTest : public KeyboardTest {
protected:
    // Adds an entry and, in the dialog, goes to the picker (the last
    // control, one Shift+Tab from the name box) and runs `user` there.
    void InThePicker(const std::function<void(QDateEdit*)>& user) {
        script_->Then([this, user](QWidget* w) {
            EXPECT_TRUE(HasTheKeyboard(w));
            auto* picker = w->findChild<QDateEdit*>(QStringLiteral("DTPGeb"));
            QWidget* name = w->findChild<QWidget*>(QStringLiteral("EName"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }, kPatience));
            KeyToActiveWindow(Qt::Key_Backtab, Qt::ShiftModifier);
            (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == picker; }, kPatience);
            EXPECT_EQ(QApplication::focusWidget(), picker)
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");
            if (picker && QApplication::focusWidget() == picker) user(picker);
            // A step that failed may have left the calendar open; the
            // dialog closes all the same, so the test fails, not hangs.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            static_cast<QDialog*>(w)->reject();
        });
        Run("EditAddCmd");
    }
    static QWidget* Calendar(QDateEdit* picker) {
        return picker->calendarWidget() ? picker->calendarWidget()->window() : nullptr;
    }
};

TEST_F(BirthdayTest, AltDownAndF4OpenTheCalendarAndEscClosesItWithoutAChange) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mod;
    } openers[] = {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_F4, Qt::NoModifier}};
    for (const auto& o : openers) {
        SCOPED_TRACE(QKeySequence(o.key | o.mod).toString().toStdString());
        InThePicker([&](QDateEdit* picker) {
            KeyToActiveWindow(o.key, o.mod);
            QWidget* calendar = Calendar(picker);
            ASSERT_TRUE(calendar && calendar->isVisible()) << "the calendar did not open";
            EXPECT_EQ(QApplication::activePopupWidget(), calendar);
            // The new entry has no birthday: its calendar opens on today.
            EXPECT_EQ(picker->calendarWidget()->selectedDate(), QDate(2015, 2, 11));
            EXPECT_EQ(picker->date(), picker->minimumDate()) << "the key changed the date";
            // The arrows move the day in the calendar; Esc drops the move.
            KeyToActiveWindow(Qt::Key_Right);
            KeyToActiveWindow(Qt::Key_Down);
            EXPECT_EQ(picker->calendarWidget()->selectedDate(), QDate(2015, 2, 19));
            KeyToActiveWindow(Qt::Key_Escape);
            EXPECT_FALSE(calendar->isVisible());
            EXPECT_EQ(picker->date(), picker->minimumDate());
            EXPECT_EQ(QApplication::focusWidget(), picker);
            // Opened again, Enter takes the day that has the focus.
            KeyToActiveWindow(o.key, o.mod);
            ASSERT_TRUE(calendar->isVisible());
            KeyToActiveWindow(Qt::Key_Left);
            KeyToActiveWindow(Qt::Key_Return);
            EXPECT_FALSE(calendar->isVisible());
            EXPECT_EQ(picker->date(), QDate(2015, 2, 10));
            // Alt+Up and F4 close it as Enter does.
            const struct {
                Qt::Key key;
                Qt::KeyboardModifiers mod;
                QDate taken;
            } closers[] = {{Qt::Key_Up, Qt::AltModifier, QDate(2015, 2, 11)},
                           {Qt::Key_F4, Qt::NoModifier, QDate(2015, 2, 12)}};
            for (const auto& c : closers) {
                KeyToActiveWindow(o.key, o.mod);
                KeyToActiveWindow(Qt::Key_Right);
                KeyToActiveWindow(c.key, c.mod);
                EXPECT_FALSE(calendar->isVisible());
                EXPECT_EQ(picker->date(), c.taken);
            }
        });
    }
}

// A key pressed in the picker or its calendar, and what a screen reader is
// to hear then.
struct Step {
    Qt::Key key;
    const char* heard;
};

TEST_F(BirthdayTest, TheFocusedDayIsHeardWithItsMonthAndYear) {
    if (!Listening()) GTEST_SKIP() << "no accessibility bus: run through tests/ui/accessibility-bus.sh";
    InThePicker([&](QDateEdit*) {
        KeyToActiveWindow(Qt::Key_F4);
        const Step steps[] = {
            {Qt::Key_Right, "12. Februar 2015"},  {Qt::Key_Down, "19. Februar 2015"},
            {Qt::Key_Down, "26. Februar 2015"},   {Qt::Key_Down, "5. M\xC3\xA4rz 2015"},
            {Qt::Key_Left, "4. M\xC3\xA4rz 2015"}, {Qt::Key_PageUp, "4. Februar 2015"},
        };
        // What the screen reader reads of the object it was last told has the focus.
        const auto focused = [this]() -> QAccessibleInterface* {
            const Heard* focus = LastFocus();
            QAccessibleInterface* object = focus ? QAccessible::queryAccessibleInterface(focus->object) : nullptr;
            if (object && focus->child >= 0 && object->child(focus->child)) object = object->child(focus->child);
            return object;
        };
        // Each day is told as an object of its own, an item a screen reader
        // speaks when it gets the focus (one object told again it drops as
        // a duplicate, and a label's changes it does not speak).
        QAccessible::Id previous = 0;
        for (const Step& s : steps) {
            PressAndListen(s.key);
            (void)QTest::qWaitFor(
                [&] { return focused() && focused()->text(QAccessible::Name).toStdString() == s.heard; }, kPatience);
            QAccessibleInterface* day = focused();
            ASSERT_TRUE(day) << s.heard << ": no focus told";
            EXPECT_EQ(day->text(QAccessible::Name).toStdString(), s.heard);
            EXPECT_TRUE(day->state().focusable);
            EXPECT_TRUE(day->state().focused) << s.heard;
            EXPECT_EQ(day->role(), QAccessible::ListItem) << s.heard;
            EXPECT_NE(QAccessible::uniqueId(day), previous) << s.heard << ": told as the day before";
            previous = QAccessible::uniqueId(day);
        }
        KeyToActiveWindow(Qt::Key_Escape);
    });
}

// The part of the date the arrow keys change is told as the picker's
// description, with the whole date, whenever the keys go to another part;
// a change of a part is told by the part and its new value ("Monat: März");
// an empty birthday as "leer". Assistive tools hear each as the
// description changes.
TEST_F(BirthdayTest, ThePartThatChangesIsHeard) {
    const bool listening = Listening();
    InThePicker([&](QDateEdit* picker) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Description), "leer");
        const Step steps[] = {
            {Qt::Key_Up, "12. Februar 2015"},  // the empty birthday's first change: from today
            {Qt::Key_Right, "Monat: 12. Februar 2015"}, {Qt::Key_Up, "Monat: M\xC3\xA4rz"},
            {Qt::Key_Right, "Jahr: 12. M\xC3\xA4rz 2015"},  {Qt::Key_Down, "Jahr: 2014"},
            {Qt::Key_Left, "Monat: 12. M\xC3\xA4rz 2014"}, {Qt::Key_Left, "Tag: 12. M\xC3\xA4rz 2014"},
            {Qt::Key_Up, "Tag: 13"},                     {Qt::Key_Delete, "leer"},
        };
        for (const Step& s : steps) {
            PressAndListen(s.key);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Description).toStdString(),
                      s.heard);
            if (!listening) continue;
            const bool told = QTest::qWaitFor([&] {
                return std::any_of(events_.begin(), events_.end(), [&](const Heard& h) {
                    return h.type == QAccessible::DescriptionChanged && h.object == picker &&
                           h.description.toStdString() == s.heard;
                });
            }, kPatience);
            EXPECT_TRUE(told) << s.heard;
        }
        // Its name stays the caption.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Name), "Geburtstag");
    });
}

// Entering the picker of an entry with a birthday tells the part the keys
// change there with the date: the year after Shift+Tab (Qt selects the
// last part), the month after a click on it.
TEST_F(BirthdayTest, EnteringThePickerTellsItsPartWithTheDate) {
    const bool listening = Listening();
    WriteBytes(Path("geburtstage.csv"), "Alpha,A,,,,,11.02.15,\r\n");
    Open(Path("geburtstage.csv"));
    ClickRow(0);
    std::string afterShiftTab, afterClick;
    bool toldShiftTab = false, toldClick = false;
    const auto told = [&](QDateEdit* picker, const std::string& heard) {
        return !listening || QTest::qWaitFor([&] {
                   return std::any_of(events_.begin(), events_.end(), [&](const Heard& h) {
                       return h.type == QAccessible::DescriptionChanged && h.object == picker &&
                              h.description.toStdString() == heard;
                   });
               });
    };
    script_->Then([&](QWidget* w) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        auto* picker = w->findChild<QDateEdit*>(QStringLiteral("DTPGeb"));
        QWidget* name = w->findChild<QWidget*>(QStringLiteral("EName"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }, kPatience));
        events_.clear();
        KeyToActiveWindow(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == picker; }, kPatience));
        (void)QTest::qWaitFor([&] {
            return QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Description).startsWith("Jahr");
        }, kPatience);
        afterShiftTab = QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Description).toStdString();
        toldShiftTab = told(picker, "Jahr: 11. Februar 2015");
        // Back in the name box, then a click on the picker's month.
        KeyToActiveWindow(Qt::Key_Tab);
        auto* text = picker->findChild<QLineEdit*>();
        text->setCursorPosition(4);  // inside "02"
        const QPoint month = text->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        events_.clear();
        QTest::mouseClick(text, Qt::LeftButton, {}, month);
        (void)QTest::qWaitFor([&] {
            return QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Description).startsWith("Monat");
        }, kPatience);
        afterClick = QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Description).toStdString();
        toldClick = told(picker, "Monat: 11. Februar 2015");
        static_cast<QDialog*>(w)->reject();
    });
    Run("EditEditCmd");
    EXPECT_EQ(afterShiftTab, "Jahr: 11. Februar 2015");
    EXPECT_TRUE(toldShiftTab);
    EXPECT_EQ(afterClick, "Monat: 11. Februar 2015");
    EXPECT_TRUE(toldClick);
}

// --- The About box -----------------------------------------------------------

TEST_F(KeyboardTest, TheAboutBoxIsHeardWholeAndItsPictureIsNamed) {
    QString description, picture;
    script_->Then([&](QWidget* w) {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w);
        description = box->text(QAccessible::Description);
        picture = QAccessible::queryAccessibleInterface(w->findChild<QWidget*>(QStringLiteral("ProgramIcon")))
                      ->text(QAccessible::Name);
        QTest::keyClick(w, Qt::Key_Return);
    });
    Run("HelpAboutItem");
    EXPECT_EQ(description, "Quorvel, Version 1.0, Kommentare:");
    EXPECT_EQ(picture, "Fackel vor einem Kuppelbau");
}

// --- Every window's tree -----------------------------------------------------

// Roles that only hold or separate other objects, or hold data the user
// typed (a cell may be empty), and need no name of their own.
bool MayBeUnnamed(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Separator:
    case QAccessible::ToolBar:
    case QAccessible::MenuBar:
    case QAccessible::Cell:
    case QAccessible::Row:
    case QAccessible::RowHeader:
    case QAccessible::ScrollBar:
    case QAccessible::EditableText:  // named through its caption where it has one
    case QAccessible::SpinBox:
        return true;
    default: return false;
    }
}

QString Describe(QAccessibleInterface* node) {
    QObject* o = node->object();
    return (o ? o->objectName() + QLatin1Char(' ') + QLatin1String(o->metaObject()->className())
              : QStringLiteral("(no object)")) +
           QStringLiteral(" role 0x") + QString::number(node->role(), 16);
}

// Every object under `node`, hidden ones too (assistive tools list them),
// that is a control without a name, or a frame of mere decoration that
// claims to be one ("Rahmen").
void Nameless(QAccessibleInterface* node, QStringList& out, int depth = 0) {
    if (!node || depth > 12) return;
    const bool unnamed = node->text(QAccessible::Name).trimmed().isEmpty();
    if (node->role() == QAccessible::Border || (unnamed && !MayBeUnnamed(node->role()))) out << Describe(node);
    for (int i = 0; i < node->childCount(); ++i) Nameless(node->child(i), out, depth + 1);
}

TEST_F(BirthdayTest, NoWindowHasAnUnnamedControlOrAFrameThatClaimsToBeOne) {
    // The tool bar's button for buttons without room shows only in a
    // narrow window.
    form_->resize(120, form_->height());
    QCoreApplication::processEvents();
    QStringList main, data, calendar, about;
    Nameless(QAccessible::queryAccessibleInterface(form_.get()), main);
    InThePicker([&](QDateEdit* picker) {
        Nameless(QAccessible::queryAccessibleInterface(picker->window()), data);
        KeyToActiveWindow(Qt::Key_F4);
        Nameless(QAccessible::queryAccessibleInterface(Calendar(picker)), calendar);
        KeyToActiveWindow(Qt::Key_Escape);
    });
    script_->Then([&](QWidget* w) {
        Nameless(QAccessible::queryAccessibleInterface(w), about);
        QTest::keyClick(w, Qt::Key_Return);
    });
    Run("HelpAboutItem");
    EXPECT_EQ(main.join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(data.join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(calendar.join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(about.join(QStringLiteral(", ")).toStdString(), "");
    // The separators are separators.
    for (const char* name : {"ToolButton1", "ToolButton2", "ToolButton3"}) {
        QWidget* line = form_->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(line) << name;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::Separator) << name;
    }
}

}  // namespace
