// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows that fit the screen they open on: one that would reach past the
// edge of the screen's free area (without the desktop's panels) is moved
// inside it, and one larger than that area is shrunk to it.
#include <QRect>

class QWidget;

namespace quorvel {

// `outer`, a window's place with its frame, inside `area`: unchanged where it
// fits; else moved just far enough to fit, and where it is wider or higher
// than the area, its left or top edge at the area's and its size the area's.
QRect FitIntoArea(const QRect& outer, const QRect& area);

// Moves the top-level `window` into the free area of the screen it stands
// on; where `mayShrink`, shrinks it too when it is larger than that area (a
// window of fixed size keeps its size and shows its top left corner). Call
// it as the window is shown: it is fitted again, its frame and title bar
// included, once the window manager has framed it.
void FitIntoScreen(QWidget* window, bool mayShrink);

// Fits every file dialog, message box and date box's calendar of the run
// into the screen as it is shown (FitIntoScreen). Call once the
// application object is made; calls after the first do nothing.
void KeepDialogsInsideScreen();

}  // namespace quorvel
