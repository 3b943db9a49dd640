#include "FInfo.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
}

int TAboutBox::ShowModal() { return exec() == QDialog::Accepted ? 1 : 2; }
