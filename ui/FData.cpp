// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FData.h"

#include "DesignFont.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include "Accessibility.h"
#include "Birthday.h"
#include "BirthdayEdit.h"
#include "Cp1252.h"
#include "ErrorBox.h"
#include "Errors.h"
#include "EventHook.h"
#include "LongFields.h"
#include "RefusedInput.h"
#include "ScreenFit.h"

namespace quorvel {

namespace {

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The date separator of a short date format: its first character that is
// neither a letter nor a blank. Formats without one (the C locale writes the
// month as a word) read birthdays with the full stop, the separator of the
// texts this dialog writes.
char DateSeparator(const QString& format) {
    for (const QChar ch : format) {
        if (ch.isLetter() || ch == QLatin1Char(' ')) continue;
        return quorvel::ToCp1252(QString(ch)).front();  // one byte for one character
    }
    return '.';
}

// The picker shows and takes the year in four digits, so a birthday's
// century can be seen and typed: a one- or two-digit year of the short date
// format becomes a four-digit one. Quoted text stays as it is.
QString FourDigitYears(const QString& format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format.at(i);
        if (ch == QLatin1Char('\'')) quoted = !quoted;
        if (quoted || ch != QLatin1Char('y')) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < format.size() && format.at(i + run) == QLatin1Char('y')) ++run;
        out += run <= 2 ? QStringLiteral("yyyy") : format.mid(i, run);
        i += run;
    }
    return out;
}

}  // namespace

TDataForm::TDataForm(QWidget* parent, quorvel::DateSettings dates)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      dates_(std::move(dates)) {
    setObjectName(QStringLiteral("DataForm"));
    setWindowTitle(QStringLiteral("Dateneingabe"));
    setFont(quorvel::DesignFont());
    // The designed place; Qt leaves a window alone that was moved before its
    // first showing, so later showings come up where the user left it.
    move(726, 126);

    CreateFields();
    CreatePicker();
    CreateButtons();  // below the fields, and the window's size from them

    // Each caption names its box for assistive tools (a screen reader reads
    // "Vorname" on entering the box), as the caption before a box does on
    // the desktop the dialog was designed for. The captions have no "&", so
    // no access key comes with them.
    for (int i = 0; i < quorvel::FieldCount; ++i)
        labels_[i]->setBuddy(boxes_[i] ? static_cast<QWidget*>(boxes_[i]) : DTPGeb);

    // The boxes in field order, then the two buttons; the picker stands
    // between the postcode and the telephone but is reached last.
    QWidget* previous = nullptr;
    auto next = [&](QWidget* w) {
        if (previous) setTabOrder(previous, w);
        previous = w;
    };
    for (QLineEdit* box : boxes_)
        if (box) next(box);
    for (QWidget* w : {static_cast<QWidget*>(BOK), static_cast<QWidget*>(BCancel), static_cast<QWidget*>(DTPGeb)})
        next(w);
}

void TDataForm::CreateFields() {
    // Each field's place in the dialog, in field order: its label, and the
    // box 16 pixels below it. The birthday's box is the picker
    // (CreatePicker). The rows stand 40 pixels apart, a box takes a half
    // row (left 8 or 136, 121 wide) or a whole one (left 8, 249 wide); a
    // new field's place is a row of its own below the last, and the buttons
    // and the window's size follow (CreateButtons).
    const struct {
        QLabel* TDataForm::*label;
        const char* labelName;
        int labelWidth;
        QLineEdit* TDataForm::*box;
        const char* boxName;
        int left, top, boxWidth;
    } places[] = {
        {&TDataForm::LName, "LName", 28, &TDataForm::EName, "EName", 8, 8, 121},
        {&TDataForm::LVName, "LVName", 42, &TDataForm::EVName, "EVName", 136, 8, 121},
        {&TDataForm::LStr, "LStr", 35, &TDataForm::EStr, "EStr", 8, 48, 249},
        {&TDataForm::LPLZ, "LPLZ", 45, &TDataForm::EPLZ, "EPLZ", 8, 88, 121},
        {&TDataForm::LTel, "LTel", 36, &TDataForm::ETel, "ETel", 8, 128, 121},
        {&TDataForm::LHandy, "LHandy", 31, &TDataForm::EHandy, "EHandy", 136, 128, 121},
        {&TDataForm::LGeb, "LGeb", 52, nullptr, nullptr, 136, 88, 0},
        {&TDataForm::LEmail, "LEmail", 29, &TDataForm::EEmail, "EEmail", 8, 168, 249},
    };
    static_assert(std::extent_v<decltype(places)> == quorvel::FieldCount, "every field has its place here");
    for (int i = 0; i < quorvel::FieldCount; ++i) {
        const auto& p = places[i];
        auto* l = new QLabel(quorvel::FromCp1252(quorvel::kFields[i].Label), this);
        l->setObjectName(QLatin1String(p.labelName));
        // Labels size themselves to their text, so a wider fallback font
        // does not cut them off.
        const QSize hint = l->sizeHint();
        l->setGeometry(p.left, p.top, std::max(p.labelWidth, hint.width()), std::max(13, hint.height()));
        this->*p.label = l;
        labels_[i] = l;
        boxes_[i] = nullptr;
        if (p.box == nullptr) continue;
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(p.boxName));
        e->setGeometry(p.left, p.top + 16, p.boxWidth, 21);
        e->setMaxLength(std::numeric_limits<int>::max());
        e->installEventFilter(this);
        quorvel::TakeBreaksAsSpaces(e);
        this->*p.box = e;
        boxes_[i] = e;
    }
}

