// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BirthdayEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <utility>

#include "Birthday.h"

namespace quorvel {

BirthdayEdit::BirthdayEdit(std::function<QDate()> today, QWidget* parent)
    : QDateEdit(parent), today_(std::move(today)) {
    setDateRange(First().addDays(-1), Last());
    // Qt shows this text for the minimum; a blank, as a text of none turns
    // the special value off.
    setSpecialValueText(QStringLiteral(" "));
    Clear();
    // A click places the caret; the part under it is selected, so digits
    // typed there replace it, as after Tab.
    lineEdit()->installEventFilter(this);
}

bool BirthdayEdit::IsSeparator(const QString& text) const {
    if (text.size() != 1) return false;
    const QChar ch = text.front();
    if (ch == QLatin1Char('.')) return true;
    // The separators of the format shown: what stands between its parts.
    bool quoted = false;
    for (const QChar f : displayFormat()) {
        if (f == QLatin1Char('\'')) quoted = !quoted;
        else if (!quoted && !f.isLetter() && f != QLatin1Char(' ') && f == ch) return true;
    }
    return false;
}

void BirthdayEdit::SelectPart(int index) {
    setCurrentSectionIndex(index);
    setSelectedSection(currentSection());
}

void BirthdayEdit::KeepTyped(Section part, const QString& digits) {
    if (part == DaySection) typedDay_ = digits.toInt();
    else if (part == MonthSection) typedMonth_ = digits.toInt();
    else if (part == YearSection) typedYear_ = digits;
}

void BirthdayEdit::ForgetTyped() {
    typedInPart_ = false;
    part_.clear();
    typedDay_ = typedMonth_ = 0;
    typedYear_.clear();
}

void BirthdayEdit::FinishTyping() {
    if (typedInPart_) KeepTyped(currentSection(), part_);
    const int day = typedDay_, month = typedMonth_;
    const QString year = typedYear_;
    ForgetTyped();
    if (IsEmpty() || (!day && !month && year.isEmpty())) return;
    // What was typed, the rest as it shows; a year of one or two digits is
    // read as a birthday's.
    const int y = year.isEmpty() ? date().year()
                  : year.size() <= 2 ? YearOfTwoDigits(year.toInt(), today_().year())
                                     : year.toInt();
    const QDate meant(y, month ? month : date().month(), day ? day : date().day());
    if (meant.isValid() && meant >= First() && meant <= Last() && meant != date()) setDate(meant);
}

void BirthdayEdit::keyPressEvent(QKeyEvent* event) {
    const bool wholeSelected = std::exchange(allSelected_, false);
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QString text = event->text();
    const bool plainText = !text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier));
    const bool digit = plainText && text.size() == 1 && text.front().isDigit();
    const int key = event->key();

    if (event->matches(QKeySequence::SelectAll)) {
        lineEdit()->selectAll();
        allSelected_ = !IsEmpty();
        return event->accept();
    }
    // Delete, or BackSpace over the whole date, empties the birthday.
    if ((key == Qt::Key_Delete && mods == Qt::NoModifier) ||
        (key == Qt::Key_Backspace && mods == Qt::NoModifier && (wholeSelected || IsEmpty()))) {
        ForgetTyped();
        Clear();
        return event->accept();
    }
    const bool changesDate = digit || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                             key == Qt::Key_PageDown;
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        FinishTyping();
    if (IsEmpty()) {
        if (!changesDate) {
            if (plainText || key == Qt::Key_Left || key == Qt::Key_Right) return event->accept();
            return QDateEdit::keyPressEvent(event);
        }
        // A change starts from today, at the first part; the change itself
        // is what is told, from no date to the one it makes.
        {
            const QSignalBlocker quiet(this);
            setDate(today_());
        }
        SelectPart(0);
        ForgetTyped();
    }
    if (plainText && IsSeparator(text)) {
        if (typedInPart_) KeepTyped(currentSection(), part_);
        // A separator after a part that moved on by itself, or before any
        // digit, does nothing; after a part typed in part it ends the part
        // and moves on.
        if (typedInPart_) {
            typedInPart_ = false;
            // The year is the last part: typing ends with it.
            if (currentSection() == YearSection) FinishTyping();
            if (currentSectionIndex() + 1 < sectionCount()) SelectPart(currentSectionIndex() + 1);
            emit PartEntered();
        }
        return event->accept();
    }
    if (digit) {
        const int before = currentSectionIndex();
        const Section part = currentSection();
        const QString digits = (typedInPart_ ? part_ : QString()) + text;
        // A day the month shown lacks (a 3 typed while February shows may
        // become the 31st) would make Qt bend or refuse it: the typing goes
        // on in a month that has it, and the month typed next, or the one
        // shown now, is the one meant.
        if (part == DaySection && !typedInPart_ && !typedMonth_) {
            const int most = std::min(31, digits.toInt() * 10 + 9);
            if (most > date().daysInMonth()) {
                if (!typedMonth_) typedMonth_ = date().month();
                QDate roomy(date().year(), 1, 1);
                setDate(roomy.addDays(std::min(date().day(), 28) - 1));
            }
        }
        QDateEdit::keyPressEvent(event);
        typedInPart_ = currentSectionIndex() == before;
        if (typedInPart_) part_ = digits;
        else KeepTyped(part, digits);
        return;
    }
    // Any other key ends the typing first.
    FinishTyping();
    // Left and Right go from one part of the date to the next, as on the
    // desktop the dialog was designed for; Qt would move the caret a
    // character at a time inside the part.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && mods == Qt::NoModifier) {
        const int part = currentSectionIndex() + (key == Qt::Key_Right ? 1 : -1);
        if (part >= 0 && part < sectionCount()) SelectPart(part);
        emit PartEntered();
        return event->accept();
    }
    QDateEdit::keyPressEvent(event);
}

void BirthdayEdit::focusInEvent(QFocusEvent* event) {
    ForgetTyped();
    allSelected_ = false;
    QDateEdit::focusInEvent(event);
    // A click tells its part once the caret stands where it was clicked.
    if (event->reason() != Qt::MouseFocusReason) emit PartEntered();
}

void BirthdayEdit::focusOutEvent(QFocusEvent* event) {
    FinishTyping();
    QDateEdit::focusOutEvent(event);
}

bool BirthdayEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        // The line edit first ends the click (a click into a selection
        // drops it there); a drag that selected text keeps its selection.
        static_cast<QObject*>(watched)->event(event);
        if (hasFocus() && !IsEmpty() && !lineEdit()->hasSelectedText()) {
            FinishTyping();
            setSelectedSection(currentSection());
            emit PartEntered();
        }
        return true;
    }
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace quorvel
