// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGuiApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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

// One day of the calendar, named by its date. Each day is an object of its
// own, so a screen reader takes the focus moving to it as news (one object
// told again it drops as a duplicate), and an item of a list, whose name it
// speaks (a label's changes it does not).
class CalendarDay : public QAccessibleInterface {
public:
    CalendarDay(QAccessibleInterface* days, QDate date) : days_(days), date_(date) {}
    bool isValid() const override { return days_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return days_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return days_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? SpokenDate(date_) : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return days_->rect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = s.selectable = true;
        s.focused = s.selected = days_->focusChild() == this;
        return s;
    }

private:
    QAccessibleInterface* days_;
    QDate date_;
};

// The grid of days as a list named by the month shown, whose one item is
// the day that has the focus.
class CalendarDays : public QAccessibleWidget {
public:
    CalendarDays(QWidget* grid, QCalendarWidget* calendar)
        : QAccessibleWidget(grid, QAccessible::List), calendar_(calendar) {}
    ~CalendarDays() override {
        for (const QAccessible::Id id : std::as_const(days_)) QAccessible::deleteAccessibleInterface(id);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && calendar_)
            return QLocale(QLocale::German, QLocale::Germany).toString(calendar_->selectedDate(), QStringLiteral("MMMM yyyy"));
        return QAccessibleWidget::text(t);
    }
    // Qt tells of the focus moving to a day as of a cell of the grid, by
    // its place; it is the day that has the focus.
    QAccessibleInterface* child(int) const override {
        if (!calendar_) return nullptr;
        const QDate date = calendar_->selectedDate();
        auto found = days_.constFind(date);
        if (found == days_.cend())
            found = days_.insert(date, QAccessible::registerAccessibleInterface(
                                           new CalendarDay(const_cast<CalendarDays*>(this), date)));
        return QAccessible::accessibleInterface(*found);
    }
    int childCount() const override { return calendar_ ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child == focusChild() ? 0 : -1;
    }
    QAccessibleInterface* focusChild() const override { return child(0); }

private:
    QPointer<QCalendarWidget> calendar_;
    mutable QHash<QDate, QAccessible::Id> days_;  // made as the focus reaches them, kept while the grid is
};

QAccessibleInterface* DaysFactory(const QString&, QObject* object) {
    auto* grid = qobject_cast<QWidget*>(object);
    auto* calendar = grid ? grid->property(kDaysOf).value<QCalendarWidget*>() : nullptr;
    return calendar ? new CalendarDays(grid, calendar) : nullptr;
}

