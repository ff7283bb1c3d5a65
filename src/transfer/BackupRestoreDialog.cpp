#include "transfer/BackupRestoreDialog.h"

#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/look/WindowLook.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

namespace {

constexpr int ClientWidth = 380;
constexpr int ClientHeight = 214;
constexpr int RibbonStripHeight = 24;

} // namespace

TBackupRestoreDialog::TBackupRestoreDialog(int helpTopic, QWidget* parent)
    : QDialog(parent), m_helpTopic(helpTopic)
{
    setWindowTitle(ProductName);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    setFixedSize(ClientWidth, ClientHeight);

    ribbonPanel = new QWidget(this);
    ribbonPanel->setGeometry(0, 0, ClientWidth, RibbonStripHeight);
    ribbonPanel->hide();
    contentPanel = new QWidget(this);
    contentPanel->setGeometry(0, RibbonStripHeight, ClientWidth, ClientHeight - RibbonStripHeight);

    symbolPicture = new QLabel(contentPanel);
    symbolPicture->setGeometry(8, 8, 32, 32);
    symbolPicture->setAlignment(Qt::AlignCenter);
    symbolPicture->setPixmap(QIcon::fromTheme(QStringLiteral("document-save"), style()->standardIcon(QStyle::SP_DriveHDIcon))
                          .pixmap(32, 32));

    explanationLabel = new QLabel(contentPanel);
    explanationLabel->setGeometry(50, 8, ClientWidth - 58, 34);
    explanationLabel->setWordWrap(true);
    explanationLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PathLabel = new QLabel(contentPanel);
    PathLabel->setGeometry(50, 48, ClientWidth - 58, 16);
    pathEdit = new QLineEdit(contentPanel);
    pathEdit->setGeometry(50, 66, ClientWidth - 58, 22);
    browseAction = pathEdit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                   QLineEdit::TrailingPosition);
    browseAction->setText(QStringLiteral("..."));
    PathLabel->setBuddy(pathEdit);

    progressLine = new QFrame(contentPanel);
    progressLine->setFrameShape(QFrame::HLine);
    progressLine->setGeometry(50, 96, ClientWidth - 58, 1);
    ProgressLabel = new QLabel(contentPanel);
    ProgressLabel->setGeometry(50, 102, ClientWidth - 58, 16);
    taskProgress = new QProgressBar(contentPanel);
    taskProgress->setGeometry(50, 120, ClientWidth - 58, 16);
    taskProgress->setTextVisible(false);
    taskProgress->setRange(0, 1);
    taskProgress->setValue(0);

    buttonsLine = new QFrame(contentPanel);
    buttonsLine->setFrameShape(QFrame::HLine);
    buttonsLine->setGeometry(50, 144, ClientWidth - 58, 1);
    okButton = new QPushButton(contentPanel);
    okButton->setGeometry(ClientWidth - 8 - 92 - 6 - 92, 154, 92, 25);
    okButton->setDefault(true); // Enter presses it
    okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cancelButton = new QPushButton(contentPanel);
    cancelButton->setGeometry(ClientWidth - 8 - 92, 154, 92, 25);
    cancelButton->setAutoDefault(false);
    cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    connect(okButton, &QPushButton::clicked, this, [this] { runTask(); });
    connect(cancelButton, &QPushButton::clicked, this, &TBackupRestoreDialog::cancel);
    connect(browseAction, &QAction::triggered, this, [this] { browse(); });

    setTabOrder(pathEdit, okButton);
    setTabOrder(okButton, cancelButton);
    pathEdit->setFocus();
}

void TBackupRestoreDialog::ApplyLook()
{
    // Dialogs never show the ribbon strip here; the first time, while the
    // window has not been shown, it gives up the strip's height.
    if (contentPanel->y() != 0 && !isVisible()) {
        setFixedSize(ClientWidth, height() - RibbonStripHeight);
        contentPanel->move(0, 0);
    }
    ApplyWindowLook(this, ribbonPanel);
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
