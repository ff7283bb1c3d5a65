#include "store/PasswordForm.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/DialogRows.h"
#include "app/helpers/DialogSize.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/ui/MessageBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

TPasswordFrm* PasswordFrm = nullptr;

namespace {

// The design size at 100%, without the ribbon strip dialogs never show here.
constexpr int ClientWidth = 280;
constexpr int ClientHeight = 143 - 24;

} // namespace

TPasswordFrm::TPasswordFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordFrm"));
    setWindowTitle(ProductName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    contentPanel = new QWidget(this);
    outer->addWidget(contentPanel);

    // The key at the left; the texts, the box, the line and the buttons in
    // one column beside it.
    auto* grid = new QGridLayout(contentPanel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(10);
    keyPicture = new QLabel(contentPanel);
    keyPicture->setAlignment(Qt::AlignCenter);
    const QIcon key = QIcon::fromTheme(QStringLiteral("dialog-password"),
                                       style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    keyPicture->setPixmap(key.pixmap(32, 32));
    grid->addWidget(keyPicture, 0, 0, 5, 1, Qt::AlignTop);

    explanationLabel = new QLabel(contentPanel);
    passwordLabel = new QLabel(contentPanel);
    passwordEdit = new QLineEdit(contentPanel);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    passwordLabel->setBuddy(passwordEdit);
    buttonsLine = new QFrame(contentPanel);
    buttonsLine->setFrameShape(QFrame::HLine);
    grid->addWidget(explanationLabel, 0, 1);
    grid->addWidget(passwordLabel, 1, 1);
    grid->addWidget(passwordEdit, 2, 1);
    grid->addWidget(buttonsLine, 3, 1);

    // Enter presses OK; Esc and Cancel reject the dialog.
    const TOkCancelRow buttons = MakeOkCancelRow(this);
    okButton = buttons.Ok;
    cancelButton = buttons.Cancel;
    grid->addLayout(buttons.Layout, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    connect(okButton, &QPushButton::clicked, this, &TPasswordFrm::acceptPassword);

    setTabOrder(passwordEdit, okButton);
    setTabOrder(okButton, cancelButton);
    passwordEdit->setFocus();
    setCaptions();

    FormCreate();
}

void TPasswordFrm::FormCreate()
{
    ApplyLook();
    PasswordWrong = false;
    Localize();
}

void TPasswordFrm::ApplyLook()
{
    // The window and its panel (which inherits it) in the palette's form
    // colour, the line above the buttons in its frame colour.
    ApplyWindowLook(this);
}

void TPasswordFrm::Localize()
{
    if (LanguageFile()) setCaptions();
}

// The captions from the text table: English while no language file is loaded.
void TPasswordFrm::setCaptions()
{
    okButton->setText(TranslateRaw(TText::ButtonOK));
    cancelButton->setText(TranslateRaw(TText::ButtonCancel));
    explanationLabel->setText(Translate(TText::PasswordProtectedText));
    passwordLabel->setText(EnsureColon(TranslateRaw(TText::EnterPassword)));
    // The design size, or larger where the texts need it; not resizable.
    FixDialogSize(this, QSize(ClientWidth, ClientHeight));
}

QString TPasswordFrm::Password() const { return passwordEdit->text(); }

void TPasswordFrm::ClearPassword() { passwordEdit->clear(); }

void TPasswordFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TPasswordFrm::FormShow()
{
    passwordEdit->clear();
    passwordEdit->setFocus();
    ModalTaken = !ModalActive();
    if (ModalTaken) SetModalActive(true);
    // Without a parent the prompt has its own taskbar entry, also while the
    // main window is hidden in the tray; bring it to the front.
    raise();
    activateWindow();
    if (PasswordWrong)
        ShowMessage(MessageText(TText::PasswordIncorrect), QString(), TMsgIcon::Warning);
}

void TPasswordFrm::acceptPassword()
{
    // Any text counts, blanks included: it is handed over unchanged.
    if (!passwordEdit->text().isEmpty()) {
        done(mrOk);
        return;
    }
    ShowMessage(MessageText(TText::PasswordEmpty), QString(), TMsgIcon::Warning);
    passwordEdit->setFocus();
}

void TPasswordFrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TPasswordFrm::FormClose()
{
    if (ModalTaken) SetModalActive(false);
    ModalTaken = false;
}
