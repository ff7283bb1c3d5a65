#pragma once
// The restore dialog: the user picks a backup file (".mrv.copy"), and the
// calendar database it holds replaces the open one. The dialog checks the
// file and its one item, and shows the messages and the progress; the file
// work is TDatabaseRestore's (RestoreDatabase.h), after which the entries,
// the records grid and the desktop calendar are reloaded.
#include "app/frame/GlobalPointer.h"
#include "app/look/WindowLook.h"
#include "platform/cabinet/Cabinet.h"
#include "transfer/BackupRestoreDialog.h"

#include <QStringList>

class TRestoreFrm;
// The one restore dialog; null while it does not exist.
extern TRestoreFrm* RestoreFrm;

class TRestoreFrm : public TBackupRestoreDialog
{
    Q_OBJECT
public:
    explicit TRestoreFrm(QWidget* parent = nullptr); // runs FormCreate

private:
    TGlobalPointer<TRestoreFrm> m_global{RestoreFrm, this};

public:
    // The file names (without folders) of the chosen cabinet's items, in the
    // cabinet's order; filled by the OK command.
    QStringList CabinetItemNames;

    void Localize();

    // The extractor's question before it extracts an item: only an item whose
    // extension (from the last ".") is exactly ".mrv" is taken.
    static bool acceptsCabinetItem(const QString& itemName);

public Q_SLOTS:
    void runTask() override;
    void browse() override;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void FormCreate();
    // Says that the chosen file is no backup of this program, or why its
    // cabinet is refused when that is known.
    void refuseFile(bool focusField, Cabinet::CabinetFault reason = Cabinet::CabinetFault::None);

    // Last, so it goes first: a skin change never reaches a half-destroyed window.
    LookRegistration m_look{TLookSlot::RestoreFrm, [this] { ApplyLook(); }};
};

// The main window's Restore command (after it has closed the day popup):
// creates the dialog when there is none, places it over the main window and
// shows it modally.
void ShowRestoreDialog(QWidget* mainWindow);
