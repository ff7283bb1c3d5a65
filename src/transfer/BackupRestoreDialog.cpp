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

    dxRibbon1 = new QWidget(this);
    dxRibbon1->setGeometry(0, 0, ClientWidth, RibbonStripHeight);
    dxRibbon1->hide();
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, RibbonStripHeight, ClientWidth, ClientHeight - RibbonStripHeight);

    Image7 = new QLabel(Panel1);
    Image7->setGeometry(8, 8, 32, 32);
    Image7->setAlignment(Qt::AlignCenter);
    Image7->setPixmap(QIcon::fromTheme(QStringLiteral("document-save"), style()->standardIcon(QStyle::SP_DriveHDIcon))
                          .pixmap(32, 32));

    Label1 = new QLabel(Panel1);
    Label1->setGeometry(50, 8, ClientWidth - 58, 34);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PathLabel = new QLabel(Panel1);
    PathLabel->setGeometry(50, 48, ClientWidth - 58, 16);
    cxButtonEdit1 = new QLineEdit(Panel1);
    cxButtonEdit1->setGeometry(50, 66, ClientWidth - 58, 22);
    cxButtonEdit1Button = cxButtonEdit1->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                   QLineEdit::TrailingPosition);
    cxButtonEdit1Button->setText(QStringLiteral("..."));
    PathLabel->setBuddy(cxButtonEdit1);

    Shape3 = new QFrame(Panel1);
    Shape3->setFrameShape(QFrame::HLine);
    Shape3->setGeometry(50, 96, ClientWidth - 58, 1);
    ProgressLabel = new QLabel(Panel1);
    ProgressLabel->setGeometry(50, 102, ClientWidth - 58, 16);
    cxProgressBar1 = new QProgressBar(Panel1);
    cxProgressBar1->setGeometry(50, 120, ClientWidth - 58, 16);
    cxProgressBar1->setTextVisible(false);
    cxProgressBar1->setRange(0, 1);
    cxProgressBar1->setValue(0);

    Shape1 = new QFrame(Panel1);
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setGeometry(50, 144, ClientWidth - 58, 1);
    cxButton1 = new QPushButton(Panel1);
    cxButton1->setGeometry(ClientWidth - 8 - 92 - 6 - 92, 154, 92, 25);
    cxButton1->setDefault(true); // Enter presses it
    cxButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cxButton2 = new QPushButton(Panel1);
    cxButton2->setGeometry(ClientWidth - 8 - 92, 154, 92, 25);
    cxButton2->setAutoDefault(false);
    cxButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, &TBackupRestoreDialog::cxButton2Click);
    connect(cxButtonEdit1Button, &QAction::triggered, this, [this] { cxButtonEdit1PropertiesButtonClick(); });

    setTabOrder(cxButtonEdit1, cxButton1);
    setTabOrder(cxButton1, cxButton2);
    cxButtonEdit1->setFocus();
}

void TBackupRestoreDialog::ApplyLook()
{
    // Dialogs never show the ribbon strip here; the first time, while the
    // window has not been shown, it gives up the strip's height.
    if (Panel1->y() != 0 && !isVisible()) {
        setFixedSize(ClientWidth, height() - RibbonStripHeight);
        Panel1->move(0, 0);
    }
    ApplyWindowLook(this, dxRibbon1);
}

void TBackupRestoreDialog::SetProgress(int position)
{
    cxProgressBar1->setValue(position);
    cxProgressBar1->repaint();
}

void TBackupRestoreDialog::cxButton2Click() { reject(); }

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
