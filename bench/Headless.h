// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt benchmarks run headless, without a display or a session.
#include <QByteArray>
#include <sys/stat.h>
#include <unistd.h>

// The offscreen platform unless QT_QPA_PLATFORM names another (xcb, to
// measure on an X server such as Xvfb), and a folder for Qt's run-time
// files where the session gives none (Qt warns otherwise). Call before the
// application object is made.
inline void PrepareHeadlessQt() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = "/tmp/quorvel-bench-runtime-" + QByteArray::number(::getuid());
        ::mkdir(dir.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
}
