// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenFit.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "EventHook.h"

namespace quorvel {

namespace {

// Set on a window between its showing and the window manager's frame: how
// it is fitted again then (1 moved only, 2 shrunk too).
const char* const kFitWhenFramed = "quorvelFitWhenFramed";
// Set on a native window that watches for its frame.
const char* const kWatched = "quorvelFitWatched";

// One side: the start and length of the window on it, within the area's.
void Fit(int& start, int& length, int areaStart, int areaLength) {
    length = std::min(length, areaLength);
    start = std::clamp(start, areaStart, areaStart + areaLength - length);
}

void FitNow(QWidget* window, bool mayShrink) {
    QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen) screen = window->screen();
    if (!screen) return;
    // A shown window's frame as the window system has it now: the widget's
    // own notion of its frame is brought up to date only when the window
    // system moves or resizes it, which framing it need not do.
    QWindow* native = window->isVisible() ? window->windowHandle() : nullptr;
    const QRect frame = native ? window->geometry().marginsAdded(native->frameMargins()) : window->frameGeometry();
    const QRect fitted = FitIntoArea(frame, screen->availableGeometry());
    if (fitted == frame) return;
    if (mayShrink && fitted.size() != frame.size())
        window->resize((fitted.size() - (frame.size() - window->size())).expandedTo(window->minimumSize()));
    // A move places the frame the widget knows of, so it is given the point
    // that puts the real frame at its place.
    window->move(fitted.topLeft() + window->frameGeometry().topLeft() - frame.topLeft());
}

}  // namespace

QRect FitIntoArea(const QRect& outer, const QRect& area) {
    int left = outer.left(), top = outer.top(), width = outer.width(), height = outer.height();
    Fit(left, width, area.left(), area.width());
    Fit(top, height, area.top(), area.height());
    return QRect(left, top, width, height);
}

void FitIntoScreen(QWidget* window, bool mayShrink) {
    // Before its first showing a window knows no frame yet; its place is
    // then that of its client area.
    FitNow(window, mayShrink);
    // The window manager adds its frame (the title bar above the client
    // area, the borders) when it takes the window on, which is before the
    // window is first exposed; it is fitted again with the frame then.
    window->setProperty(kFitWhenFramed, mayShrink ? 2 : 1);
    QWindow* native = window->windowHandle();
    if (!native || native->property(kWatched).toBool()) return;
    native->setProperty(kWatched, true);
    EventHook::Install(native, [native, widget = QPointer<QWidget>(window)](QEvent* event) {
        if (event->type() != QEvent::Expose || !widget || !native->isExposed()) return false;
        const int pending = widget->property(kFitWhenFramed).toInt();
        if (pending == 0) return false;
        widget->setProperty(kFitWhenFramed, 0);
        FitNow(widget, pending == 2);
        return false;
    });
}

namespace {

// Qt's own windows (the file dialogs, the message boxes, the calendar that
// drops down from a date box) place themselves over their owner, or below
// their box, as they are shown; they are fitted then.
class DialogFit : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(object);
        if (!widget->isWindow()) return false;
        // A file dialog may be made smaller; the others are as large as
        // what they show.
        if (qobject_cast<QFileDialog*>(widget))
            FitIntoScreen(widget, true);
        else if (qobject_cast<QMessageBox*>(widget) || widget->inherits("QCalendarPopup"))
            FitIntoScreen(widget, false);
        return false;
    }
};

}  // namespace

void KeepDialogsInsideScreen() {
    static DialogFit* const fit = [] {
        auto* filter = new DialogFit;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    (void)fit;
}

}  // namespace quorvel
