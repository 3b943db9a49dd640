// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileDialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include "EventHook.h"
#include "FileDialogSize.h"

namespace quorvel {

namespace {

// Marks the name completion list of a file dialog that is looked after.
const char* const kCompletionPopup = "quorvelCompletionPopup";

}  // namespace

QFileDialog* FileDialogs::Dialog(bool save) {
    QFileDialog*& made = save ? save_ : open_;
    if (made) return made;
    auto make = [this](const char* name, QFileDialog::AcceptMode mode) {
        // Each starts in the folder the program was started in, not in the
        // one the other dialog went to before this one was made.
        auto* dialog = new QFileDialog(window_, QString(), QDir::currentPath());
        dialog->setObjectName(QLatin1String(name));
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAcceptMode(mode);
        // The open dialog takes names of files that do not exist too; Open
        // then reports the missing file.
        dialog->setFileMode(QFileDialog::AnyFile);
        // The dialog takes the patterns of a choice from the parentheses in
        // its name, and a name without them as a list of patterns. "Alle
        // Dateien" is given "*" that way and then shown without it.
        dialog->setNameFilters({QStringLiteral("Addressdatei (*.csv)"), QStringLiteral("Alle Dateien (*)")});
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            types->setItemText(1, QStringLiteral("Alle Dateien"));
        dialog->setDefaultSuffix(QStringLiteral("csv"));
        FitFileDialog(dialog);
        return dialog;
    };
    // Replacing a file that is there already is the save dialog's own
    // question, in the user's language, with "No" as the answer Enter gives.
    made = save ? make("SaveDialog", QFileDialog::AcceptSave) : make("OpenDialog", QFileDialog::AcceptOpen);
    return made;
}

bool FileDialogs::AnyVisible() const { return (open_ && open_->isVisible()) || (save_ && save_->isVisible()); }

bool FileDialogs::Pick(bool save, std::string& path) {
    QFileDialog* dialog = Dialog(save);
    // The name completion list of the dialog fills in the background. When
    // the name is typed quickly and Enter pressed, the list can still be
    // open, or open only then: it must not stay over the main window and
    // swallow the next click.
    QWidget* completion = nullptr;
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit && edit->completer()) {
        completion = edit->completer()->popup();
        if (!completion->property(kCompletionPopup).toBool()) {
            completion->setProperty(kCompletionPopup, true);
            SuppressToolTips(completion);
            EventHook::Install(completion, [this, completion](QEvent* event) {
                if (event->type() == QEvent::Show && !AnyVisible())
                    QMetaObject::invokeMethod(completion, &QWidget::hide, Qt::QueuedConnection);
                return false;
            });
            // The list closes with its dialog, before the window system
            // gives the keyboard back to the main window: while a list is
            // open, Qt takes no window for active, and the main window
            // would stay inactive, with no screen reader telling it.
            EventHook::Install(dialog, [completion](QEvent* event) {
                if (event->type() == QEvent::Hide && completion->isVisible()) completion->hide();
                return false;
            });
        }
    }
    const QString last = dialog->property("lastChosen").toString();
    if (!last.isEmpty()) dialog->selectFile(last);
    const int result = dialog->exec();
    if (completion) completion->hide();
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    const QString chosen = dialog->selectedFiles().first();
    dialog->setProperty("lastChosen", chosen);
    path = QFile::encodeName(chosen).toStdString();
    return true;
}

}  // namespace quorvel
