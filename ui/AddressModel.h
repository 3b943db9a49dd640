// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list of addresses as a Qt table model: one row per entry, one column
// per field. It holds no copy: every cell is read from the list when asked
// for and decoded from Windows-1252 on the way. The list tells the model of
// every change, and the model passes on exactly that change, so views keep
// their selection and scroll position across appends, deletes and re-sorts.
#include <QAbstractTableModel>
#include <functional>

#include "AddressList.h"
#include "DocumentState.h"

namespace quorvel {

class AddressModel : public QAbstractTableModel, private ListObserver {
    Q_OBJECT
public:
    // `sortState` gives the sort state in force when the user renames an
    // entry in place.
    AddressModel(AddressList& list, std::function<SortState()> sortState, QObject* parent = nullptr);
    ~AddressModel() override;

    // While `locked` answers true (a print job reads the rows), the name
    // cannot be edited in place.
    void SetLocked(std::function<bool()> locked) { locked_ = std::move(locked); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The in-place rename: only the name column is editable. The typed text
    // becomes the entry's name as it stands; a changed name re-sorts the list.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void RowsAboutToBeAppended(size_t first, size_t count) override;
    void RowsAppended() override;
    void RowAboutToBeRemoved(size_t row) override;
    void RowRemoved() override;
    void AboutToReset() override;
    void ResetDone() override;
    void RowChanged(size_t row) override;
    void AboutToReorder() override;
    void Reordered(const std::vector<uint32_t>& newToOld) override;

    AddressList& list_;
    std::function<SortState()> sortState_;
    std::function<bool()> locked_;
};

}  // namespace quorvel
