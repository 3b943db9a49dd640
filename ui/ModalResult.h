// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a modal dialog was closed: by its OK (also Enter where the dialog
// makes it act as OK), or in any other way (its cancel button, the title
// bar, Alt+F4).
namespace quorvel {
enum class ModalResult { OK = 1, Cancel = 2 };
}  // namespace quorvel
