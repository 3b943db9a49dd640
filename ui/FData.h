// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data entry dialog.
#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "AddressEntry.h"
#include "DateSettings.h"
#include "ModalResult.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {
class BirthdayEdit;

class TDataForm : public QDialog {
    Q_OBJECT
public:
    // Birthdays are read under `dates` (the system's by default).
    explicit TDataForm(QWidget* parent = nullptr, quorvel::DateSettings dates = {});

    // Empties the dialog for a new entry; the birthday picker shows no date.
    void ClearEntry();
    // Fills the dialog from an entry; throws quorvel::EConvertError when
    // the birthday text is no valid date.
    void LoadEntry(const quorvel::AddressEntry& entry);
    // The dialog's values, one for each field, the birthday as "dd.mm.yy",
    // or empty where the picker shows none.
    quorvel::AddressEntry StoreEntry() const;

    // Shows the dialog modally: OK, or Cancel however else it was closed.
    ModalResult ShowModal();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Closing by the title bar, the system menu or Alt+F4 cancels.
    void reject() override;

private:
    // OK: refuses what the file cannot keep in a box the user changed (the
    // error box says why, the focus goes to that box, the dialog stays open);
    // else closes with result 1.
    void BOKClick();
    void FormActivate();
    void FormKeyDown(QKeyEvent* event);
    // Parses a birthday text under the short-date settings of the moment;
    // throws quorvel::EConvertError.
    QDate BirthdayToDate(const std::string& text) const;
    // Refuses dates outside the picker's range with an EConvertError and
    // keeps the previous date then.
    void SetPickerDate(const QDate& date);
    // The picker's drop-down calendar: made ready for the keyboard and for
    // assistive tools when first opened, opened by Alt+Down and F4.
    void PrepareCalendar();
    void OpenCalendar();
    // Tell assistive tools, as the picker's description, which part of the
    // birthday the keys change with the whole date, when they come to
    // another part; and the part that changed with its new value ("Monat:
    // Dezember"), when the date changes. An empty birthday is told "leer".
    void TellBirthdayPart();
    void TellBirthdayChange(const QDate& date);

    // The constructor's parts.
    void CreateFields();
    void CreatePicker();
    void CreateButtons();

    QLabel* labels_[quorvel::FieldCount];    // by field
    QLineEdit* boxes_[quorvel::FieldCount];  // by field; none for the birthday
    std::optional<std::string> kept_[quorvel::FieldCount];  // fields too long to edit
    QDate calendarOpenedAt_;  // the picker's date when its calendar opened
    QDate toldDate_;          // the picker's date as last told
    QString loaded_[quorvel::FieldCount];  // each box's text as prepared; an unchanged one is not checked
    quorvel::DateSettings dates_;

    QLabel* LName;
    QLabel* LVName;
    QLineEdit* EName;
    QLineEdit* EVName;
    QLabel* LStr;
    QLineEdit* EStr;
    QLabel* LPLZ;
    QLabel* LGeb;
    QLineEdit* EPLZ;
    quorvel::BirthdayEdit* DTPGeb;
    QLabel* LTel;
    QLabel* LHandy;
    QLineEdit* ETel;
    QLineEdit* EHandy;
    QLabel* LEmail;
    QLineEdit* EEmail;
    QPushButton* BOK;
    QPushButton* BCancel;
};

}  // namespace quorvel
