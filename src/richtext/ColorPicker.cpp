#include "richtext/ColorPicker.h"

#include "app/language/LocalizationFunctions.h"
#include "app/look/PopupMenuControlsForm.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/CommandGuard.h"

#include <QMenu>
#include <QPainter>
#include <QStyle>

TRichTextColorBox::TRichTextColorBox(TColorMenuKind kind, QWidget* parent)
    : QPushButton(parent), m_kind(kind), m_color(kind == TColorMenuKind::FontColor ? clWindowText : clNone)
{
    setMinimumWidth(60);
    setAutoDefault(false);
    m_menu = new QMenu(this);
    m_menu->setObjectName(kind == TColorMenuKind::FontColor ? QStringLiteral("dxBarPopupMenuFontColor")
                                                            : QStringLiteral("dxBarPopupMenuHighlightColor"));
    m_panel = new TPopupPanelAction(TPopupPanelKind::Colors, m_menu);
    m_panel->setObjectName(QStringLiteral("dxBarControlContainerColorsPanel"));
    m_menu->addAction(m_panel);
    m_check = m_menu->addAction(QString());
    m_check->setObjectName(kind == TColorMenuKind::FontColor ? QStringLiteral("dxBarButtonColorAutomatic")
                                                             : QStringLiteral("dxBarButtonColorNone"));
    m_check->setCheckable(true);
    m_more = m_menu->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), QString());
    m_more->setObjectName(QStringLiteral("dxBarButtonFontMoreColors"));
    Localize();

    connect(this, &QPushButton::clicked, this, &TRichTextColorBox::OpenColorMenu);
    connect(m_menu, &QMenu::aboutToShow, this, &TRichTextColorBox::prepareMenu);
    connect(m_panel, &TPopupPanelAction::ColorSelected, this, &TRichTextColorBox::chooseCellColor);
    OnCommand(m_check, this, [this] { chooseAutomaticOrNone(); });
    OnCommand(m_more, this, [this] { chooseMoreColors(); });
}

TRichTextColorBox::~TRichTextColorBox() = default;

void TRichTextColorBox::Localize()
{
    if (m_kind == TColorMenuKind::FontColor)
        m_check->setText(TranslateRaw(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Automatic"),
                                      QStringLiteral("Automatic")));
    else
        m_check->setText(TranslateRaw(QStringLiteral("Buttons"), QStringLiteral("None"), QStringLiteral("None")));
    m_more->setText(EnsureEllipsis(TranslateRaw(QStringLiteral("Text Editor Toolbars"), QStringLiteral("More Colors"),
                                                QStringLiteral("More Colors"))));
    m_more->setToolTip(QStringLiteral("More Colors"));
}

void TRichTextColorBox::SetColor(TColor color)
{
    m_color = color;
    update();
}

void TRichTextColorBox::OpenColorMenu()
{
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

void TRichTextColorBox::prepareMenu()
{
    // Every opening points the shared panel at this box: its colour is the
    // one framed and its menu the one a cell closes.
    if (PopupMenuControlsFrm) PopupMenuControlsFrm->PrepareColorsPopup(m_menu, m_color);
    m_check->setChecked(m_color == (m_kind == TColorMenuKind::FontColor ? clWindowText : clNone));
    setFocus();
}

void TRichTextColorBox::chooseCellColor(TColor color)
{
    m_menu->close();
    choose(color);
}

void TRichTextColorBox::chooseAutomaticOrNone() { choose(m_kind == TColorMenuKind::FontColor ? clWindowText : clNone); }

void TRichTextColorBox::chooseMoreColors()
{
    // The colour dialog starts at the box's colour; cancelling changes nothing.
    const TColor start = m_color == clNone ? clWhite : ColorToRGB(m_color);
    if (const std::optional<TColor> chosen = TColorBox::MoreColorsDialog()(window(), start)) choose(*chosen);
}

void TRichTextColorBox::choose(TColor color)
{
    m_mixed = false;
    SetColor(color);
    Q_EMIT ColorChosen(color);
}

void TRichTextColorBox::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter p(this);
    const QRect swatch = rect().adjusted(6, 5, -6, -5);
    if (m_color != clNone) p.fillRect(swatch, ToQColor(ColorToRGB(m_color)));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}
