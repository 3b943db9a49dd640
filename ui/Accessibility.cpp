// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quorvel {

namespace {

// Qt asks the factories class by class, from the widget's own class up, so
// this one is asked about an AccessibleFrame before Qt's own one is asked
// about QFrame.
QAccessibleInterface* FrameFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(AccessibleFrame::staticMetaObject.className())) return nullptr;
    auto* frame = qobject_cast<AccessibleFrame*>(object);
    return frame ? new QAccessibleWidget(frame, frame->AccessibleRole()) : nullptr;
}

const char* const kDaysOf = "quorvelDaysOf";

// The grid of days as one focusable text: the date that has the focus.
class CalendarDays : public QAccessibleWidget {
public:
    CalendarDays(QWidget* grid, QCalendarWidget* calendar)
        : QAccessibleWidget(grid, QAccessible::StaticText), calendar_(calendar) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && calendar_) return SpokenDate(calendar_->selectedDate());
        return QAccessibleWidget::text(t);
    }
    // Qt tells of the focus moving to a day as of a cell of the grid, by
    // its number; the cell stands for the grid itself, which speaks the date.
    QAccessibleInterface* child(int) const override { return const_cast<CalendarDays*>(this); }
    int childCount() const override { return 0; }

private:
    QPointer<QCalendarWidget> calendar_;
};

QAccessibleInterface* DaysFactory(const QString&, QObject* object) {
    auto* grid = qobject_cast<QWidget*>(object);
    auto* calendar = grid ? grid->property(kDaysOf).value<QCalendarWidget*>() : nullptr;
    return calendar ? new CalendarDays(grid, calendar) : nullptr;
}

}  // namespace

void SpeakDaysAsDates(QCalendarWidget* calendar) {
    auto* grid = calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!grid || grid->property(kDaysOf).isValid()) return;
    static const bool installed = [] {
        QAccessible::installFactory(DaysFactory);
        return true;
    }();
    (void)installed;
    grid->setProperty(kDaysOf, QVariant::fromValue(calendar));
    // An interface Qt made for the grid before is dropped; the next one is
    // this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(grid))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, grid, [grid] {
        if (!QAccessible::isActive()) return;
        QAccessibleEvent event(grid, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    });
}

AccessibleFrame::AccessibleFrame(QAccessible::Role role, QWidget* parent) : QFrame(parent), role_(role) {
    static const bool installed = [] {
        QAccessible::installFactory(FrameFactory);
        return true;
    }();
    (void)installed;
}

void TellCurrentItem(QAbstractItemView* view) {
    QTimer::singleShot(0, view, [view = QPointer<QAbstractItemView>(view)] {
        if (!view || !view->hasFocus() || !QAccessible::isActive()) return;
        const QModelIndex current = view->currentIndex();
        if (!current.isValid()) return;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
        QAccessibleInterface* cell = table ? table->cellAt(current.row(), current.column()) : nullptr;
        const int child = cell ? list->indexOfChild(cell) : -1;
        if (child < 0) return;
        QAccessibleEvent event(view, QAccessible::Focus);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    });
}

QString SpokenDate(const QDate& date) {
    return QLocale(QLocale::German, QLocale::Germany).toString(date, QStringLiteral("d. MMMM yyyy"));
}

}  // namespace quorvel