// Qt's own interface of a line edit or a spin box, with the answers Qt gets
// wrong given here. Qt's interface went into Qt's cache when the factory
// asked for it; the cache then took this one for the box, and keeps Qt's
// under an id that only this one knows and deletes with itself (when the
// box goes, or at the end of the run).
class TextBox : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    explicit TextBox(QAccessibleInterface* qt) : qt_(qt), qtId_(QAccessible::uniqueId(qt)) {}
    ~TextBox() override { QAccessible::deleteAccessibleInterface(qtId_); }

    bool isValid() const override { return qt_->isValid(); }
    QObject* object() const override { return qt_->object(); }
    QWindow* window() const override { return qt_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        return qt_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return qt_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return qt_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return qt_->parent(); }
    QAccessibleInterface* child(int index) const override { return qt_->child(index); }
    int childCount() const override { return qt_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return qt_->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return qt_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { qt_->setText(t, text); }
    QRect rect() const override { return qt_->rect(); }
    QAccessible::Role role() const override { return qt_->role(); }
    QAccessible::State state() const override { return qt_->state(); }
    QColor foregroundColor() const override { return qt_->foregroundColor(); }
    QColor backgroundColor() const override { return qt_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return qtText() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        return qt_->interface_cast(type);
    }

    void selection(int n, int* start, int* end) const override { qtText()->selection(n, start, end); }
    int selectionCount() const override { return qtText()->selectionCount(); }
    void addSelection(int start, int end) override { qtText()->addSelection(start, end); }
    void removeSelection(int n) override { qtText()->removeSelection(n); }
    void setSelection(int n, int start, int end) override { qtText()->setSelection(n, start, end); }
    int cursorPosition() const override { return qtText()->cursorPosition(); }
    void setCursorPosition(int position) override { qtText()->setCursorPosition(position); }
    QString text(int start, int end) const override { return qtText()->text(start, end); }
    int characterCount() const override { return qtText()->characterCount(); }
    QRect characterRect(int offset) const override { return qtText()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override { return qtText()->offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override { qtText()->scrollToSubstring(start, end); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override {
        return qtText()->textBeforeOffset(offset, boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override {
        return qtText()->textAfterOffset(offset, boundary, start, end);
    }

    // A box's text has no attributes of its own: one run over all of it.
    QString attributes(int offset, int* start, int* end) const override {
        const QString attributes = qtText()->attributes(offset, start, end);
        *start = 0;
        *end = characterCount();
        return attributes;
    }

    // The word or sentence that holds `offset`; at the end of the text the
    // one the text ends with, as for a line. Qt's own search runs past the
    // text's end there and never stops.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override {
        const auto* line = qobject_cast<const QLineEdit*>(object());
        if ((boundary != QAccessible::WordBoundary && boundary != QAccessible::SentenceBoundary) ||
            (line && line->echoMode() != QLineEdit::Normal))
            return qtText()->textAtOffset(offset, boundary, start, end);
        const QString all = text(0, characterCount());
        const int length = int(all.size());
        if (offset == -2) offset = cursorPosition();
        if (offset == -1) offset = length;
        *start = *end = -1;
        if (length == 0 || offset < 0 || offset > length) return QString();
        QTextBoundaryFinder finder(
            boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, all);
        const auto edge = [&](int at) {
            finder.setPosition(at);
            return at == 0 || at == length ||
                   (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem));
        };
        *start = std::min(offset, length - 1);
        while (!edge(*start)) --*start;
        *end = *start + 1;
        while (!edge(*end)) ++*end;
        return all.mid(*start, *end - *start);
    }

private:
    QAccessibleTextInterface* qtText() const { return qt_->textInterface(); }

    QAccessibleInterface* qt_;
    QAccessible::Id qtId_;
};

// Asked about a widget before Qt's own factory is (from its own class up);
// for a line edit or a spin box (the birthday box: Qt's interface of it
// answers through a line edit interface of its own making, not through
// this factory), asks that one for Qt's interface, and wraps it.
QAccessibleInterface* TextBoxFactory(const QString&, QObject* object) {
    static bool askingQt = false;
    if (askingQt || !(qobject_cast<QLineEdit*>(object) || qobject_cast<QAbstractSpinBox*>(object))) return nullptr;
    askingQt = true;
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(object);
    askingQt = false;
    return qt ? new TextBox(qt) : nullptr;
}

// The program's factories, installed once for the run; each answers only
// for the objects it knows, and leaves every other to Qt.
void InstallFactories() {
    static const bool installed = [] {
        for (const auto factory : {FrameFactory, DaysFactory, TextBoxFactory}) QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

}  // namespace

void MendTextBoxes() { InstallFactories(); }

void SpeakDaysAsDates(QCalendarWidget* calendar) {
    auto* grid = calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!grid || grid->property(kDaysOf).isValid()) return;
    InstallFactories();
    grid->setProperty(kDaysOf, QVariant::fromValue(calendar));
    // An interface Qt made for the grid before is dropped; the next one is
    // this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(grid))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

AccessibleFrame::AccessibleFrame(QAccessible::Role role, QWidget* parent) : QFrame(parent), role_(role) {
    InstallFactories();
}

void TellCurrentItem(QAbstractItemView* view) {
    QTimer::singleShot(0, view, [view = QPointer<QAbstractItemView>(view)] {
        if (!view || !view->hasFocus() || !QAccessible::isActive()) return;
        const QModelIndex current = view->currentIndex();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
        QAccessibleInterface* cell =
            table && current.isValid() ? table->cellAt(current.row(), current.column()) : nullptr;
        const int child = cell ? list->indexOfChild(cell) : -1;
        // Without a current cell (an empty list) the list itself is told,
        // with its name and its size.
        QAccessibleEvent event(view, QAccessible::Focus);
        if (child >= 0) event.setChild(child);
        QAccessible::updateAccessibility(&event);
    });
}

void ReactivateWindow(QWidget* window) {
    if (!window->isActiveWindow()) {
        window->activateWindow();
        // Qt leaves the program without an active window where the window
        // system gave the keyboard to `window` while a pop-up list was
        // open, and where it gave it to no window of the program at all.
        const QWindow* focus = QGuiApplication::focusWindow();
        if (!QApplication::activeWindow() && (!focus || !focus->isVisible() || focus == window->windowHandle()))
            QApplication::setActiveWindow(window);
    }
    TellWindowActive(window);
}

void TellWindowActive(QWidget* window) {
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
        if (!window || !QAccessible::isActive() || !window->isActiveWindow()) return;
        QAccessible::State active;
        active.active = true;
        QAccessibleStateChangeEvent event(window, active);
        QAccessible::updateAccessibility(&event);
    });
}

QString SpokenDate(const QDate& date) {
    return QLocale(QLocale::German, QLocale::Germany).toString(date, QStringLiteral("d. MMMM yyyy"));
}

}  // namespace quorvel
