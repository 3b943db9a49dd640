// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressModel.h"

#include "Cp1252.h"
#include "ErrorBox.h"
#include "LongFields.h"

namespace quorvel {

// Puts the address list behind Qt's model protocol. Reads go straight from a row and column to the
// list, while changes come back through the observer calls, which work in pairs: the first half
// must run before the list alters its rows and the second after, because Qt's begin and end calls
// bracket the change. The constructor registers with the list and the destructor signs off, so the
// list has to outlive the model.
AddressModel::AddressModel(AddressList& list, std::function<SortState()> sortState, QObject* parent)
    : QAbstractTableModel(parent), list_(list), sortState_(std::move(sortState)) {
    list_.SetObserver(this);
}

AddressModel::~AddressModel() { list_.SetObserver(nullptr); }

int AddressModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no rows beneath them.
    return parent.isValid() ? 0 : static_cast<int>(list_.Count());
}

int AddressModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FieldCount;
}

QVariant AddressModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    std::string_view field = list_.Field(static_cast<size_t>(index.row()), index.column());
    // A cell shows the start of a huge field; the editor gets all of it.
    if (role == Qt::DisplayRole) field = field.substr(0, kShownCharacters);
    return FromCp1252(field);
}

QVariant AddressModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FieldCount)
        return QVariant();
    return FromCp1252(kFields[section].Caption);
}

Qt::ItemFlags AddressModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A name too long to edit (LongFields.h) is not renamed in place.
    if (index.column() == FieldName && !(locked_ && locked_()) &&
        list_.Name(static_cast<size_t>(index.row())).size() <= kLongestEditable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool AddressModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != FieldName || role != Qt::EditRole) return false;
    // Asked again although flags() already withholds editing: an editor opened before the lock can
    // still commit afterwards.
    if (locked_ && locked_()) return false;
    // Turns true only once SetName has returned, so a conversion or rename that throws reports
    // false to the view.
    bool stored = false;
    // Called from the view when the editor commits, i.e. from the event loop.
    RunGuarded(nullptr, [&] {
        list_.SetName(static_cast<size_t>(index.row()), ToCp1252(value.toString()), sortState_());
        stored = true;
    });
    return stored;
}

void AddressModel::RowsAboutToBeAppended(size_t first, size_t count) {
    // Qt takes the last row inclusively: first 10 and count 3 give rows 10 to 12. The count must
    // be at least 1.
    beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(first + count - 1));
}

void AddressModel::RowsAppended() { endInsertRows(); }

void AddressModel::RowAboutToBeRemoved(size_t row) {
    beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
}

void AddressModel::RowRemoved() { endRemoveRows(); }

void AddressModel::AboutToReset() { beginResetModel(); }

void AddressModel::ResetDone() { endResetModel(); }

void AddressModel::RowChanged(size_t row) {
    const int r = static_cast<int>(row);
    emit dataChanged(index(r, 0), index(r, FieldCount - 1), {Qt::DisplayRole, Qt::EditRole});
}

void AddressModel::AboutToReorder() {
    // Sent while the old order still stands, so that views can save their places as persistent
    // indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void AddressModel::Reordered(const std::vector<uint32_t>& newToOld) {
    // Only the rows move: every persistent index (the selection, the current
    // row, an open editor) follows its row to the new place.
    std::vector<uint32_t> oldToNew(newToOld.size());
    // Inverts the permutation: newToOld {2, 0, 1} gives oldToNew {1, 2, 0}, so old row 2 moves to
    // row 0.
    for (size_t i = 0; i < newToOld.size(); ++i) oldToNew[newToOld[i]] = static_cast<uint32_t>(i);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& p : from) {
        const size_t oldRow = static_cast<size_t>(p.row());
        to.append(oldRow < oldToNew.size() ? index(static_cast<int>(oldToNew[oldRow]), p.column())
                                           : QModelIndex());
    }
    // Must precede layoutChanged, on which views read their persistent indexes again; `from` and
    // `to` match entry by entry.
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace quorvel
