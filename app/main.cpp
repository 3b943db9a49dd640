// Quorvel: sets up the application, creates its three windows and runs the
// event loop until the main window closes.
#include <QApplication>

#include "Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return quorvel::RunProgram();
}
