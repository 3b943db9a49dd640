// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the menu, the tool bar and the address list, the
// command table, and the file and entry commands.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "AddressList.h"
#include "DateSettings.h"
#include "DocumentState.h"
#include "FileDialogs.h"
#include "FileIdentity.h"
#include "Printing.h"

class QAction;
class QMenu;
class QMenuBar;
class QTableView;
class QToolBar;

namespace quorvel {
class AddressModel;
class TAboutBox;
class TDataForm;

// The desktop's question before it logs out or shuts down, as the window
// answers it. In the program the application's session manager stands
// behind it; tests put the question as a session that allows interaction
// or one that does not, which no session manager here can.
class SessionEndRequest {
public:
    virtual ~SessionEndRequest() = default;
    // Whether the program may ask the user now.
    virtual bool AllowsInteraction() = 0;
    // The program is done asking.
    virtual void Release() = 0;
    // The session must not end.
    virtual void Cancel() = 0;
};

// The state of the open document (file name, unsaved changes, sort order).
// It belongs to this window's unit and lives as long as the program.
const quorvel::DocumentState& CurrentDocument();

class TAddressForm : public QMainWindow {
    Q_OBJECT
public:
    // The window with its data entry dialog and About box, which it makes
    // as its own and keeps for its life; the dialog reads birthdays under
    // `dates` (the system's by default).
    explicit TAddressForm(QWidget* parent = nullptr, quorvel::DateSettings dates = {});
    ~TAddressForm() override;

    // The printer the Print command goes to; one that prints somewhere
    // else (into a file) can take its place. Not while a job runs.
    void SetPrinter(std::unique_ptr<quorvel::AddressPrinter> printer);

    // The entries, in display order: the rows of the list.
    const quorvel::AddressList& Addresses() const { return addresses_; }

    // True while a print job is being produced. The job reads the rows by
    // position while events run, so nothing may change the list meanwhile.
    bool Printing() const { return printer_->Busy(); }

    // The desktop's log-out or shut-down asks whether the program may end
    // (the session manager's commit data request): with unsaved changes,
    // the question Exit asks where the session allows it, else a refusal.
    void CommitData(quorvel::SessionEndRequest& request);

protected:
    // Closing waits for a running print job (the window owns the rows it
    // reads) and asks about unsaved changes, however the window is closed.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateCommands();
    void CreateMenu();
    void CreateToolBar();
    void CreateList();
    // Runs a command of the menu, the tool bar, a shortcut or the list inside
    // the error box's guard. A command that changes the list does nothing
    // while a print job is produced: the job reads the rows by position
    // while events run.
    void RunCommand(bool changesList, const std::function<void()>& command);
    // Gives the window back its activation where Qt lost it, and the list
    // the keyboard focus, once the events in hand are done.
    void ReturnFocusToList();
    void ApplyMinimumColumnWidths();
    // The one selected row, or -1 when none is.
    int SelectedRow() const;
    // Save found another file at the document's name than the one last read
    // or written: whether to replace it anyway.
    bool ConfirmReplaceChangedFile();

    // Handlers. The menu, the tool bar, the shortcuts and the list run them
    // through RunCommand.
    void FormCreate();
    bool ConfirmDiscardChanges();
    void FileNewCmdExecute();
    void FileOpenCmdExecute();
    void FileSaveCmdExecute();
    void FileSaveAsCmdExecute();
    void FilePrintCmdExecute();
    void FileExitCmdExecute();
    void EditAddCmdExecute();
    void EditEditCmdExecute();
    void EditDeleteCmdExecute();
    void HelpAboutItemClick();
    void LVAddressenColumnClick(int column);
    void LVAddressenDblClick();
    void LVAddressenKeyDown(int key, Qt::KeyboardModifiers shift);

    // Whether the window may close now: no print job running, and unsaved
    // changes saved or dropped by the user's answer. Throws as Save does.
    bool QueryClose();
    void MarkModified();

    // The menu.
    QMenuBar* MainMenu = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* EditMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    // The tool bar and the list.
    QToolBar* ToolBar = nullptr;
    QTableView* LVAddressen = nullptr;
    // The commands (the window's children, made by CreateCommands from its
    // table), and the menu's About item.
    QAction* FileNewCmd = nullptr;
    QAction* FileOpenCmd = nullptr;
    QAction* FileSaveCmd = nullptr;
    QAction* FileSaveAsCmd = nullptr;
    QAction* FilePrintCmd = nullptr;
    QAction* FileExitCmd = nullptr;
    QAction* EditAddCmd = nullptr;
    QAction* EditEditCmd = nullptr;
    QAction* EditDeleteCmd = nullptr;
    QAction* HelpAboutItem = nullptr;
    // The dialogs, made with the window: never null.
    TDataForm* DataForm = nullptr;
    TAboutBox* AboutBox = nullptr;
    quorvel::FileDialogs fileDialogs_{this};

    quorvel::AddressList addresses_;
    // The file at the document's name as this window last read or wrote
    // it; Save asks before it replaces another one.
    quorvel::FileIdentity fileSeen_;
    std::unique_ptr<quorvel::AddressPrinter> printer_;
    std::unique_ptr<quorvel::AddressModel> model_;
    bool closeConfirmed_ = false;  // the user has answered for this close already
    int commandDepth_ = 0;         // commands running, one inside another
    bool leftWindow_ = false;      // another window took the keyboard meanwhile
};

}  // namespace quorvel
