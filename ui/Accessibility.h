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
// not only the list's name. Runs once the events in hand are done (Qt tells
// them about the list itself first); does nothing when there is no current
// cell or the list does not have the focus by then.
void TellCurrentItem(QAbstractItemView* view);

// A date as a German speaker says it: "11. Februar 2015".
QString SpokenDate(const QDate& date);

// The grid of days in `calendar` speaks the day that has the focus as a
// date with its month and year ("11. Februar 2015"). To Qt's own
// accessibility the grid is a table of bare day numbers, which a screen
// reader reads a whole week at a time as the focus moves from row to row.
void SpeakDaysAsDates(QCalendarWidget* calendar);

}  // namespace quorvel
