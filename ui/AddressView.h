// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's list view and its in-place editor of the name.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <utility>

namespace quorvel {

// The list view: whole rows selected one at a time, each one line high,
// headers that sort but do not move. Only the name can be edited in place:
// the edit key opens the editor on the name of the current row, wherever in
// the row the user clicked last.
class AddressView : public QTableView {
public:
    explicit AddressView(QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // A name the delegate refused keeps its editor open, with the typed
    // text and the refused character selected; Esc still cancels.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool doubleClicked_ = false;
};

// The in-place editor takes a name of any length: Qt's line edit would cut
// it to 32767 characters, and the commit would store the cut name.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A name the address file cannot keep is refused with the error box and
    // changes nothing; the view keeps the editor open.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The editor whose name was refused last (once): the view keeps it open.
    struct Refusal {
        QPointer<QWidget> editor;
        QPersistentModelIndex index;
        int at = 0, length = 0;  // the refused character in the editor's text
    };
    Refusal TakeRefusal() const { return std::exchange(refusal_, Refusal()); }

private:
    mutable Refusal refusal_;
};

}  // namespace quorvel
