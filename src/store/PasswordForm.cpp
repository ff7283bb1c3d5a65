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

    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, RibbonStripHeight, ClientWidth, ClientHeight - RibbonStripHeight);

    Image4 = new QLabel(Panel1);
    Image4->setGeometry(8, 8, 32, 32);
    Image4->setAlignment(Qt::AlignCenter);
    const QIcon key = QIcon::fromTheme(QStringLiteral("dialog-password"),
                                       style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    Image4->setPixmap(key.pixmap(32, 32));

    Label2 = new QLabel(Panel1);
    Label2->move(50, 8);
    Label1 = new QLabel(Panel1);
    Label1->move(50, 29);

    cxTextEdit1 = new QLineEdit(Panel1);
    cxTextEdit1->setGeometry(50, 49, 223, 21);
    cxTextEdit1->setEchoMode(QLineEdit::Password);
    cxTextEdit1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    Label1->setBuddy(cxTextEdit1);

    Shape1 = new QFrame(Panel1);
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setGeometry(50, 77, 223, 1);

    cxButton1 = new QPushButton(Panel1);
    cxButton1->setGeometry(83, 87, 92, 25);
    cxButton1->setDefault(true); // Enter presses it
    cxButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cxButton2 = new QPushButton(Panel1);
    cxButton2->setGeometry(181, 87, 92, 25);
    cxButton2->setAutoDefault(false);
    cxButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Esc rejects the dialog as the Cancel button does.
    connect(cxButton1, &QPushButton::clicked, this, &TPasswordFrm::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(cxTextEdit1, cxButton1);
    setTabOrder(cxButton1, cxButton2);
    cxTextEdit1->setFocus();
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
    if (Panel1->y() != 0 && !isVisible()) {
        setFixedSize(ClientWidth, height() - RibbonStripHeight);
        Panel1->move(0, 0);
    }
    // The window and Panel1 (which inherits it) in the palette's form colour,
    // the line Shape1 in its frame colour.
    ApplyWindowLook(this);
}

void TPasswordFrm::Localize()
{
    if (LanguageFile()) setCaptions();
}

// The captions from the text table: English while no language file is loaded.
void TPasswordFrm::setCaptions()
{
    cxButton1->setText(TranslateRaw(TText::ButtonOK));
    cxButton2->setText(TranslateRaw(TText::ButtonCancel));
    Label2->setText(Translate(TText::PasswordProtectedText));
    Label1->setText(EnsureColon(TranslateRaw(TText::EnterPassword)));
    Label2->adjustSize();
    Label1->adjustSize();
}

QString TPasswordFrm::Password() const { return cxTextEdit1->text(); }

void TPasswordFrm::ClearPassword() { cxTextEdit1->clear(); }

void TPasswordFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TPasswordFrm::FormShow()
{
    cxTextEdit1->clear();
    cxTextEdit1->setFocus();
    ModalTaken = !ModalActive();
    if (ModalTaken) SetModalActive(true);
    // Without a parent the prompt has its own taskbar entry, also while the
    // main window is hidden in the tray; bring it to the front.
    raise();
    activateWindow();
    if (PasswordWrong)
        ShowMessage(MessageText(TText::PasswordIncorrect), QString(), TMsgIcon::Warning);
}

void TPasswordFrm::cxButton1Click()
{
    // Any text counts, blanks included: it is handed over unchanged.
    if (!cxTextEdit1->text().isEmpty()) {
        done(mrOk);
        return;
    }
    ShowMessage(MessageText(TText::PasswordEmpty), QString(), TMsgIcon::Warning);
    cxTextEdit1->setFocus();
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
