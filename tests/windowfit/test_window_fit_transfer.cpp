// The windows of export, import, backup and restore, each whole on the
// screen with every text shown: the export dialog in each of its formats, the
// import wizard on every step (with a file read, its mapping and its reading
// bar) and the backup and restore dialogs.
#include "WindowFitSupport.h"

#include "transfer/BackupForm.h"
#include "transfer/ExportForm.h"
#include "transfer/ImportForm.h"
#include "transfer/RestoreForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace windowfit {
namespace {

using TransferWindowFit = WindowFitTest;

TEST_F(TransferWindowFit, ExportDialogInEveryFormat)
{
    auto dialog = std::make_unique<TExportFrm>();
    for (int format = 0; format < dialog->formatCombo->count(); ++format) {
        SCOPED_TRACE(dialog->formatCombo->itemText(format).toStdString());
        dialog->formatCombo->setCurrentIndex(format);
        ExpectFits(dialog.get());
    }
    dialog->reject();
}

TEST_F(TransferWindowFit, ImportWizardOnEveryStep)
{
    const QString file = home.path(QStringLiteral("fields.csv"));
    testsupport::writeFile(file, "Subject,Begins,Ends,Done,Note\r\nMeeting,5/2/2024 9:00:00 AM,5/2/2024 10:00:00 AM,50,Agenda\r\n");
    // The file's own field names and values show as they are.
    fixtureWords << QStringLiteral("Subject Begins Ends Done Note Meeting AM Agenda");
    auto wizard = std::make_unique<TImportFrm>();
    {
        SCOPED_TRACE("step 1, every page");
        ExpectFits(wizard.get());
    }
    wizard->fileEdit->setText(file);
    wizard->forwardButton->click();
    ASSERT_EQ(wizard->Step(), 2);
    ASSERT_EQ(wizard->Preview().Rows.size(), 1u);
    {
        SCOPED_TRACE("step 2 with the file's preview, Back and Next");
        ExpectFits(wizard.get());
        // The bar that shows while a file is read.
        wizard->readingLabel->setVisible(true);
        wizard->readingProgress->setVisible(true);
        ExpectFits(wizard.get());
        wizard->readingLabel->setVisible(false);
        wizard->readingProgress->setVisible(false);
    }
    wizard->forwardButton->click();
    ASSERT_EQ(wizard->Step(), 3);
    wizard->mapButton->click(); // the first source onto Title: a bold destination
    {
        SCOPED_TRACE("step 3 with a mapping, Import with its picture");
        ExpectFits(wizard.get());
    }
    wizard->reject();
}

TEST_F(TransferWindowFit, ImportResultsShowTheirStates)
{
    auto wizard = std::make_unique<TImportFrm>();
    wizard->ShowStep(4);
    wizard->show();
    // The state column holds its caption and both states whole.
    const QFontMetrics metrics(wizard->resultsGrid->font());
    for (const QString& state : {wizard->DoneText, wizard->FailedText})
        EXPECT_LT(metrics.horizontalAdvance(state), wizard->resultsGrid->horizontalHeader()->sectionSize(1))
            << state.toStdString();
    ExpectFits(wizard.get());
    wizard->reject();
}

TEST_F(TransferWindowFit, BackupAndRestoreDialogs)
{
    for (QWidget* dialog : {static_cast<QWidget*>(new TBackupFrm), static_cast<QWidget*>(new TRestoreFrm)}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        ExpectFits(dialog);
        closeWindow(dialog);
    }
}

} // namespace
} // namespace windowfit
