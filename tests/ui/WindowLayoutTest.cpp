// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Every control of every window stands on its own and inside its window:
// no two visible controls of one parent overlap, and none reaches beyond
// its parent's edge. The designed places of each window are pinned by that
// window's own test; this one holds whatever a window holds, so a field
// added to the data dialog cannot land on another control or off the
// dialog's edge unnoticed.
#include <QAbstractScrollArea>
#include <QDateEdit>

#include "MainWindowHarness.h"

using quorvel::TAboutBox;
using quorvel::TDataForm;

namespace {

using namespace windowtest;

// A control's name for the failure: its object name, else its class.
QString NameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName();
}

QString Describe(const QWidget* w) {
    const QRect r = w->geometry();
    return QStringLiteral("%1 %2,%3 %4x%5").arg(NameOf(w)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The faults among the children of `parent` that `window` shows, and
// those of their children in turn.
void CollectFaults(const QWidget* window, const QWidget* parent, QStringList* faults) {
    QList<const QWidget*> shown;
    for (const QObject* o : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(window)) continue;
        shown.append(w);
    }
    const QString where = parent == window ? NameOf(window) : NameOf(window) + QLatin1Char('/') + NameOf(parent);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!parent->rect().contains(shown[i]->geometry()))
            *faults << QStringLiteral("%1: %2 reaches beyond %3x%4")
                           .arg(where, Describe(shown[i]))
                           .arg(parent->width())
                           .arg(parent->height());
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                *faults << QStringLiteral("%1: %2 overlaps %3").arg(where, Describe(shown[i]), Describe(shown[j]));
        CollectFaults(window, shown[i], faults);
    }
}

class WindowLayout : public MainWindowHarness {};

TEST_F(WindowLayout, NoControlOverlapsAnotherOrLeavesItsWindow) {
    // Rows enough for the list's scroll bar.
    WriteBytes(Path("many.csv"), ManyRows(300));
    Open(Path("many.csv"));
    QList<const QWidget*> windows{form_.get()};
    for (const QWidget* dialog : {static_cast<QWidget*>(form_->findChild<TDataForm*>()),
                                  static_cast<QWidget*>(form_->findChild<TAboutBox*>())}) {
        ASSERT_NE(dialog, nullptr);
        windows.append(dialog);
    }
    for (const QWidget* window : windows) {
        SCOPED_TRACE(NameOf(window).toStdString());
        QStringList faults;
        CollectFaults(window, window, &faults);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
