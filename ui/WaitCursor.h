// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wait cursor while a file is read or written.
#include <QApplication>
#include <QWidget>

namespace quorvel {

// The window is painted first, so the area the file dialog covered does not
// stay blank during a long read.
class WaitCursor {
public:
    explicit WaitCursor(QWidget* window) {
        window->repaint();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace quorvel
