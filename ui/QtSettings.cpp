// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSettings.h"

#include <QSettings>
#include <QString>

namespace quorvel {

void KeepNoQtSettings() {
    // A settings file is created below its folder, which Qt makes first
    // where it is missing. /dev/null is a file, never a folder: no folder
    // can be made there and no file opened below it, so Qt's settings
    // write nothing and find nothing, without an error shown anywhere.
    const QString nowhere = QStringLiteral("/dev/null");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

}  // namespace quorvel
