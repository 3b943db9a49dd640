// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QList>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QTableView>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "Accessibility.h"
#include "AddressFile.h"
#include "AddressModel.h"
#include "AddressView.h"
#include "DesignFont.h"
#include "ErrorBox.h"
#include "EventHook.h"
#include "FData.h"
#include "FlatToolBar.h"
#include "FInfo.h"
#include "ModalResult.h"
#include "Ordering.h"
#include "PixelArt.h"
#include "QtSettings.h"
#include "ScreenFit.h"
#include "WaitCursor.h"

// Resources of a static library are only linked in when asked for by name.
static void InitResources() { Q_INIT_RESOURCE(quorvel); }

namespace quorvel {

namespace {

// The open document: where it was loaded from or goes to, whether it has
// unsaved changes, and how the list is ordered.
quorvel::DocumentState Document;

constexpr int kMinimumColumnWidth = 60;

// Whether a command changes the list. The print job reads the rows by
// position while events run, so such commands wait until it is done.
constexpr bool kChangesList = true;

// A shortcut as the menus show it, with the German key names:
// Ctrl+N gives "Strg+N", Shift+Ctrl+F5 gives "Umsch+Strg+F5".
QString GermanShortcutText(const QKeySequence& shortcut) {
    if (shortcut.isEmpty()) return QString();
    const QKeyCombination key = shortcut[0];
    QString text;
    if (key.keyboardModifiers() & Qt::ShiftModifier) text += QStringLiteral("Umsch+");
    if (key.keyboardModifiers() & Qt::ControlModifier) text += QStringLiteral("Strg+");
    if (key.keyboardModifiers() & Qt::AltModifier) text += QStringLiteral("Alt+");
    return text + QKeySequence(key.key()).toString(QKeySequence::PortableText);
}

// The application's session manager putting the desktop's question.
class SessionManagerRequest : public quorvel::SessionEndRequest {
public:
    explicit SessionManagerRequest(QSessionManager& manager) : manager_(manager) {}
    bool AllowsInteraction() override { return manager_.allowsInteraction(); }
    void Release() override { manager_.release(); }
    void Cancel() override { manager_.cancel(); }

private:
    QSessionManager& manager_;
};

}  // namespace

const quorvel::DocumentState& CurrentDocument() { return Document; }

TAddressForm::TAddressForm(QWidget* parent, quorvel::DateSettings dates) : QMainWindow(parent) {
    InitResources();
    setObjectName(QStringLiteral("AddressForm"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setFont(quorvel::DesignFont());
    setWindowIcon(QIcon(QStringLiteral(":/quorvel/quorvel.png")));
    // The designed outer size of 721 x 454 is this client area (menu, tool
    // bar and list) inside a 4-pixel frame and a 19-pixel title bar; the
    // window manager adds its own frame around it.
    move(270, 129);
    resize(713, 427);
    // Where the designed place reaches past the free area of the screen (a
    // small screen, or one scaled by 1.5 or 2), the window is moved, and if
    // need be shrunk, to fit it when it is first shown.
    quorvel::EventHook::Install(this, [this, first = true](QEvent* event) mutable {
        if (event->type() == QEvent::Show && first) {
            first = false;
            quorvel::FitIntoScreen(this, true);
        }
        return false;
    });
    // So do the file dialogs, the questions and the birthday's calendar.
    quorvel::KeepDialogsInsideScreen();
    // The tool bar is fixed, so it offers no menu to hide it.
    setContextMenuPolicy(Qt::NoContextMenu);

    printer_ = std::make_unique<quorvel::AddressPrinter>();
    CreateCommands();
    CreateMenu();
    CreateToolBar();
    CreateList();
    // The file dialogs are made when first shown: the first screen does not
    // need them. Their state lives for the run only.
    quorvel::KeepNoQtSettings();
    // The dialogs come after the window, as its own.
    DataForm = new TDataForm(this, std::move(dates));
    AboutBox = new TAboutBox(this);
    FormCreate();
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        SessionManagerRequest request(manager);
        CommitData(request);
    });
}

TAddressForm::~TAddressForm() {
    LVAddressen->setModel(nullptr);
}

void TAddressForm::closeEvent(QCloseEvent* event) {
    // Exit has asked already; the title bar, Alt+F4 and the desktop ask here,
    // so unsaved changes are never dropped without a word.
    bool mayClose = closeConfirmed_ && !Printing();
    if (!closeConfirmed_) quorvel::RunGuarded(this, [&] { mayClose = QueryClose(); });
    closeConfirmed_ = false;
    if (!mayClose) {
        event->ignore();
        ReturnFocusToList();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TAddressForm::QueryClose() {
    if (Printing()) return false;  // the window owns the rows the job reads
    return ConfirmDiscardChanges();
}

void TAddressForm::CommitData(quorvel::SessionEndRequest& request) {
    // The desktop asks before it logs out or shuts down. Unsaved changes get
    // the same question as Exit; where the session allows no question, the
    // log-out is refused rather than the changes dropped.
    if (!Document.Modified && !Printing()) return;
    bool mayQuit = false;
    if (request.AllowsInteraction()) {
        quorvel::RunGuarded(this, [&] { mayQuit = QueryClose(); });
        request.Release();
    }
    if (mayQuit)
        closeConfirmed_ = true;  // the window's close that follows asks nothing more
    else
        request.Cancel();
}

void TAddressForm::SetPrinter(std::unique_ptr<quorvel::AddressPrinter> printer) {
    if (!Printing()) printer_ = std::move(printer);
}

void TAddressForm::CreateCommands() {
    // The command glyphs, by the index the table below gives each command.
    QList<QIcon> glyphs;
    for (const char* name : {"glyph0_new", "glyph1_open", "glyph2_save", "glyph3_print", "glyph4_add",
                             "glyph5_edit", "glyph6_delete"})
        glyphs.append(quorvel::PixelArtIcon(QStringLiteral(":/quorvel/%1.png").arg(QLatin1String(name))));
    struct Command {
        QAction*& action;
        const char* name;
        const char* caption;
        int glyph;
        QKeySequence shortcut;
        bool changesList;
        void (TAddressForm::*handler)();
    };
    const Command commands[] = {
        {FileNewCmd, "FileNewCmd", "&New", 0, QKeySequence(Qt::CTRL | Qt::Key_N),
         kChangesList, &TAddressForm::FileNewCmdExecute},
        {FileOpenCmd, "FileOpenCmd", "&Open...", 1,
         QKeySequence(Qt::CTRL | Qt::Key_O), kChangesList, &TAddressForm::FileOpenCmdExecute},
        {FileSaveCmd, "FileSaveCmd", "&Save", 2, QKeySequence(Qt::CTRL | Qt::Key_S),
         !kChangesList, &TAddressForm::FileSaveCmdExecute},
        {FileSaveAsCmd, "FileSaveAsCmd", "Save &As...", -1,
         QKeySequence(), !kChangesList, &TAddressForm::FileSaveAsCmdExecute},
        // A second Print while a job runs is refused by the printer itself.
        {FilePrintCmd, "FilePrintCmd", "&Print", 3, QKeySequence(Qt::CTRL | Qt::Key_P),
         !kChangesList, &TAddressForm::FilePrintCmdExecute},
        // Closing waits for the job (QueryClose).
        {FileExitCmd, "FileExitCmd", "E&xit", -1, QKeySequence(Qt::ALT | Qt::Key_X),
         !kChangesList, &TAddressForm::FileExitCmdExecute},
        {EditAddCmd, "EditAddCmd", "&Add", 4, QKeySequence(Qt::CTRL | Qt::Key_A), kChangesList,
         &TAddressForm::EditAddCmdExecute},
        {EditEditCmd, "EditEditCmd", "&Edit", 5, QKeySequence(Qt::CTRL | Qt::Key_E), kChangesList,
         &TAddressForm::EditEditCmdExecute},
        {EditDeleteCmd, "EditDeleteCmd", "&Delete", 6, QKeySequence(Qt::CTRL | Qt::Key_D),
         kChangesList, &TAddressForm::EditDeleteCmdExecute},
    };
    for (const Command& c : commands) {
        QAction* action = new QAction(this);
        action->setObjectName(QLatin1String(c.name));
        if (c.glyph >= 0) action->setIcon(glyphs.at(c.glyph));
        // The menus show the shortcut with German key names; a text after a
        // tab takes the place of the one Qt would derive from the key.
        QString text = QLatin1String(c.caption);
        if (!c.shortcut.isEmpty()) text += QLatin1Char('\t') + GermanShortcutText(c.shortcut);
        action->setText(text);
        action->setShortcut(c.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        const auto handler = c.handler;
        const bool changesList = c.changesList;
        connect(action, &QAction::triggered, this,
                [this, handler, changesList] { RunCommand(changesList, [&] { (this->*handler)(); }); });
        // Shortcuts work anywhere in the window, whatever has the focus.
        addAction(action);
        c.action = action;
    }

    HelpAboutItem = new QAction(QStringLiteral("&About..."), this);
    HelpAboutItem->setObjectName(QStringLiteral("HelpAboutItem"));
    connect(HelpAboutItem, &QAction::triggered, this, [this] { RunCommand(!kChangesList, [this] { HelpAboutItemClick(); }); });
}

void TAddressForm::RunCommand(bool changesList, const std::function<void()>& command) {
    if (changesList && Printing()) return;  // the list stays as the print job reads it
    // A command that opened a window (a file dialog, the data dialog, the
    // About box, a question, the error box) gives the keyboard back to the
    // list when it ends, however that window was closed.
    const bool outermost = commandDepth_++ == 0;
    if (outermost) leftWindow_ = false;
    quorvel::RunGuarded(this, command);
    --commandDepth_;
    if (outermost && leftWindow_) ReturnFocusToList();
}

void TAddressForm::ReturnFocusToList() {
    // Once the closed window's last events are handled. Qt does not always
    // give the activation back to this window: after a file dialog closed
    // by Enter while its name completion list was open, no window of the
    // program is active, and the list would wait for keys that never come.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || isMinimized() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        const bool active = isActiveWindow();
        quorvel::ReactivateWindow(this);
        LVAddressen->setFocus(Qt::ActiveWindowFocusReason);
        // An activation tells about the current row itself (below).
        if (active) quorvel::TellCurrentItem(LVAddressen);
    });
}

void TAddressForm::CreateMenu() {
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    auto separator = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QLatin1String(name)); };

