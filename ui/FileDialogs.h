// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's open and save dialogs.
#include <string>

class QFileDialog;
class QWidget;

namespace quorvel {

// The two file dialogs of a window, each made when first shown (the first
// screen does not need them), then kept as children of the window named
// "OpenDialog" and "SaveDialog".
class FileDialogs {
public:
    explicit FileDialogs(QWidget* window) : window_(window) {}
    FileDialogs(const FileDialogs&) = delete;
    FileDialogs& operator=(const FileDialogs&) = delete;

    // Shows the open (or save) dialog at the name last chosen in it; the
    // picked path as local 8-bit bytes, or false when the user cancelled.
    bool Pick(bool save, std::string& path);

private:
    QFileDialog* Dialog(bool save);
    bool AnyVisible() const;

    QWidget* window_;
    QFileDialog* open_ = nullptr;
    QFileDialog* save_ = nullptr;
};

}  // namespace quorvel
