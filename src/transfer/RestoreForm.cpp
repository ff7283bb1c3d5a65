/*
 * Runs a restore from the dialog's OK command. runTask checks the chosen file by name and then by
 * its cabinet listing, extracts its item to the temporary folder and tests that copy as a
 * database; only then does Replace swap it for the open calendar. A check that fails ends in a
 * warning box, the standard error box or a plain return, with the calendar file still untouched.
 * One TDatabaseRestore serves the whole run, and its Extract must come before CheckExtracted and
 * Replace.
 */
#include "transfer/RestoreForm.h"

#include "app/frame/StandardException.h"
#include "app/frame/TmpFiles.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/DialogSettings.h"
#include "desktop/DesktopWallpaper.h"
#include "options/OptionsForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/database/DatabaseError.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"
#include "transfer/MainDatabaseTarget.h"
#include "transfer/RestoreDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

TRestoreFrm* RestoreFrm = nullptr;

namespace {

constexpr int RestoreHelpTopic = 17;
const QString BackupFilter = QStringLiteral("Morvanta backup (*mrv.copy)");

} // namespace

TRestoreFrm::TRestoreFrm(QWidget* parent) : TBackupRestoreDialog(RestoreHelpTopic, parent)
{
    FormCreate();
}

void TRestoreFrm::FormCreate()
{
    ApplyLook();
    CabinetItemNames.clear();
    Localize();
}

void TRestoreFrm::Localize()
{
    QString caption = EnglishText(TText::RestoreTitle);
    explanationLabel->setText(EnglishText(TText::RestoreText));
    PathLabel->setText(EnsureColon(EnglishText(TText::RestoreFromFile)));
    okButton->setText(EnglishText(TText::ButtonOK));
    cancelButton->setText(EnglishText(TText::ButtonCancel));
    // The English texts set above stand unless a language file is loaded, which then overwrites
    // them.
    if (LanguageFile()) {
        caption = TranslateRaw(TText::RestoreTitle);
        okButton->setText(TranslateRaw(TText::ButtonOK));
        cancelButton->setText(TranslateRaw(TText::ButtonCancel));
        PathLabel->setText(EnsureColon(TranslateRaw(TText::RestoreFromFile)));
        explanationLabel->setText(Translate(TText::RestoreText));
    }
    setWindowTitle(caption);
    ProgressLabel->setText(EnsureColon(caption));
    // Comes last because the fit depends on the texts just set.
    FitToTexts();
}

void TRestoreFrm::FormShow()
{
    TBackupRestoreDialog::FormShow();
    pathEdit->clear();
}

void TRestoreFrm::FormClose()
{
    TBackupRestoreDialog::FormClose();
    CabinetItemNames.clear();
    // The global is cleared only if it still points here, so closing one dialog cannot drop the
    // pointer to another.
    if (RestoreFrm == this) RestoreFrm = nullptr;
}

bool TRestoreFrm::acceptsCabinetItem(const QString& itemName)
{
    // "a.mrv" is taken; "a.mrv.copy" is not, as its last extension is ".copy".
    return restore::HasDatabaseExtension(itemName);
}

void TRestoreFrm::browse()
{
    // With a file named, the picker opens in its folder with that name.
    QString start = pathEdit->text();
    if (start.isEmpty()) start = LoadBackupPath();
    // Last resort when neither the field nor the stored backup path gives a start: the background
    // picture's path, if the options form exists.
    if (start.isEmpty() && OptionsFrm) start = OptionsFrm->Values.BackgroundPicturePath;
    const QString chosen = PromptOpenFileName(this, QString(), start, BackupFilter);
    // A cancelled picker returns an empty name, and the field keeps its text.
    if (!chosen.isEmpty()) pathEdit->setText(QFileInfo(chosen).absoluteFilePath());
}

namespace {

// The message for a refused file: its reason where the cabinet gives one the
// user can act on.
TText refusalText(Cabinet::CabinetFault reason)
{
    // None falls to the default too, so hasOwnMessage is false for a status without a cabinet
    // fault.
    switch (reason) {
    case Cabinet::CabinetFault::UnsafeItemName: return TText::BackupItemNameUnsafe;
    case Cabinet::CabinetFault::ItemLargerThanData: return TText::BackupItemLargerThanData;
    case Cabinet::CabinetFault::Truncated: return TText::BackupTruncated;
    default: return TText::NotABackupFile;
    }
}

// The cabinet refusals that have a message of their own.
bool hasOwnMessage(Cabinet::CabinetFault reason) { return refusalText(reason) != TText::NotABackupFile; }

} // namespace

