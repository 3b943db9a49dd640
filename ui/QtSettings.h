// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program keeps no settings, and Qt's widgets keep none for it either.

namespace quorvel {

// Qt's file dialog writes its state (the folders visited, the width of its
// side bar, its columns) into a settings file of Qt's own in the user's
// configuration folder when it is destroyed, and reads that file back when
// it is made. From this call on the process's Qt settings have no file to
// go to: nothing is written and nothing read, so every dialog starts with
// Qt's defaults and its state lives for the run only. Call before the
// first dialog is made; it lasts for the whole process.
void KeepNoQtSettings();

}  // namespace quorvel
