// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Quorvel: sets up the application, creates its three windows and runs the
// event loop until the main window closes.
#include <QApplication>

#include "Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return quorvel::RunProgram();
}
