// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The moment a window's first picture is on the screen: the window has been
// exposed (mapped, on an X server) and painted, and the event loop has come
// round once more. Written as one byte to a pipe the measuring process
// reads, after which the program ends.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <unistd.h>

class FirstPicture : public QObject {
public:
    FirstPicture(QWidget& window, int pipe) : pipe_(pipe) {
        window.winId();
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            seen_ = true;
            QTimer::singleShot(0, this, [this] {
                const char shown = '1';
                if (::write(pipe_, &shown, 1) != 1) ::_exit(1);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    int pipe_;
    bool seen_ = false;
};
