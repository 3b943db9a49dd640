// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quorvel {

namespace {

// One side: the start and length of the window on it, within the area's.
void Fit(int& start, int& length, int areaStart, int areaLength) {
    length = std::min(length, areaLength);
    start = std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

QRect FitIntoArea(const QRect& outer, const QRect& area) {
    int left = outer.left(), top = outer.top(), width = outer.width(), height = outer.height();
    Fit(left, width, area.left(), area.width());
    Fit(top, height, area.top(), area.height());
    return QRect(left, top, width, height);
}

void FitIntoScreen(QWidget* window, bool mayShrink) {
    QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen) screen = window->screen();
    if (!screen) return;
    // Before its first showing a window knows no frame yet; its place is
    // then that of its client area.
    const QRect frame = window->frameGeometry();
    const QRect fitted = FitIntoArea(frame, screen->availableGeometry());
    if (fitted == frame) return;
    if (mayShrink && fitted.size() != frame.size())
        window->resize((fitted.size() - (frame.size() - window->size())).expandedTo(window->minimumSize()));
    window->move(fitted.topLeft());
}

}  // namespace quorvel
