#include "transfer/BackupForm.h"

#include "app/frame/StandardException.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/DialogSettings.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

TBackupFrm* BackupFrm = nullptr;

namespace {

constexpr int BackupHelpTopic = 16;

} // namespace

TBackupFrm::TBackupFrm(QWidget* parent) : TBackupRestoreDialog(BackupHelpTopic, parent)
{
    FormCreate();
}

void TBackupFrm::FormCreate()
{
    ApplyLook();
    Localize();
}

void TBackupFrm::Localize()
{
    TitleText = EnglishText(TText::BackupTitle);
    explanationLabel->setText(EnglishText(TText::BackupText));
    PathLabel->setText(EnsureColon(EnglishText(TText::BackupFileDestination)));
    okButton->setText(EnglishText(TText::ButtonOK));
    cancelButton->setText(EnglishText(TText::ButtonCancel));
    if (LanguageFile()) {
        TitleText = TranslateRaw(TText::BackupTitle);
        okButton->setText(TranslateRaw(TText::ButtonOK));
        cancelButton->setText(TranslateRaw(TText::ButtonCancel));
        PathLabel->setText(EnsureColon(TranslateRaw(TText::BackupFileDestination)));
        explanationLabel->setText(Translate(TText::BackupText));
    }
    ProgressLabel->setText(EnsureColon(TitleText));
    setWindowTitle(TitleText);
    FitToTexts();
}

void TBackupFrm::FormShow()
{
    TBackupRestoreDialog::FormShow();
    setWindowTitle(TitleText);
    pathEdit->setText(LoadBackupPath());
}

void TBackupFrm::FormClose()
{
    TBackupRestoreDialog::FormClose();
    if (BackupFrm == this) BackupFrm = nullptr;
}

QString TBackupFrm::cannotCreateBackupText(const QString& path)
{
    const QString english = EnglishText(TText::CannotCreateBackupCopy);
    QString text = english;
    if (LanguageFile()) {
        text = Translate(TText::CannotCreateBackupCopy);
        if (!text.contains(QStringLiteral("%s"))) text = english;
    }
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    return text.left(at) + path + text.mid(at + 2);
}

void TBackupFrm::browse()
{
    const QString folder = PromptFolder(this, QString(), pathEdit->text());
    if (!folder.isEmpty()) pathEdit->setText(folder);
    pathEdit->setFocus();
    pathEdit->deselect();
    pathEdit->setCursorPosition(pathEdit->text().size());
}

void TBackupFrm::runTask()
{
    const QString folder = pathEdit->text();
    if (folder.isEmpty()) {
        browse();
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        ShowMessage(MessageText(TText::BackupPathNotFound), QString(), TMsgIcon::Warning);
        pathEdit->setFocus();
        return;
    }
    if (!DatabasesDM) return;
    const QStringList databases{DatabasesDM->DatabasePath};

    taskProgress->setRange(0, int(databases.size()));
    SetProgress(0);
    bool failed = false;
    try {
        for (const QString& path : databases) {
            // The cabinet holds a compacted database, except for a calendar
            // opened as damaged: compacting reads it through its damaged
            // parts and fails, so its file goes in byte for byte, whole.
            const bool damaged = DatabasesDM->CalendarDamaged() && path == DatabasesDM->DatabasePath;
            bool done = damaged || DatabasesDM->PackDatabase(path);
            if (done) done = DatabasesDM->BackupDatabase(path, folder);
            if (!done) {
                ShowMessage(cannotCreateBackupText(path), QString(), TMsgIcon::Warning);
                failed = true;
            }
            SetProgress(taskProgress->value() + 1);
        }
    } catch (const std::exception& e) {
        // Neither service caught it: the dialog stays open, nothing is saved.
        ShowException(e);
        return;
    }
    SetProgress(taskProgress->maximum());
    QCoreApplication::processEvents();
    if (!failed) ShowMessage(MessageText(TText::OperationCompleted), QString(), TMsgIcon::Information);
    SaveBackupPath(folder);
    accept();
}

void ShowBackupDialog(QWidget* mainWindow)
{
    if (!BackupFrm) new TBackupFrm();
    TBackupFrm* dialog = BackupFrm;
    CentreDialogOver(dialog, mainWindow);
    dialog->exec();
}
