/*
 * Puts a question before a deletion and returns the answer to the caller. ConfirmEntryDeletion
 * reuses the dialog in DeleteConfirmationFrm or makes one, switches the don't-ask box on, sizes
 * and centres the window, and runs it modally. Both done and the destructor lead to FormClose,
 * which saves a ticked box and clears the modal mark set in FormCreate. Nothing here reads
 * Values.DeleteConfirmation, so callers have to look at that option before they ask.
 */
#include "entries/DeleteConfirmationForm.h"

#include "app/helpers/DialogRows.h"
#include "app/helpers/DialogSize.h"
#include "app/helpers/WindowPlacement.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "options/OptionSettings.h"
#include "options/OptionsForm.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TDeleteConfirmationFrm* DeleteConfirmationFrm = nullptr;

namespace {

constexpr int ClientWidth = 327;
constexpr int ClientHeight = 166 - 24; // the ribbon strip is never shown
// Also the bottom margin of contentPanel. The height without the box comes to 78 + 25 + 7 = 110,
// against 166 - 24 = 142 with it.
constexpr int LowerPartHeight = 7;
// Without the don't-ask box: down to just below the buttons.
constexpr int ClientHeightWithoutBox = 78 + 25 + LowerPartHeight;

QString englishQuestion()
{
    return QStringLiteral("Are you sure that you want to delete the selected item(s)? "
                          "You won't be able to undo this operation.");
}

} // namespace

TDeleteConfirmationFrm::TDeleteConfirmationFrm(QWidget* parent) : QDialog(parent), m_global(DeleteConfirmationFrm, this)
{
    setObjectName(QStringLiteral("DeleteConfirmationFrm"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    contentPanel = new QWidget(this);
    outer->addWidget(contentPanel);
    auto* column = new QVBoxLayout(contentPanel);
    column->setContentsMargins(8, 8, 8, LowerPartHeight);

    auto* question = new QHBoxLayout;
    question->setSpacing(15);
    questionPicture = new QLabel(contentPanel);
    questionPicture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    questionPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    questionLabel = new QLabel(contentPanel);
    questionLabel->setWordWrap(true);
    questionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fills the design width exactly: margins 8 + 8, picture 32, spacing 15 and text 264 make 327,
    // which is ClientWidth.
    questionLabel->setMinimumWidth(264);
    question->addWidget(questionPicture, 0, Qt::AlignTop);
    question->addWidget(questionLabel, 1);
    column->addLayout(question);
    column->addStretch(1);

    const TOkCancelBox buttons = AddOkCancelBox(column, this, contentPanel);
    buttonsLine = buttons.Line;
    okButton = buttons.Ok;
    cancelButton = buttons.Cancel;
    dontAskAgainLine = MakeSunkenLine(contentPanel);
    column->addWidget(dontAskAgainLine);
    dontAskAgainCheck = new QCheckBox(contentPanel);
    column->addWidget(dontAskAgainCheck);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Has to come after the widgets: Localize writes to the buttons, label and check box, which
    // are null until created above.
    FormCreate();
}

// The child widgets still exist in this body, since the base class deletes them later, so
// FormClose can read the check box here.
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
    fitToTexts();
}

void TDeleteConfirmationFrm::fitToTexts()
{
    // Without the box the window ends just below the buttons.
    const int designHeight = ShowDontAskAgain ? ClientHeight : ClientHeightWithoutBox;
    FixDialogSize(this, QSize(ClientWidth, designHeight));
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
    fitToTexts();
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

// m_closed keeps a repeated done from saving and clearing twice. The box is tested with isHidden,
// not isVisible, because isVisible is also false whenever the dialog itself is off the screen, and
// a ticked box would then be lost on destruction.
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
    dialog->dontAskAgainCheck->setVisible(true);
    dialog->dontAskAgainLine->setVisible(true);
    // A new dialog was sized with ShowDontAskAgain still false, so for a design height of 110; it
    // is fitted again before centring, so that the position suits the final height.
    dialog->fitToTexts();
    CentreWindowOver(dialog, centreOver);
    const int result = dialog->exec();
    // exec runs an event loop in which a destroyed parent takes the dialog with it; the QPointer
    // is then null and the delete does nothing. The answer is already in result.
    delete dialog.data(); // released after every use
    return result == QDialog::Accepted;
}
