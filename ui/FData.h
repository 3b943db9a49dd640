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
#include "ModalResult.h"

class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

// Refuses text that the address file cannot keep as it stands: a comma, a
// character below U+0020 (a tab, a line end, Ctrl+Z) or one Windows-1252
// cannot hold. Throws EInputError with a German message that names the
// field by `caption` (Windows-1252, as the user sees it) and the character;
// `at`, when given, gets the character's index in `text`.
void CheckFieldText(const char* caption, const QString& text, qsizetype* at = nullptr);

}  // namespace quorvel

class TDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TDataForm(QWidget* parent = nullptr);

    // Empties the dialog for a new entry (the birthday picker shows today,
    // and the birthday stays empty unless the user changes the picker).
    void ClearEntry();
    // Fills the dialog from an entry; throws quorvel::EConvertError when
    // the birthday text is no valid date.
    void LoadEntry(const quorvel::AddressEntry& entry);
    // The dialog's values, one for each field, the birthday as "dd.mm.yy";
    // an empty birthday stays empty while the user has not changed the
    // picker.
    quorvel::AddressEntry StoreEntry() const;

    // Shows the dialog modally: OK, or Cancel however else it was closed.
    ModalResult ShowModal();

    // The system's short date format and today's local date. Both are read
    // at every use, so changed regional settings apply to the next birthday
    // read; they can be replaced to run the dialog under other settings.
    static std::function<QString()> ShortDateFormat;
    static std::function<QDate()> Today;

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
    static QDate BirthdayToDate(const std::string& text);
    // Refuses dates outside the picker's range with an EConvertError and
    // keeps the previous date then.
    void SetPickerDate(const QDate& date);
    // The picker's drop-down calendar: made ready for the keyboard and for
    // assistive tools when first opened, opened by Alt+Down and F4.
    void PrepareCalendar();
    void OpenCalendar();
    // Tells assistive tools which part of the birthday the keys change and
    // the whole date, as the picker's description.
    void TellBirthdayPart();

    // The constructor's parts.
    void CreateFields();
    void CreatePicker();
    void CreateButtons();

    QLabel* labels_[quorvel::FieldCount];    // by field
    QLineEdit* boxes_[quorvel::FieldCount];  // by field; none for the birthday
    std::optional<std::string> kept_[quorvel::FieldCount];  // fields too long to edit
    QDate calendarOpenedAt_;  // the picker's date when its calendar opened
    bool birthdayChangedBeforeCalendar_ = false;  // birthdayChanged_ then
    QString loaded_[quorvel::FieldCount];  // each box's text as prepared; an unchanged one is not checked
    bool emptyBirthday_ = true;     // the entry had no birthday when prepared
    bool birthdayChanged_ = false;  // the user changed the picker's date since
    bool settingPicker_ = false;    // the program, not the user, sets the date

    QLabel* LName;
    QLabel* LVName;
    QLineEdit* EName;
    QLineEdit* EVName;
    QLabel* LStr;
    QLineEdit* EStr;
    QLabel* LPLZ;
    QLabel* LGeb;
    QLineEdit* EPLZ;
    QDateEdit* DTPGeb;
    QLabel* LTel;
    QLabel* LHandy;
    QLineEdit* ETel;
    QLineEdit* EHandy;
    QLabel* LEmail;
    QLineEdit* EEmail;
    QPushButton* BOK;
    QPushButton* BCancel;
};