void TRestoreFrm::refuseFile(bool focusField, Cabinet::CabinetFault reason)
{
    ShowMessage(MessageText(refusalText(reason)), QString(), TMsgIcon::Warning);
    if (focusField) pathEdit->setFocus();
}

void TRestoreFrm::runTask()
{
    const QString backup = pathEdit->text();
    // With an empty field OK acts as Browse; the restore itself needs a second OK.
    if (backup.isEmpty()) {
        browse();
        return;
    }
    if (!QFileInfo(backup).isFile()) {
        ShowMessage(MessageText(TText::FileNotFound), QString(), TMsgIcon::Warning);
        pathEdit->setFocus();
        return;
    }
    if (!restore::IsBackupFileName(backup)) {
        refuseFile(true);
        return;
    }
    if (!DatabasesDM) return;

    restore::TDatabaseRestore restorer(DatabasesDM->DatabasePath, ProgramFolder::TmpFolder());
    try {
        restore::TRestoreStatus status = restorer.CheckBackup(backup, &CabinetItemNames);
        // Other cabinet faults, such as an unreadable file, pass this test with a failed status,
        // skip the next two steps and reach the throw below.
        if (status.fault == restore::TRestoreFault::NotABackup || hasOwnMessage(status.cabinet)) {
            refuseFile(false, status.cabinet);
            return;
        }
        // A good status means exactly one item was listed, so value(0) is its name.
        if (status && !acceptsCabinetItem(CabinetItemNames.value(0))) {
            refuseFile(false);
            return;
        }
        // A damaged or foreign file with the right name: the standard error box,
        // unless the damage has a message of its own.
        if (status) status = restorer.Extract(backup);
        // Tested again because Extract reads the cabinet anew and may return a fault that the
        // listing did not.
        if (hasOwnMessage(status.cabinet)) {
            refuseFile(false, status.cabinet);
            return;
        }
        if (!status) throw DatabaseError(status.error.Text());

        // The extracted file must open exclusively, as the program's database does.
        if (!DatabasesDM->TestDatabase(restorer.ExtractedPath())) return;
        status = restorer.CheckExtracted();
        // Here NotABackup means a sound database without the Calendar table or one of its columns.
        if (status.fault == restore::TRestoreFault::NotABackup) {
            refuseFile(false);
            return;
        }
        if (!status) throw DatabaseError(status.error.Text());
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }

    repaint();
    QCoreApplication::processEvents();
    // The bar's steps: 1 checked and extracted, 2 new file in place, 3 new file opened.
    taskProgress->setRange(0, 3);
    SetProgress(0);
    SetProgress(1);

    TMainDatabaseTarget target(*DatabasesDM, restorer.DatabasePath());
    // Set only now, so the Extracted step has already passed unreported; OldFileKept leaves the
    // bar at 1.
    restorer.OnStep = [this](restore::TRestoreStep step) {
        if (step == restore::TRestoreStep::NewFileInPlace) SetProgress(2);
        if (step == restore::TRestoreStep::NewFileOpened) SetProgress(3);
    };
    const restore::TRestoreStatus replaced = restorer.Replace(target);
    if (!replaced) {
        // The old database is back in place and open again.
        ShowMessage(MessageText(TText::RestoreFailed) + QStringLiteral("\n\n") + replaced.error.Text(), QString(),
                    TMsgIcon::Warning);
        SetProgress(0);
        // Without accept the dialog stays open, the path still in its field, for another try.
        return;
    }

    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
    QString done = MessageText(TText::OperationCompleted);
    // The damaged calendar that was replaced is not gone: the user hears where it is.
    if (!replaced.keptDamaged.isEmpty())
        done += QStringLiteral("\n\n") +
                MessageText(TText::DamagedFileKept, QDir::toNativeSeparators(replaced.keptDamaged));
    ShowMessage(done, QString(), TMsgIcon::Information);
    ClearTmpFiles();
    accept();
}

void ShowRestoreDialog(QWidget* mainWindow)
{
    if (!RestoreFrm) new TRestoreFrm();
    // Read from the global, not from new: the dialog's m_global member ties RestoreFrm to the new
    // object.
    TRestoreFrm* dialog = RestoreFrm;
    CentreDialogOver(dialog, mainWindow);
    dialog->exec();
}
