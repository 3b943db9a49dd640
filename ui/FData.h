#pragma once
// The data entry dialog.
#include <QDialog>

#include "AddressEntry.h"

class TDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TDataForm(QWidget* parent = nullptr);

    // Empties the dialog for a new entry (the birthday picker shows today).
    void ClearEntry();
    // Fills the dialog from an entry; throws quorvel::EConvertError when
    // the birthday text is no valid date.
    void LoadEntry(const quorvel::AddressEntry& entry);
    // The dialog's eight values, the birthday as "dd.mm.yy".
    quorvel::AddressEntry StoreEntry() const;

    // Shows the dialog modally: 1 for OK, 2 for cancel.
    int ShowModal();
};
