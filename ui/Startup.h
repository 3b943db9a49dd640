// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's start-up, after the application object is made.
#include <functional>

class QWidget;

namespace quorvel {

// Gives the application its title, loads Qt's translations, creates the
// three windows, shows the main window and runs the event loop until it
// closes; returns the loop's exit code. `shown`, when given, is called
// with the main window right after it was asked to show, so a measurement
// can watch for its first picture.
int RunProgram(const std::function<void(QWidget&)>& shown = {});

}  // namespace quorvel
