// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box.
#include <QDialog>

#include "ModalResult.h"

namespace quorvel {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    // Shows the box modally: OK, or Cancel when closed otherwise.
    ModalResult ShowModal();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool placed_ = false;  // shown once already; later showings keep the place
};

}  // namespace quorvel