    FileMenu = MainMenu->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    FileMenu->addActions({FileNewCmd, FileOpenCmd, FileSaveCmd, FileSaveAsCmd});
    separator(FileMenu, "N1");
    FileMenu->addAction(FilePrintCmd);
    separator(FileMenu, "N2");
    FileMenu->addAction(FileExitCmd);

    EditMenu = MainMenu->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    EditMenu->addActions({EditAddCmd, EditEditCmd});
    separator(EditMenu, "N3");
    EditMenu->addAction(EditDeleteCmd);

    HelpMenu = MainMenu->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    HelpMenu->addAction(HelpAboutItem);
    // Assistive tools name each menu by its caption.
    for (QMenu* menu : {FileMenu, EditMenu, HelpMenu}) menu->setAccessibleName(menu->title().remove(QLatin1Char('&')));
}

void TAddressForm::CreateToolBar() {
    ToolBar = new quorvel::FlatToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Buttons 23 x 22 side by side from an indent of 4, with an edge line
    // along the top and the bottom: 34 high in all.
    ToolBar->layout()->setSpacing(0);
    ToolBar->layout()->setContentsMargins(4, 4, 4, 4);
    ToolBar->setFixedHeight(34);
    addToolBar(Qt::TopToolBarArea, ToolBar);

    auto button = [this](QAction* action, const char* name) {
        ToolBar->addAction(action);
        QWidget* b = ToolBar->widgetForAction(action);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(23, 22);
    };
    auto separator = [this](const char* name, int width) {
        auto* line = new quorvel::AccessibleFrame(QAccessible::Separator);
        line->setObjectName(QLatin1String(name));
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setFixedSize(width, 22);
        ToolBar->addWidget(line);
    };
    button(FileNewCmd, "TBFileNew");
    button(FileOpenCmd, "TBFileOpen");
    button(FileSaveCmd, "TBFileSave");
    separator("ToolButton1", 8);
    button(FilePrintCmd, "TBFilePrint");
    separator("ToolButton2", 9);
    button(EditAddCmd, "TBEditAdd");
    button(EditEditCmd, "TBEditEdit");
    separator("ToolButton3", 8);
    button(EditDeleteCmd, "TBEditDelete");
    // No tooltips, on these buttons nor on the overflow button shown when the
    // window is too narrow for all.
    quorvel::SuppressToolTips(ToolBar);
    for (QToolButton* b : ToolBar->findChildren<QToolButton*>()) quorvel::SuppressToolTips(b);
    // The button Qt shows for the buttons a narrow window has no room for
    // is a check box to assistive tools; it gets a name like every control.
    if (auto* more = ToolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QString::fromUtf16(u"Weitere Schaltfl\u00E4chen"));
}

