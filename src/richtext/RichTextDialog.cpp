#include "richtext/RichTextDialog.h"

#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TRichTextDialog::TRichTextDialog(QWidget* parent, TLookSlot lookSlot, int helpTopic)
    : QDialog(parent), m_helpTopic(helpTopic), m_look(lookSlot, [this] { ApplyLook(); })
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1);
    m_panelLayout = new QVBoxLayout(Panel1);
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
    row->setSpacing(6);
    row->addStretch();
    cxButton1 = new QPushButton(Panel1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(Panel1);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cxButton2->setAutoDefault(false);
    for (QPushButton* b : {cxButton1, cxButton2}) b->setFixedSize(92, 25);
    row->addWidget(cxButton1);
    row->addWidget(cxButton2);
    m_panelLayout->addLayout(row);
    connect(cxButton1, &QPushButton::clicked, this, &TRichTextDialog::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TRichTextDialog::cxButton2Click);
    return row;
}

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
    Panel1->setAutoFillBackground(false); // the panel shows the form colour
}

void TRichTextDialog::Localize()
{
    if (cxButton1) cxButton1->setText(TranslateRaw(TText::ButtonOK));
    if (cxButton2) cxButton2->setText(TranslateRaw(TText::ButtonCancel));
}

void TRichTextDialog::cxButton1Click()
{
    if (ApplyToEditor()) accept();
}

void TRichTextDialog::cxButton2Click() { reject(); }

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
    if (!event->spontaneous()) FormShow();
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
        dialog->move(window->frameGeometry().topLeft());
        return;
    }
    CentreWindowOver(dialog, window);
}
