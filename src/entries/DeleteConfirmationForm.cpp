#include "entries/DeleteConfirmationForm.h"

#include "app/helpers/WindowPlacement.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "options/OptionSettings.h"
#include "options/OptionsForm.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TDeleteConfirmationFrm* DeleteConfirmationFrm = nullptr;

namespace {

constexpr int ClientWidth = 327;
constexpr int ClientHeight = 166 - 24; // the ribbon strip is never shown
constexpr int LowerPartHeight = 7;

QString englishQuestion()
{
    return QStringLiteral("Are you sure that you want to delete the selected item(s)? "
                          "You won't be able to undo this operation.");
}

} // namespace

TDeleteConfirmationFrm::TDeleteConfirmationFrm(QWidget* parent) : QDialog(parent), m_global(DeleteConfirmationFrm, this)
{
    setObjectName(QStringLiteral("DeleteConfirmationFrm"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(ClientWidth, ClientHeight);

    contentPanel = new QWidget(this);
    contentPanel->setGeometry(0, 0, ClientWidth, ClientHeight);
    questionPicture = new QLabel(contentPanel);
    questionPicture->setGeometry(8, 8, 32, 32);
    questionPicture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    questionLabel = new QLabel(contentPanel);
    questionLabel->setGeometry(55, 8, 264, 53);
    questionLabel->setWordWrap(true);
    questionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    buttonsLine = new QFrame(contentPanel);
    buttonsLine->setFrameShape(QFrame::HLine);
    buttonsLine->setGeometry(8, 69, 311, 1);
    okButton = new QPushButton(contentPanel);
    okButton->setGeometry(129, 78, 92, 25);
    okButton->setDefault(true);
    cancelButton = new QPushButton(contentPanel);
    cancelButton->setGeometry(227, 78, 92, 25);
    cancelButton->setAutoDefault(false);
    dontAskAgainLine = new QFrame(contentPanel);
    dontAskAgainLine->setFrameShape(QFrame::HLine);
    dontAskAgainLine->setGeometry(8, 111, 311, 1);
    dontAskAgainCheck = new QCheckBox(contentPanel);
    dontAskAgainCheck->setGeometry(8, 118, 311, 19);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TDeleteConfirmationFrm::~TDeleteConfirmationFrm()
{
    // Released without closing: what the close does still happens.
    if (!m_closed) FormClose();
}

void TDeleteConfirmationFrm::FormCreate()
{
    ApplyLook();
    m_modal.Set();
    Localize();
}

void TDeleteConfirmationFrm::ApplyLook() { ApplyWindowLook(this); }

void TDeleteConfirmationFrm::Localize()
{
    setWindowTitle(Translate(QStringLiteral("Miscellaneous"), QStringLiteral("Confirmation"),
                             QStringLiteral("Confirmation")));
    okButton->setText(TranslateRaw(TText::ButtonOK));
    cancelButton->setText(TranslateRaw(TText::ButtonCancel));
    questionLabel->setText(
        Translate(QStringLiteral("Messages"), QStringLiteral("Records message12"), englishQuestion()));
    dontAskAgainCheck->setText(Translate(QStringLiteral("Backup and Restore"),
                                         QStringLiteral("Don't show this message again"),
                                         QStringLiteral("Don't show this message again")));
}

void TDeleteConfirmationFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDeleteConfirmationFrm::FormShow()
{
    dontAskAgainCheck->setVisible(ShowDontAskAgain);
    dontAskAgainLine->setVisible(ShowDontAskAgain);
    if (ShowDontAskAgain) {
        setFixedSize(ClientWidth, ClientHeight);
    } else {
        // The window ends just below the buttons.
        const int lower = LowerPartHeight * logicalDpiY() / 96;
        setFixedSize(ClientWidth, lower + contentPanel->y() + okButton->y() + okButton->height());
    }
}

void TDeleteConfirmationFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(11);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDeleteConfirmationFrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TDeleteConfirmationFrm::FormClose()
{
    if (m_closed) return;
    m_closed = true;
    // OK or Cancel alike: the question is off from now on.
    if (!dontAskAgainCheck->isHidden() && dontAskAgainCheck->isChecked() && OptionsFrm) {
        OptionsFrm->Values.DeleteConfirmation = false;
        (void)SaveDeleteConfirmation(OptionsFrm->Values);
    }
    m_modal.Clear();
}

bool ConfirmEntryDeletion(QWidget* centreOver)
{
    QPointer<TDeleteConfirmationFrm> dialog = DeleteConfirmationFrm;
    if (!dialog) dialog = new TDeleteConfirmationFrm(centreOver && centreOver->isVisible() ? centreOver : nullptr);
    dialog->ShowDontAskAgain = true;
    dialog->setFixedSize(ClientWidth, ClientHeight);
    CentreWindowOver(dialog, centreOver);
    const int result = dialog->exec();
    delete dialog.data(); // released after every use
    return result == QDialog::Accepted;
}