void TAddressForm::CreateList() {
    LVAddressen = new quorvel::AddressView(this);
    LVAddressen->setObjectName(QStringLiteral("LVAddressen"));
    // What assistive tools call the list.
    LVAddressen->setAccessibleName(QStringLiteral("Adressen"));
    model_ = std::make_unique<quorvel::AddressModel>(addresses_, [] { return Document.Sort(); });
    model_->SetLocked([this] { return Printing(); });
    LVAddressen->setModel(model_.get());
    QHeaderView* header = LVAddressen->horizontalHeader();
    for (int i = 0; i < quorvel::FieldCount; ++i) LVAddressen->setColumnWidth(i, quorvel::kFields[i].Width);
    quorvel::EventHook::Install(header->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease) ApplyMinimumColumnWidths();
        return event->type() == QEvent::ToolTip;
    });
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { RunCommand(kChangesList, [&] { LVAddressenColumnClick(column); }); });

    connect(LVAddressen, &QAbstractItemView::doubleClicked, this,
            [this] { RunCommand(!kChangesList, [this] { LVAddressenDblClick(); }); });
    quorvel::EventHook::Install(LVAddressen, [this](QEvent* event) {
        // Keys of the rename editor reach the list too, once the editor has
        // passed them on; they belong to the editor, not to the commands.
        // The list's own handling of the key runs as well.
        if (event->type() == QEvent::KeyPress && LVAddressen->hasFocus()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            RunCommand(!kChangesList, [&] { LVAddressenKeyDown(key->key(), key->modifiers()); });
        }
        return false;
    });

    setCentralWidget(LVAddressen);
    LVAddressen->setFocus();
    // The list has the keyboard focus whenever the window is activated.
    quorvel::EventHook::Install(this, [this](QEvent* event) {
        if (event->type() == QEvent::WindowActivate) {
            // A rename the error box refused keeps the keyboard in its
            // editor, which lies inside the list.
            auto* editor = qobject_cast<QLineEdit*>(focusWidget());
            if (editor && editor->isVisible() && LVAddressen->isAncestorOf(editor)) return false;
            LVAddressen->setFocus(Qt::ActiveWindowFocusReason);
            // Assistive tools hear the window and the current row, not only
            // the list's name.
            quorvel::TellWindowActive(this);
            quorvel::TellCurrentItem(LVAddressen);
        }
        return false;
    });
    // Any window of the program taking the keyboard (a dialog, a question,
    // the error box) means the list must get it back afterwards.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window != windowHandle()) leftWindow_ = true;
    });
}

