// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest's main with a QApplication, so the window tests drive real
// widgets. Runs headless: QT_QPA_PLATFORM defaults to offscreen.
#include <QApplication>
#include <gtest/gtest.h>

#include "Accessibility.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorvel"));
    // The text boxes answer assistive tools as in the program.
    quorvel::MendTextBoxes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
