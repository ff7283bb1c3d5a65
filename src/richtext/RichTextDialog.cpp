#include "richtext/RichTextDialog.h"

#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

TRichTextDialog::TRichTextDialog(QWidget* parent, TLookSlot lookSlot, int helpTopic)
    : QDialog(parent), m_helpTopic(helpTopic), m_look(lookSlot, [this] { ApplyLook(); })
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // A fixed dialog border (SizeToScreen); the controls scroll on a screen
    // lower than the dialog, OK and Cancel staying below them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    contentPanel = new QWidget(this);
    m_scroll = MakeScrollingContents(this, contentPanel);
    outer->addWidget(m_scroll, 1);
    m_panelLayout = new QVBoxLayout(contentPanel);
    m_panelLayout->setContentsMargins(8, 8, 8, 8);
    m_panelLayout->setSpacing(6);
}

TRichTextDialog::~TRichTextDialog()
{
    if (m_clearGlobal) m_clearGlobal();
}

QHBoxLayout* TRichTextDialog::AddButtonRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 8); // the panel's margins around the row
    row->setSpacing(6);
    row->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(QDialogButtonBox::Ok);
    okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    okButton->setDefault(true);
    cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancelButton->setAutoDefault(false);
    // The design size is the least; longer texts widen the buttons.
    for (QPushButton* b : {okButton, cancelButton}) b->setMinimumSize(92, 25);
    row->addWidget(buttons);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(okButton, &QPushButton::clicked, this, &TRichTextDialog::applyAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &TRichTextDialog::cancel);
    return row;
}

void TRichTextDialog::SetDesignSize(int clientWidth, int clientHeight)
{
    // The size at 100% with the design font: the least the window takes
    // where the screen has room.
    m_designSize = QSize(clientWidth, clientHeight);
}

void TRichTextDialog::SizeToScreen() { SizeScrollingWindow(this, m_scroll, m_designSize); }

void TRichTextDialog::FormCreate()
{
    ApplyLook();
    Localize();
}

void TRichTextDialog::ApplyLook()
{
    // No ribbon strip: dialogs on this platform never show it, and the
    // layout has no strip to give up.
    ApplyWindowLook(this);
    contentPanel->setAutoFillBackground(false); // the panel shows the form colour
}

void TRichTextDialog::Localize()
{
    if (okButton) okButton->setText(TranslateRaw(TText::ButtonOK));
    if (cancelButton) cancelButton->setText(TranslateRaw(TText::ButtonCancel));
}

void TRichTextDialog::applyAndClose()
{
    if (ApplyToEditor()) accept();
}

void TRichTextDialog::cancel() { reject(); }

void TRichTextDialog::done(int result)
{
    // Closing releases the window; the pointer is free for the next opening
    // at once, the object goes once its pending events are handled.
    if (m_clearGlobal) {
        m_clearGlobal();
        m_clearGlobal = nullptr;
    }
    QDialog::done(result);
}

void TRichTextDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    FormShow();
    // The window frame, once the window manager has put it on, must fit on
    // the screen too.
    const auto fit = [this] {
        SizeToScreen();
        FitWindowToScreen(this);
    };
    fit();
    RefitWhenFramed(this, fit);
}

void TRichTextDialog::keyPressEvent(QKeyEvent* event)
{
    // F1 with any modifiers opens the dialog's help; the key goes on as usual.
    if (event->key() == Qt::Key_F1 && m_helpTopic > 0) OpenHelp(m_helpTopic);
    QDialog::keyPressEvent(event);
}

void PlaceRichTextDialog(QWidget* dialog, QWidget* owner, TDialogPlacement placement)
{
    QWidget* window = owner ? owner->window() : nullptr;
    if (placement == TDialogPlacement::AtOwnerTopLeft && window && window->isVisible()) {
        dialog->move(WindowFrame(window).topLeft());
        FitWindowToScreen(dialog); // whole on the screen, also when the owner is not
        return;
    }
    CentreWindowOver(dialog, window);
}
