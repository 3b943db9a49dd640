// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data dialog's birthday picker: a date typed the way people type it,
// with or without full stops, after Tab or a click, and a birthday that
// may be empty and can be emptied.
#include <QDateEdit>
#include <functional>

namespace quorvel {

class BirthdayEdit : public QDateEdit {
    Q_OBJECT
public:
    // `today` is where a change of an empty picker starts from.
    BirthdayEdit(std::function<QDate()> today, QWidget* parent);

    // The first and the last birthday the picker takes.
    static QDate First() { return QDate(1601, 1, 1); }
    static QDate Last() { return QDate(9999, 12, 31); }

    // No birthday: the box shows nothing. Held as the day before the first
    // one, the picker's minimum, so Qt shows its special value text there.
    bool IsEmpty() const { return date() == minimumDate(); }
    void Clear() { setDate(minimumDate()); }

    // Ends the typing of a part as leaving it does: a year typed with one
    // or two digits becomes one of the 100 years that end with this year,
    // as the dialog reads two-digit years from the file.
    void FinishTyping();

signals:
    // The keys now change another part of the date: the focus came in, a
    // click or an arrow moved to another part.
    void PartEntered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsSeparator(const QString& text) const;
    void SelectPart(int index);
    // The digits typed into a part, kept as typed: Qt bends a day the month
    // shown lacks (the 29th while February 2027 shows) and a year of two
    // digits, and the date meant is made from these when the typing ends.
    void KeepTyped(Section part, const QString& digits);
    void ForgetTyped();

    std::function<QDate()> today_;
    bool typedInPart_ = false;  // digits typed into the current part, which did not move on by itself
    QString part_;              // those digits
    int typedDay_ = 0, typedMonth_ = 0;
    QString typedYear_;
    bool allSelected_ = false;  // Ctrl+A selected the whole date
};

}  // namespace quorvel
