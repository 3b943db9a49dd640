// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressView.h"

#include <QApplication>
#include <QLineEdit>
#include <limits>

#include "AddressEntry.h"
#include "ErrorBox.h"
#include "FData.h"

namespace quorvel {

void AddressView::mousePressEvent(QMouseEvent* event) {
    doubleClicked_ = false;
    QTableView::mousePressEvent(event);
}

void AddressView::mouseDoubleClickEvent(QMouseEvent* event) {
    doubleClicked_ = true;
    QTableView::mouseDoubleClickEvent(event);
}

bool AddressView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A click on the selected row opens the editor a moment later, unless
    // it was the first half of a double click, which opens the data
    // dialog instead; nor may the editor open under a modal window.
    if (trigger == AllEditTriggers && !event && (doubleClicked_ || QApplication::activeModalWidget())) return false;
    if (trigger == EditKeyPressed && index.isValid() && index.column() != FieldName)
        return QTableView::edit(index.siblingAtColumn(FieldName), trigger, event);
    return QTableView::edit(index, trigger, event);
}

QWidget* NameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(std::numeric_limits<int>::max());
    return editor;
}

void NameDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && line->text() != index.data(Qt::EditRole).toString()) {
        bool refused = true;
        RunGuarded(editor->window(), [&] {
            CheckFieldText(kFields[FieldName].Caption, line->text());
            refused = false;
        });
        if (refused) return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace quorvel
