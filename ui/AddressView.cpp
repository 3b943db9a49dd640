// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <limits>

#include "Accessibility.h"
#include "AddressEntry.h"
#include "ErrorBox.h"
#include "RefusedInput.h"

namespace quorvel {

AddressView::AddressView(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new NameDelegate(this));
    // Once the rename editor closes, the row is told again, with its new
    // name where it was renamed.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { TellCurrentItem(this); });

    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(EditKeyPressed | SelectedClicked);
    setHorizontalScrollMode(ScrollPerPixel);
    setSortingEnabled(false);

    // The selection shows only while the list has the keyboard focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Inactive, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Inactive, QPalette::Text));
    setPalette(colours);

    // Every row is one line high, so a million rows cost no more than a few.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);

    // The column headers.
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A divider may be dragged below the minimum; the minimum is applied
    // when the mouse button is released.
    header->setMinimumSectionSize(0);
}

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

void AddressView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    auto* names = dynamic_cast<NameDelegate*>(itemDelegate());
    const NameDelegate::Refusal refused = names ? names->TakeRefusal() : NameDelegate::Refusal();
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (hint == QAbstractItemDelegate::RevertModelCache || !line || refused.editor != editor)
        return QTableView::closeEditor(editor, hint);
    // The row being renamed stays the current one (a click on another row
    // would have moved on), and the user sees which character it is, as in
    // the data dialog.
    if (refused.index.isValid() && currentIndex().row() != refused.index.row())
        selectionModel()->setCurrentIndex(refused.index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    line->setFocus(Qt::OtherFocusReason);
    line->setSelection(refused.at, refused.length);
}

QWidget* NameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setMaxLength(std::numeric_limits<int>::max());
        TakeBreaksAsSpaces(line);
    }
    // A screen reader names the editor after its column, as it names a
    // labelled box.
    editor->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
    return editor;
}

void NameDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && line->text() != index.data(Qt::EditRole).toString()) {
        qsizetype at = 0, length = 0;
        bool refused = true;
        RunGuarded(editor->window(), [&] {
            CheckFieldText(kFields[FieldName].Caption, line->text(), &at, &length);
            refused = false;
        });
        if (refused) {
            refusal_ = Refusal{editor, index, int(at), int(length)};
            return;
        }
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace quorvel
