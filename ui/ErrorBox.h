// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's one error handler. Every event handler runs inside
// RunGuarded, so a failure ends the handler where it happened, shows the
// error box, and the event loop goes on with whatever state was reached.
// No exception ever crosses Qt's event loop.
#include <QString>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "Errors.h"

class QWidget;

namespace quorvel {

// The title of the application as derived from the executable's file name:
// cut before the first ".", the first character as it stands and every one
// after it in lower case ("REVUZAZI.EXE" gives "Revuzazi", "quorvel" stays
// "quorvel").
QString ApplicationTitle(const QString& executableFileName);

// Shows the error box: critical icon, one OK button, the application's
// display name as caption, `message` (Windows-1252 bytes) with the full-stop
// rule applied. Returns when the user closes it.
void ShowErrorBox(QWidget* parent, const std::string& message);

// The same for a message that names characters Windows-1252 lacks.
void ShowErrorText(QWidget* parent, const QString& message);

// Text typed into a field that the address file cannot keep, with a German
// message that shows the refused character as it is (which Windows-1252
// may lack): the error box shows Text(); Message() says the same in
// Windows-1252, with "?" where a character is lacking.
class ERefusedInput : public EInputError {
public:
    explicit ERefusedInput(const QString& text);
    const QString& Text() const noexcept { return text_; }

private:
    QString text_;
};

// A library's message (in the locale's 8-bit encoding) as Windows-1252.
std::string MessageFromLocal8Bit(const char* what);

// Runs `handler`; whatever it throws is shown in the error box and stops
// there.
template <class F>
void RunGuarded(QWidget* parent, F&& handler) noexcept {
    try {
        try {
            std::forward<F>(handler)();
        } catch (const ERefusedInput& e) {
            ShowErrorText(parent, e.Text());
        } catch (const Error& e) {
            ShowErrorBox(parent, e.Message());
        } catch (const std::bad_alloc&) {
            ShowErrorBox(parent, "Zu wenig Arbeitsspeicher");
        } catch (const std::exception& e) {
            ShowErrorBox(parent, MessageFromLocal8Bit(e.what()));
        } catch (...) {
            ShowErrorBox(parent, "Unbekannter Fehler");
        }
    } catch (...) {
        // Showing the box itself failed (out of memory): nothing more can
        // be said, and the loop must go on.
    }
}

}  // namespace quorvel