void TAddressForm::FormCreate() { Document = quorvel::DocumentState(); }

void TAddressForm::ApplyMinimumColumnWidths() {
    QHeaderView* header = LVAddressen->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        if (header->sectionSize(i) < kMinimumColumnWidth) header->resizeSection(i, kMinimumColumnWidth);
}

int TAddressForm::SelectedRow() const {
    const QModelIndexList rows = LVAddressen->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// --- File commands -------------------------------------------------------

bool TAddressForm::ConfirmDiscardChanges() {
    if (!Document.Modified) return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warnung"),
                    QString::fromUtf16(u"Sollen alle \u00C4nderungen verworfen werden?"));
    box.setObjectName(QStringLiteral("DiscardPrompt"));
    // One role for all three keeps them in this order on every desktop.
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::ActionRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::ActionRole);
    yes->setObjectName(QStringLiteral("Yes"));
    no->setObjectName(QStringLiteral("No"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    // Enter out of habit keeps the work: "&Nein" saves it.
    box.setDefaultButton(no);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) return true;
    if (box.clickedButton() == no) {
        FileSaveCmdExecute();
        return !Document.Modified;
    }
    return false;
}

void TAddressForm::FileNewCmdExecute() {
    if (!ConfirmDiscardChanges()) return;
    addresses_.Clear();
    Document = quorvel::DocumentState();
    fileSeen_ = quorvel::FileIdentity();
    // Nothing else would tell a screen reader that the rows it read are gone.
    quorvel::TellCurrentItem(LVAddressen);
}

