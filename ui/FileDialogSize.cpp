// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileDialogSize.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <initializer_list>

namespace quorvel {

namespace {

// The widest of the texts in the view's font, with the room a cell leaves
// around its text.
int Widest(const QAbstractItemView* view, const QStringList& texts) {
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return widest + 2 * margin + metrics.averageCharWidth();
}

// What the size column shows: the widest of each unit, in the system's
// language, as Qt's file list writes it.
QStringList SizeTexts() {
    const QLocale locale = QLocale::system();
    QStringList texts;
    texts << locale.formattedDataSize(1023);  // "1.023 Bytes"
    // 1023.98 of each larger unit, "1.023,98 KiB" and on.
    for (const int shift : {10, 20, 30, 40})
        texts << locale.formattedDataSize((qint64(1023) << shift) + (qint64(1000) << (shift - 10)));
    return texts;
}

// What the type column shows for the files the dialogs list most: address
// files, text, folders and files of no known kind.
QStringList TypeTexts() {
    const QMimeDatabase types;
    QStringList texts;
    for (const char* name : {"text/csv", "text/plain", "application/octet-stream", "application/x-zerosize"})
        texts << types.mimeTypeForName(QLatin1String(name)).comment();
    texts << QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
    return texts;
}

// What the date column shows: a date and time with two-digit parts
// throughout, in the system's short format.
QStringList DateTexts() {
    const QLocale locale = QLocale::system();
    return {locale.toString(QDateTime(QDate(2028, 12, 28), QTime(22, 58, 58)), QLocale::ShortFormat)};
}

}  // namespace

void FitFileDialog(QFileDialog* dialog) {
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!tree || !sidebar || !splitter || splitter->count() != 2) return;
    dialog->ensurePolished();

    QHeaderView* header = tree->header();
    const QStringList columns[] = {{}, SizeTexts(), TypeTexts(), DateTexts()};
    int listWidth = 0;
    for (int c = 0; c < header->count(); ++c) {
        int width = std::max(header->sectionSize(c), header->sectionSizeHint(c));
        if (c < 4 && !columns[c].isEmpty()) width = std::max(width, Widest(tree, columns[c]));
        header->resizeSection(c, width);
        if (!header->isSectionHidden(c)) listWidth += width;
    }
    listWidth += 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();

    // The side bar's entries (the computer, the home folder) uncut, beside
    // a scroll bar should the list grow.
    const int sideWidth = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() +
                          sidebar->verticalScrollBar()->sizeHint().width();

    // The dialog grows to hold both panes side by side, within the screen.
    // The splitter lays out its panes only once shown, so the room around
    // it is taken from its own place in the dialog.
    dialog->layout()->activate();
    const int around = dialog->width() - splitter->width();
    int width = std::max(dialog->width(), around + sideWidth + splitter->handleWidth() + listWidth);
    if (const QScreen* screen = dialog->screen()) width = std::min(width, screen->availableGeometry().width());
    dialog->resize(width, dialog->height());
    splitter->setSizes({sideWidth, std::max(0, width - around - splitter->handleWidth() - sideWidth)});
}

}  // namespace quorvel
