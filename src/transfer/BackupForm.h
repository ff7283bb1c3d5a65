#pragma once
// The backup dialog: the user picks a folder, and the open calendar database
// is compacted and written into it as a dated backup cabinet. The folder is
// remembered as BackupPath. The database module does the file work
// (PackDatabase, BackupDatabase); the dialog owns the folder, its check, the
// progress and the messages.
#include "app/frame/GlobalPointer.h"
#include "app/look/WindowLook.h"
#include "transfer/BackupRestoreDialog.h"

class TBackupFrm;
// The one backup dialog; null while it does not exist.
extern TBackupFrm* BackupFrm;

class TBackupFrm : public TBackupRestoreDialog
{
    Q_OBJECT
public:
    explicit TBackupFrm(QWidget* parent = nullptr); // runs FormCreate

private:
    TGlobalPointer<TBackupFrm> m_global{BackupFrm, this};

public:
    // The window caption, "Backup" or its translation.
    QString TitleText;

    void Localize();

public Q_SLOTS:
    void runTask() override;
    void browse() override;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void FormCreate();
    // "Cannot create a backup copy of %s file." with the path at its first "%s".
    static QString cannotCreateBackupText(const QString& path);

    // Last, so it goes first: a skin change never reaches a half-destroyed window.
    LookRegistration m_look{TLookSlot::BackupFrm, [this] { ApplyLook(); }};
};

// The main window's Backup command (after it has closed the day popup):
// creates the dialog when there is none, places it over the main window and
// shows it modally.
void ShowBackupDialog(QWidget* mainWindow);
