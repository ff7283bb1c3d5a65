#include "store/PasswordForm.h"

#include "app/language/LocalizationFunctions.h"
#include "app/frame/ModalActive.h"
#include "platform/ui/MessageBox.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

TPasswordFrm* PasswordFrm = nullptr;

namespace {

constexpr int ClientWidth = 280;
constexpr int ClientHeight = 143;
constexpr int RibbonStripHeight = 24; // the strip dialogs never show here

} // namespace

TPasswordFrm::TPasswordFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ProductName);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(ClientWidth, ClientHeight);

    contentPanel = new QWidget(this);
    contentPanel->setGeometry(0, RibbonStripHeight, ClientWidth, ClientHeight - RibbonStripHeight);

    keyPicture = new QLabel(contentPanel);
    keyPicture->setGeometry(8, 8, 32, 32);
    keyPicture->setAlignment(Qt::AlignCenter);
    const QIcon key = QIcon::fromTheme(QStringLiteral("dialog-password"),
                                       style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    keyPicture->setPixmap(key.pixmap(32, 32));

    explanationLabel = new QLabel(contentPanel);
    explanationLabel->move(50, 8);
    passwordLabel = new QLabel(contentPanel);
    passwordLabel->move(50, 29);

    passwordEdit = new QLineEdit(contentPanel);
    passwordEdit->setGeometry(50, 49, 223, 21);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    passwordLabel->setBuddy(passwordEdit);

    buttonsLine = new QFrame(contentPanel);
    buttonsLine->setFrameShape(QFrame::HLine);
    buttonsLine->setGeometry(50, 77, 223, 1);

    okButton = new QPushButton(contentPanel);
    okButton->setGeometry(83, 87, 92, 25);
    okButton->setDefault(true); // Enter presses it
    okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cancelButton = new QPushButton(contentPanel);
    cancelButton->setGeometry(181, 87, 92, 25);
    cancelButton->setAutoDefault(false);
    cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Esc rejects the dialog as the Cancel button does.
    connect(okButton, &QPushButton::clicked, this, &TPasswordFrm::acceptPassword);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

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
    // Dialogs never show the ribbon strip here; the first time it goes, the
    // window gives up its height.
    if (contentPanel->y() != 0 && !isVisible()) {
        setFixedSize(ClientWidth, height() - RibbonStripHeight);
        contentPanel->move(0, 0);
    }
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
    explanationLabel->adjustSize();
    passwordLabel->adjustSize();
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
