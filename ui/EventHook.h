// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands the events of one object to a function, so each small job a window
// does with another object's events (no tool tips, a pop-up kept hidden, a
// key passed on) sits beside the code it belongs to, instead of in one
// filter for all of them.
#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

namespace quorvel {

class EventHook : public QObject {
public:
    // `handler` sees every event of `watched` before it does; true takes
    // the event. The hook lives as long as `watched`.
    static void Install(QObject* watched, std::function<bool(QEvent*)> handler) {
        watched->installEventFilter(new EventHook(watched, std::move(handler)));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return handler_(event); }

private:
    EventHook(QObject* owner, std::function<bool(QEvent*)> handler) : QObject(owner), handler_(std::move(handler)) {}
    std::function<bool(QEvent*)> handler_;
};

// Takes the tool tips of `watched`: no control of the program shows any.
inline void SuppressToolTips(QObject* watched) {
    EventHook::Install(watched, [](QEvent* event) { return event->type() == QEvent::ToolTip; });
}

}  // namespace quorvel
