// Quorvel: sets up the application, creates its three windows and runs the
// event loop until the main window closes.
#include <QApplication>
#include <QFileInfo>

#include "ErrorBox.h"
#include "FData.h"
#include "FInfo.h"
#include "FMain.h"
#include "QtTranslations.h"
#include "SignalRescue.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application's title comes from the name the program file has; the
    // error box shows it as its caption. It is set as the application name,
    // which is also the display name: an explicit display name would make
    // Qt add " — Quorvel" to the title bar of every dialog ("Warnung").
    QCoreApplication::setApplicationName(
        quorvel::ApplicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    // Qt's own dialogs and menus speak the system's language.
    quorvel::InstallQtTranslations();

    TAddressForm AddressForm;
    QApplication::setWindowIcon(AddressForm.windowIcon());
    TDataForm DataForm(&AddressForm);
    TAboutBox AboutBox(&AddressForm);
    AddressForm.SetDialogs(&DataForm, &AboutBox);
    // A session ended by a signal keeps the unsaved changes in a file.
    quorvel::RescueOnSignals(AddressForm);

    AddressForm.show();
    return QApplication::exec();
}
