#include "transfer/BackupRestoreDialog.h"

#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/look/WindowLook.h"
#include "app/helpers/DialogSize.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The design size of the client area at 100% (the ribbon strip is never shown).
constexpr int ClientWidth = 380;
constexpr int ClientHeight = 214 - 24;

QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

TBackupRestoreDialog::TBackupRestoreDialog(int helpTopic, QWidget* parent)
    : QDialog(parent), m_helpTopic(helpTopic)
{
    setWindowTitle(ProductName);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ribbonPanel = new QWidget(this);
    ribbonPanel->hide();
    outer->addWidget(ribbonPanel);
    contentPanel = new QWidget(this);
    outer->addWidget(contentPanel);

    // The symbol at the top left, everything else in the column beside it.
    auto* grid = new QGridLayout(contentPanel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(10);
    symbolPicture = new QLabel(contentPanel);
    symbolPicture->setAlignment(Qt::AlignCenter);
    symbolPicture->setPixmap(QIcon::fromTheme(QStringLiteral("document-save"), style()->standardIcon(QStyle::SP_DriveHDIcon))
                          .pixmap(32, 32));
    grid->addWidget(symbolPicture, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* column = new QVBoxLayout;
    grid->addLayout(column, 0, 1);
    grid->setColumnStretch(1, 1);

    explanationLabel = new QLabel(contentPanel);
    explanationLabel->setWordWrap(true);
    explanationLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(explanationLabel);

    PathLabel = new QLabel(contentPanel);
    pathEdit = new QLineEdit(contentPanel);
    browseAction = pathEdit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                   QLineEdit::TrailingPosition);
    browseAction->setText(QStringLiteral("..."));
    PathLabel->setBuddy(pathEdit);
    column->addWidget(PathLabel);
    column->addWidget(pathEdit);

    progressLine = separatorLine(contentPanel);
    column->addWidget(progressLine);
    ProgressLabel = new QLabel(contentPanel);
    taskProgress = new QProgressBar(contentPanel);
    taskProgress->setTextVisible(false);
    taskProgress->setRange(0, 1);
    taskProgress->setValue(0);
    column->addWidget(ProgressLabel);
    column->addWidget(taskProgress);

    buttonsLine = separatorLine(contentPanel);
    column->addWidget(buttonsLine);
    column->addStretch(1);
    auto* buttons = new QDialogButtonBox(contentPanel);
    okButton = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    cancelButton = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    okButton->setDefault(true); // Enter presses it
    okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cancelButton->setAutoDefault(false);
    cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    column->addWidget(buttons);

    connect(okButton, &QPushButton::clicked, this, [this] { runTask(); });
    connect(cancelButton, &QPushButton::clicked, this, &TBackupRestoreDialog::cancel);
    OnCommand(browseAction, this, [this] { browse(); });

    setTabOrder(pathEdit, okButton);
    setTabOrder(okButton, cancelButton);
    pathEdit->setFocus();
}

void TBackupRestoreDialog::ApplyLook() { ApplyWindowLook(this, ribbonPanel); }

void TBackupRestoreDialog::FitToTexts()
{
    // The design size, or larger where the texts need it; not resizable.
    FixDialogSize(this, QSize(ClientWidth, ClientHeight));
}

void TBackupRestoreDialog::SetProgress(int position)
{
    taskProgress->setValue(position);
    taskProgress->repaint();
}

void TBackupRestoreDialog::cancel() { reject(); }

void TBackupRestoreDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TBackupRestoreDialog::FormShow()
{
    m_modal.Set();
    raise();
    activateWindow();
}

void TBackupRestoreDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OpenHelp(m_helpTopic);
        return;
    }
    QDialog::keyPressEvent(event); // Esc cancels, Enter presses OK
}

void TBackupRestoreDialog::done(int result)
{
    QDialog::done(result);
    FormClose();
}

void TBackupRestoreDialog::FormClose()
{
    m_modal.Clear();
    deleteLater(); // the next command creates a fresh dialog
}

void CentreDialogOver(QWidget* dialog, QWidget* mainWindow) { CentreWindowOver(dialog, mainWindow); }
