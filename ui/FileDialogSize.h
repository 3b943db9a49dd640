// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size the open and save dialogs first open at.

class QFileDialog;

namespace quorvel {

// Widens the columns of the dialog's detail list (name, size, type, date)
// to the widest texts they show in the user's language, its side bar to
// its entries, and the dialog to hold both: Qt sizes them for English
// texts, which cuts "392 Bytes" or "CSV-Dokument" on a German desktop.
// Call once, after the dialog is made and before its first showing.
void FitFileDialog(QFileDialog* dialog);

}  // namespace quorvel