void TDataForm::CreatePicker() {
    DTPGeb = new quorvel::BirthdayEdit(dates_.Today, this);
    DTPGeb->setObjectName(QStringLiteral("DTPGeb"));
    DTPGeb->setGeometry(136, 104, 121, 21);
    DTPGeb->setCalendarPopup(true);
    DTPGeb->setDisplayFormat(FourDigitYears(dates_.ShortDateFormat()));
    DTPGeb->installEventFilter(this);
    // Assistive tools hear which part of the date the keys change, and
    // what changed.
    toldDate_ = DTPGeb->date();
    connect(DTPGeb, &QDateTimeEdit::dateChanged, this, &TDataForm::TellBirthdayChange);
    connect(DTPGeb, &quorvel::BirthdayEdit::PartEntered, this, &TDataForm::TellBirthdayPart);
    TellBirthdayPart();
}

void TDataForm::CreateButtons() {
    // The buttons stand in a row of their own below the lowest box of the
    // table of places (the picker's included), OK at the left margin and
    // Abbrechen at the right edge of the widest box; the window ends a
    // margin beyond them. So a field given a new row in CreateFields moves
    // the buttons and the window's bottom edge down with it, and the
    // designed eight fields give the designed 264 x 247 with the buttons at
    // 8,216 and 184,216.
    constexpr int kButtonWidth = 75, kButtonHeight = 25;
    constexpr int kLeftMargin = 8;           // as the boxes' left edge
    constexpr int kGapAboveButtons = 11;     // from the lowest box
    constexpr int kCancelBeyondBoxes = 2;    // Abbrechen's right edge beyond the widest box's
    constexpr int kRightMargin = 5;          // beyond Abbrechen
    constexpr int kBottomMargin = 6;         // below the buttons
    int lowest = 0;
    int rightmost = 0;
    for (int i = 0; i < quorvel::FieldCount; ++i) {
        const QRect box = boxes_[i] ? boxes_[i]->geometry() : DTPGeb->geometry();
        lowest = std::max(lowest, box.y() + box.height());
        rightmost = std::max(rightmost, box.x() + box.width());
    }
    const int top = lowest + kGapAboveButtons;
    const int cancelLeft = rightmost + kCancelBeyondBoxes - kButtonWidth;
    setFixedSize(cancelLeft + kButtonWidth + kRightMargin, top + kButtonHeight + kBottomMargin);

    auto button = [this](const char* name, const char* caption, int left, int top) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, top, kButtonWidth, kButtonHeight);
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        return b;
    };
    BOK = button("BOK", "&OK", kLeftMargin, top);
    BCancel = button("BCancel", "&Abbrechen", cancelLeft, top);
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BCancel, &QPushButton::clicked, this, &TDataForm::reject);
}

// The fields go in column order; the birthday is the picker's, between the
// mobile number and the e-mail address.
void TDataForm::ClearEntry() {
    for (int i = 0; i < quorvel::FieldCount; ++i) {
        if (i == quorvel::FieldGeb) {
            DTPGeb->Clear();
            continue;
        }
        kept_[i].reset();
        loaded_[i].clear();
        boxes_[i]->setReadOnly(false);
        boxes_[i]->clear();
    }
}

void TDataForm::LoadEntry(const quorvel::AddressEntry& entry) {
    for (int i = 0; i < quorvel::FieldCount; ++i) {
        const std::string& text = entry.Field(i);
        if (i == quorvel::FieldGeb) {
            if (text.empty()) DTPGeb->Clear();
            else SetPickerDate(BirthdayToDate(text));
            continue;
        }
        // A field too long to edit shows its start, read-only, and is kept
        // to be given back whole.
        const bool tooLong = text.size() > quorvel::kLongestEditable;
        kept_[i] = tooLong ? std::optional<std::string>(text) : std::nullopt;
        boxes_[i]->setReadOnly(tooLong);
        boxes_[i]->setText(quorvel::FromCp1252(
            tooLong ? std::string_view(text).substr(0, quorvel::kShownCharacters) : std::string_view(text)));
        loaded_[i] = boxes_[i]->text();
    }
}

