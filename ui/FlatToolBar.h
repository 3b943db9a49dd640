// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's tool bar as drawn: flat, with etched edge lines.
#include <QPainter>
#include <QToolBar>

namespace quorvel {

// The flat tool bar, with etched edge lines along the top and the bottom.
class FlatToolBar : public QToolBar {
public:
    explicit FlatToolBar(QWidget* parent) : QToolBar(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        for (const int y : {0, height() - 2}) {
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(0, y, width() - 1, y);
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(0, y + 1, width() - 1, y + 1);
        }
    }
};

}  // namespace quorvel
