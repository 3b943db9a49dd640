// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text typed as the window system delivers it: to a window, which hands each
// key to its focused control, so shortcuts get their turn first.
#include <QString>
#include <QTest>
#include <QWindow>

namespace windowtest {

inline void TypeInto(QWindow* window, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

}  // namespace windowtest