void TAddressForm::FileOpenCmdExecute() {
    if (!ConfirmDiscardChanges()) return;
    std::string path;
    if (fileDialogs_.Pick(false, path)) {
        quorvel::FileResult read;
        {
            quorvel::WaitCursor wait(this);
            read = quorvel::LoadAddressFile(addresses_, path, Document.Sort());
        }
        // A file that could not be opened changes nothing, as if Open had
        // been cancelled: the list, its name and state, and the file Save
        // checks stay, so the next Save goes where the list came from.
        if (read.Done == quorvel::Reached::Nothing) read.Raise();
        fileSeen_ = read.File;
        // The list holds only what was read before a failure: saving it
        // under this name would cut the file down to that part, so it has
        // none, and Save asks for one.
        Document.FileName = read.Done == quorvel::Reached::All ? path : std::string();
        read.Raise();
        // The row a screen reader tells after Open is the selected one, so
        // Enter and Ctrl+E act on what was heard.
        if (model_->rowCount() > 0) LVAddressen->setCurrentIndex(model_->index(0, quorvel::FieldName));
    }
    // The rows keep the order they were read in; only the state is reset.
    Document.Modified = false;
    Document.ResetSort();
}

void TAddressForm::FileSaveCmdExecute() {
    if (Document.FileName.empty()) {
        FileSaveAsCmdExecute();
        return;
    }
    // Another file at the name than the one last read or written (someone
    // else saved, or a program replaced or appended to it) is replaced only
    // when the user says so; the question is asked again should it change
    // once more while it is open.
    quorvel::FileIdentity seen = fileSeen_;
    for (;;) {
        quorvel::FileResult written;
        {
            quorvel::WaitCursor wait(this);
            written = quorvel::SaveAddressFile(addresses_, Document.FileName, seen);
        }
        written.Raise();
        seen = written.File;
        if (!written.Changed) break;
        if (!ConfirmReplaceChangedFile()) return;
    }
    fileSeen_ = seen;
    Document.Modified = false;
}

