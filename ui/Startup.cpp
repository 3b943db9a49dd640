// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include <QApplication>
#include <QFileInfo>

#include "Accessibility.h"
#include "ErrorBox.h"
#include "FMain.h"
#include "QtTranslations.h"
#include "SignalRescue.h"

namespace quorvel {

int RunProgram(const std::function<void(QWidget&)>& shown) {
    // The application's title comes from the name the program file has; the
    // error box shows it as its caption. It is set as the application name,
    // which is also the display name: an explicit display name would make
    // Qt add " — Quorvel" to the title bar of every dialog ("Warnung").
    const QString title = quorvel::ApplicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCoreApplication::setApplicationName(title);
    // The desktop links the windows to the desktop entry and its icon by
    // the entry's id: on Wayland through the application id, on X11
    // through the windows' class (WM_CLASS), which the entry names as its
    // StartupWMClass.
    const QString desktopId = QStringLiteral("org.quorvel.Quorvel");
    QGuiApplication::setDesktopFileName(desktopId);
    // Qt's own dialogs and menus speak the system's language.
    quorvel::InstallQtTranslations();
    // Before any window is made: a screen reader's questions about a text
    // box must not freeze the program.
    quorvel::MendTextBoxes();

    TAddressForm AddressForm;
    // Qt gives every window of the run the class it finds in the
    // application's name when the first window is made: that name is the
    // entry's id for that moment only, so the title stays the program
    // file's name.
    QCoreApplication::setApplicationName(desktopId);
    AddressForm.winId();
    QCoreApplication::setApplicationName(title);
    QApplication::setWindowIcon(AddressForm.windowIcon());
    // A session ended by a signal keeps the unsaved changes in a file.
    quorvel::RescueOnSignals(AddressForm, {AddressForm.Addresses(), CurrentDocument()});

    AddressForm.show();
    if (shown) shown(AddressForm);
    return QApplication::exec();
}

}  // namespace quorvel
