#pragma once
// The Qt benchmarks run headless, without a display or a session.
#include <QByteArray>
#include <sys/stat.h>
#include <unistd.h>

// The offscreen platform, and a folder for Qt's run-time files where the
// session gives none (Qt warns otherwise). Call before the application
// object is made.
inline void PrepareHeadlessQt() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = "/tmp/quorvel-bench-runtime-" + QByteArray::number(::getuid());
        ::mkdir(dir.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
}