quorvel::AddressEntry TDataForm::StoreEntry() const {
    quorvel::AddressEntry entry;
    for (int i = 0; i < quorvel::FieldCount; ++i) {
        if (i == quorvel::FieldGeb) {
            const QDate date = DTPGeb->date();
            if (!DTPGeb->IsEmpty())
                entry.Geb = quorvel::DateToBirthday(quorvel::Date{date.year(), date.month(), date.day()});
        } else {
            entry.Field(i) = kept_[i] ? *kept_[i] : quorvel::ToCp1252(boxes_[i]->text());
        }
    }
    return entry;
}

ModalResult TDataForm::ShowModal() {
    return exec() == static_cast<int>(ModalResult::OK) ? ModalResult::OK : ModalResult::Cancel;
}

void TDataForm::BOKClick() {
    quorvel::RunGuarded(this, [this] {
        // A date typed in part (Alt+O leaves the focus in the picker).
        DTPGeb->FinishTyping();
        // What came from the file and was left alone is stored as it came.
        for (int i = 0; i < quorvel::FieldCount; ++i) {
            QLineEdit* box = boxes_[i];
            if (!box || kept_[i] || box->text() == loaded_[i]) continue;
            qsizetype at = 0, length = 0;
            try {
                quorvel::CheckFieldText(quorvel::kFields[i].Label, box->text(), &at, &length);
            } catch (const quorvel::EInputError&) {
                // The user sees which character it is, marked in its box.
                box->setFocus(Qt::OtherFocusReason);
                box->setSelection(static_cast<int>(at), static_cast<int>(length));
                throw;
            }
        }
        done(static_cast<int>(ModalResult::OK));
    });
}

void TDataForm::reject() { done(static_cast<int>(ModalResult::Cancel)); }

QDate TDataForm::BirthdayToDate(const std::string& text) const {
    const QString format = dates_.ShortDateFormat();
    const quorvel::Date d = quorvel::StrToDate(text, quorvel::DateOrderFromFormat(format.toStdString()),
                                               DateSeparator(format), dates_.Today().year());
    return QDate(d.Year, d.Month, d.Day);
}

void TDataForm::SetPickerDate(const QDate& date) {
    if (!date.isValid() || date < quorvel::BirthdayEdit::First() || date > quorvel::BirthdayEdit::Last())
        throw quorvel::EConvertError("Kalenderzeit oder -datum konnte nicht gesetzt werden");
    DTPGeb->setDate(date);
}

void TDataForm::showEvent(QShowEvent* event) {
    // The picker follows the system's short date format as it is now.
    DTPGeb->setDisplayFormat(FourDigitYears(dates_.ShortDateFormat()));
    // The place where the user left the dialog stays, unless it reaches
    // past the edge of the screen (a smaller or a scaled one).
    quorvel::FitIntoScreen(this, false);
    QDialog::showEvent(event);
    FormActivate();
}

void TDataForm::PrepareCalendar() {
    // Asking for the calendar makes it.
    QCalendarWidget* calendar = DTPGeb->calendarWidget();
    if (!calendar || calendar->property("quorvelPrepared").toBool()) return;
    calendar->setProperty("quorvelPrepared", true);
    quorvel::SpeakDaysAsDates(calendar);
    // Qt leaves the calendar and its month buttons without a name.
    calendar->setAccessibleName(QStringLiteral("Kalender"));
    const std::pair<const char*, const char16_t*> buttons[] = {{"qt_calendar_prevmonth", u"Voriger Monat"},
                                                               {"qt_calendar_nextmonth", u"N\u00E4chster Monat"}};
    for (const auto& [name, text] : buttons)
        if (auto* b = calendar->findChild<QWidget*>(QLatin1String(name))) b->setAccessibleName(QString::fromUtf16(text));
    // Esc closes the calendar and leaves the date as it was when the
    // calendar opened (Qt would keep the day the arrow keys went to); Alt+Up
    // and F4 close it with the day that has the focus, as Enter does.
    // The grid of days sees the keys first (it would move a week up with
    // Alt+Up); those it leaves reach the calendar's window.
    QWidget* popup = calendar->window();
    QWidget* days = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
    for (QWidget* watched : {popup, days}) {
        if (!watched) continue;
        quorvel::EventHook::Install(watched, [this, popup, calendar](QEvent* event) {
            if (event->type() == QEvent::Show) {
                calendarOpenedAt_ = DTPGeb->date();
                // An empty birthday's calendar opens on today, and the
                // picker stays empty until a day is chosen.
                if (DTPGeb->IsEmpty()) {
                    const QSignalBlocker quiet(calendar);
                    calendar->setSelectedDate(dates_.Today());
                }
            } else if (event->type() == QEvent::KeyPress) {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Escape) {
                    // As though the calendar had never been opened: an
                    // empty birthday stays empty.
                    DTPGeb->setDate(calendarOpenedAt_);
                    popup->close();
                    return true;
                }
                if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Up && (key->modifiers() & Qt::AltModifier))) {
                    DTPGeb->setDate(calendar->selectedDate());
                    popup->close();
                    return true;
                }
            }
            return false;
        });
    }
}

