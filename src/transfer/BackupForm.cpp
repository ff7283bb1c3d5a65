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
    Label8 = PathLabel;
    Label2 = ProgressLabel;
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
    Label1->setText(EnglishText(TText::BackupText));
    Label8->setText(EnsureColon(EnglishText(TText::BackupFileDestination)));
    cxButton1->setText(EnglishText(TText::ButtonOK));
    cxButton2->setText(EnglishText(TText::ButtonCancel));
    if (LanguageFile()) {
        TitleText = TranslateRaw(TText::BackupTitle);
        cxButton1->setText(TranslateRaw(TText::ButtonOK));
        cxButton2->setText(TranslateRaw(TText::ButtonCancel));
        Label8->setText(EnsureColon(TranslateRaw(TText::BackupFileDestination)));
        Label1->setText(Translate(TText::BackupText));
    }
    Label2->setText(EnsureColon(TitleText));
    setWindowTitle(TitleText);
}

void TBackupFrm::FormShow()
{
    TBackupRestoreDialog::FormShow();
    setWindowTitle(TitleText);
    cxButtonEdit1->setText(LoadBackupPath());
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

void TBackupFrm::cxButtonEdit1PropertiesButtonClick()
{
    const QString folder = PromptFolder(this, QString(), cxButtonEdit1->text());
    if (!folder.isEmpty()) cxButtonEdit1->setText(folder);
    cxButtonEdit1->setFocus();
    cxButtonEdit1->deselect();
    cxButtonEdit1->setCursorPosition(cxButtonEdit1->text().size());
}

void TBackupFrm::cxButton1Click()
{
    const QString folder = cxButtonEdit1->text();
    if (folder.isEmpty()) {
        cxButtonEdit1PropertiesButtonClick();
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        ShowMessage(MessageText(TText::BackupPathNotFound), QString(), TMsgIcon::Warning);
        cxButtonEdit1->setFocus();
        return;
    }
    if (!DatabasesDM) return;
    const QStringList databases{DatabasesDM->DatabasePath};

    cxProgressBar1->setRange(0, int(databases.size()));
    SetProgress(0);
    bool failed = false;
    try {
        for (const QString& path : databases) {
            // The cabinet always holds a compacted database.
            bool done = DatabasesDM->PackDatabase(path);
            if (done) done = DatabasesDM->BackupDatabase(path, folder);
            if (!done) {
                ShowMessage(cannotCreateBackupText(path), QString(), TMsgIcon::Warning);
                failed = true;
            }
            SetProgress(cxProgressBar1->value() + 1);
        }
    } catch (const std::exception& e) {
        // Neither service caught it: the dialog stays open, nothing is saved.
        ShowException(e);
        return;
    }
    SetProgress(cxProgressBar1->maximum());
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
