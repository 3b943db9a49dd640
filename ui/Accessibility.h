// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the windows tell assistive tools (screen readers) beyond what Qt's
// widgets tell them by themselves.
#include <QAccessible>
#include <QFrame>
#include <QString>

class QAbstractItemView;
class QCalendarWidget;
class QDate;
class QWidget;

namespace quorvel {

// A frame that tells assistive tools what it is: a line between tool
// buttons is a separator and a panel that only holds other widgets is a
// pane, where Qt would call every frame a "frame" control.
class AccessibleFrame : public QFrame {
    Q_OBJECT
public:
    AccessibleFrame(QAccessible::Role role, QWidget* parent = nullptr);
    QAccessible::Role AccessibleRole() const { return role_; }

private:
    QAccessible::Role role_;
};

// Tells assistive tools that the current cell of `view` has the focus, so
// the row the user is on is spoken when the focus comes back to the list,
// not only the list's name; where there is no current cell (the list is
// empty), the list itself. Runs once the events in hand are done (Qt tells
// them about the list itself first); does nothing when the list does not
// have the focus by then.
void TellCurrentItem(QAbstractItemView* view);

// Makes the top-level `window` the active one again after a window of the
// program closed, and tells assistive tools so (TellWindowActive). Asks the window manager as
// activateWindow() does; where the program has no active window while the
// window system gives the keyboard to `window` or to none of the program's
// windows, `window` is made active at once as well: Qt drops an activation
// that comes while a pop-up list is open (a file dialog closed by Enter
// while its name completion list was open, the key handed late through a
// screen reader), and a window manager that holds `window` active already
// sends no new one, so the screen reader would stay silent for a window it
// takes for inactive.
void ReactivateWindow(QWidget* window);

// Tells assistive tools that the top-level `window` is the active one, where
// it is. Qt tells them of an activation before it counts the window as
// active, so a screen reader may hear of a window that went inactive and
// then of none; this is said after it, once the events in hand are done
// (before the current row that TellCurrentItem tells after it).
void TellWindowActive(QWidget* window);

// A date as a German speaker says it: "11. Februar 2015".
QString SpokenDate(const QDate& date);

// The grid of days in `calendar` speaks the day that has the focus as a
// date with its month and year ("11. Februar 2015"): a list, named by the
// month, whose item is the day, one object for each day the focus reaches.
// To Qt's own accessibility the grid is a table of bare day numbers, which
// a screen reader reads a whole week at a time as the focus moves from row
// to row.
void SpeakDaysAsDates(QCalendarWidget* calendar);

// Every line edit of the run (the data dialog's boxes and the birthday
// box's text, the list's rename editor, the name box of Qt's own file
// dialogs) answers assistive tools itself where Qt 6.4 fails them: the word
// or sentence at an offset, which Qt never returns when asked at the end of
// the text (where the cursor is after typing, and where a screen reader
// asks) or at the start of a text that begins with a space or a bracket, so
// the program froze; and its text attributes, which Qt tells as an empty
// run, so a screen reader left out the last character. Everything else is
// Qt's own answer. Call once the application object is made; the boxes
// whose interface Qt had made before keep Qt's.
void MendTextBoxes();

}  // namespace quorvel