bool TAddressForm::ConfirmReplaceChangedFile() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warnung"),
                    QString::fromUtf16(u"Die Datei \u201E%1\u201C ist nicht mehr so, wie Quorvel sie zuletzt "
                                       u"gelesen oder gespeichert hat: Jemand anderes oder ein anderes Programm hat "
                                       u"sie inzwischen ge\u00E4ndert, ersetzt oder angelegt.\n\nSoll sie trotzdem "
                                       u"durch diese Liste ersetzt werden? Was jetzt in der Datei steht, geht dabei "
                                       u"verloren.")
                        .arg(QFile::decodeName(Document.FileName.c_str())),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("ChangedFilePrompt"));
    box.setTextFormat(Qt::PlainText);  // a file name with "<" must not turn into markup
    QPushButton* replace = box.addButton(QStringLiteral("&Ersetzen"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::ActionRole);
    replace->setObjectName(QStringLiteral("Replace"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    // The safe answer is the one Enter and Esc give.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
}

void TAddressForm::FileSaveAsCmdExecute() {
    std::string path;
    if (!fileDialogs_.Pick(true, path)) return;
    Document.FileName = path;
    // The save dialog has asked before a file there is replaced.
    fileSeen_ = quorvel::FileIdentity();
    FileSaveCmdExecute();
}

void TAddressForm::FilePrintCmdExecute() {
    printer_->Print(addresses_);
}

void TAddressForm::FileExitCmdExecute() {
    if (!QueryClose()) return;
    closeConfirmed_ = true;
    close();
}

void TAddressForm::MarkModified() {
    Document.Modified = true;
    // An answer given at a log-out that did not happen after all does not
    // cover changes made since.
    closeConfirmed_ = false;
}

// --- Entry commands ------------------------------------------------------

void TAddressForm::EditAddCmdExecute() {
    const size_t row = addresses_.AppendEmpty();
    DataForm->ClearEntry();
    if (DataForm->ShowModal() == ModalResult::OK) {
        // The new entry is the row told next, wherever the re-sort puts it;
        // the selection stays where it was.
        const QPersistentModelIndex added = model_->index(static_cast<int>(row), quorvel::FieldName);
        addresses_.StoreEntry(row, DataForm->StoreEntry(), Document.Sort());
        MarkModified();
        LVAddressen->selectionModel()->setCurrentIndex(added, QItemSelectionModel::NoUpdate);
    } else {
        addresses_.Delete(row);
    }
}

void TAddressForm::EditEditCmdExecute() {
    int row = SelectedRow();
    if (row < 0) return;
    DataForm->LoadEntry(addresses_.Entry(static_cast<size_t>(row)));
    if (DataForm->ShowModal() != ModalResult::OK) return;
    row = SelectedRow();
    if (row < 0) return;
    addresses_.StoreEntry(static_cast<size_t>(row), DataForm->StoreEntry(), Document.Sort());
    MarkModified();
}

void TAddressForm::EditDeleteCmdExecute() {
    const int row = SelectedRow();
    if (row < 0) return;
    addresses_.Delete(static_cast<size_t>(row));
    // Qt's view moves a single selection on to the next row; here no row is
    // selected after a delete, so a second Delete does nothing.
    LVAddressen->selectionModel()->clearSelection();
    MarkModified();
}

void TAddressForm::HelpAboutItemClick() { AboutBox->ShowModal(); }

// --- List events ---------------------------------------------------------

void TAddressForm::LVAddressenColumnClick(int column) {
    quorvel::ColumnClick(Document.Sort(), column);
    addresses_.Sort(Document.Sort());
}

void TAddressForm::LVAddressenDblClick() {
    if (SelectedRow() >= 0) EditEditCmd->trigger();
}

void TAddressForm::LVAddressenKeyDown(int key, Qt::KeyboardModifiers) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: EditEditCmd->trigger(); break;
    case Qt::Key_Insert: EditAddCmd->trigger(); break;
    case Qt::Key_Delete: EditDeleteCmd->trigger(); break;
    default: break;
    }
}

}  // namespace quorvel