void TDataForm::OpenCalendar() {
    // Qt opens the calendar only by a press on the picker's button; the
    // keys press it as the mouse would.
    PrepareCalendar();
    QStyleOptionComboBox option;
    option.initFrom(DTPGeb);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect button = DTPGeb->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, DTPGeb);
    const QPointF at = button.isValid() ? QPointF(button.center()) : QPointF(DTPGeb->width() - 4, DTPGeb->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, DTPGeb->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(DTPGeb, &press);
}

void TDataForm::TellBirthdayPart() {
    const char* part = nullptr;
    switch (DTPGeb->currentSection()) {
    case QDateTimeEdit::DaySection: part = "Tag"; break;
    case QDateTimeEdit::MonthSection: part = "Monat"; break;
    case QDateTimeEdit::YearSection: part = "Jahr"; break;
    default: break;
    }
    const QString date = quorvel::SpokenDate(DTPGeb->date());
    const QString text = DTPGeb->IsEmpty() ? QStringLiteral("leer")
                         : part            ? QLatin1String(part) + QStringLiteral(": ") + date
                                           : date;
    // Qt tells assistive tools of the changed description.
    if (text != DTPGeb->accessibleDescription()) DTPGeb->setAccessibleDescription(text);
}

void TDataForm::TellBirthdayChange(const QDate& date) {
    const QDate before = std::exchange(toldDate_, date);
    QString text;
    if (DTPGeb->IsEmpty()) {
        text = QStringLiteral("leer");
    } else {
        // The one part that changed, by its new value; the whole date where
        // more changed (a day chosen in the calendar, a date typed anew).
        const bool day = before.day() != date.day(), month = before.month() != date.month(),
                   year = before.year() != date.year();
        const bool one = before != DTPGeb->minimumDate() && int(day) + int(month) + int(year) == 1;
        if (one && day) text = QStringLiteral("Tag: %1").arg(date.day());
        else if (one && month)
            text = QStringLiteral("Monat: ") + QLocale(QLocale::German, QLocale::Germany).monthName(date.month());
        else if (one) text = QStringLiteral("Jahr: %1").arg(date.year());
        else text = quorvel::SpokenDate(date);
    }
    if (text != DTPGeb->accessibleDescription()) DTPGeb->setAccessibleDescription(text);
}

void TDataForm::FormActivate() {
    // Every showing starts in the name box, wherever the last one ended,
    // with its text selected as when it is entered by the keyboard.
    EName->setFocus(Qt::OtherFocusReason);
    EName->selectAll();
}

void TDataForm::FormKeyDown(QKeyEvent* event) {
    // Only the key counts: Shift, Ctrl or Alt with Enter still confirm.
    if (IsEnter(event)) BOK->click();
}

bool TDataForm::eventFilter(QObject* watched, QEvent* event) {
    // The calendar is made when it is first opened, by a key or the mouse:
    // made earlier, Qt tells assistive tools of its days as if they had the
    // focus.
    if (watched == DTPGeb && event->type() == QEvent::MouseButtonPress) PrepareCalendar();
    if (event->type() == QEvent::Shortcut && (watched == BOK || watched == BCancel)) {
        // Alt+O and Alt+A press their button at once, not after a delay.
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == DTPGeb) {
            // Alt+Down and F4 open the calendar, as on the desktop the
            // dialog was designed for; Qt would change the day with Alt+Down.
            const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if ((key->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
                (key->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
                OpenCalendar();
                return true;
            }
            // Tab leaves the picker; it does not step through the date's parts.
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                focusNextPrevChild(!back);
                return true;
            }
        } else if (watched == BOK || watched == BCancel) {
            // Neither button is a default button, yet Enter presses the
            // button that has the focus, as Space does.
            if (IsEnter(key)) {
                static_cast<QPushButton*>(watched)->click();
                return true;
            }
        } else if (qobject_cast<QLineEdit*>(watched)) {
            // The box still gets the key afterwards.
            FormKeyDown(key);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDataForm::keyPressEvent(QKeyEvent* event) {
    // QDialog would press a default button on Enter and cancel on Esc; this
    // dialog has neither. Enter reaches the window's handler only when no
    // control has the focus; from the picker it does nothing.
    if (IsEnter(event) || event->key() == Qt::Key_Escape) {
        if (IsEnter(event) && (focusWidget() == nullptr || focusWidget() == this)) FormKeyDown(event);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quorvel
