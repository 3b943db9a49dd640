#include "FData.h"

TDataForm::TDataForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DataForm"));
}

void TDataForm::ClearEntry() {}
void TDataForm::LoadEntry(const quorvel::AddressEntry&) {}
quorvel::AddressEntry TDataForm::StoreEntry() const { return {}; }
int TDataForm::ShowModal() { return exec() == QDialog::Accepted ? 1 : 2; }
