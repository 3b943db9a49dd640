// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFont>

namespace quorvel {

// The font the windows and the printed page are designed for: "MS Sans
// Serif" at 8 points, or the system's sans-serif at 8 points where that
// font is not installed.
QFont DesignFont();

}  // namespace quorvel
