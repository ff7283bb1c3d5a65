/*
 * Stores the colours and the border flag, and paints them in one rectangle call before OnDraw gets
 * the same painter. A changed value repaints synchronously; a hidden panel just stores it.
 */
#include "app/look/DrawPanel.h"

#include "platform/ui/GdiPaint.h"

#include <QPainter>

TMyDrawPanel::TMyDrawPanel(QWidget* parent) : QWidget(parent)
{
    resize(100, 100);
    setFocusPolicy(Qt::NoFocus);
    // The panel paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMyDrawPanel::SetColor(TColor value)
{
    if (m_color == value) return;
    m_color = value;
    repaintNow();
}

void TMyDrawPanel::SetBorderColor(TColor value)
{
    if (m_borderColor == value) return;
    m_borderColor = value;
    repaintNow();
}

void TMyDrawPanel::SetBorders(bool value)
{
    if (m_borders == value) return;
    m_borders = value;
    repaintNow();
}

void TMyDrawPanel::repaintNow()
{
    if (isVisible()) repaint();
}

void TMyDrawPanel::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    // Without borders the outline takes the fill colour, so the outermost pixels still get
    // painted.
    const TColor pen = m_borders ? m_borderColor : m_color;
    gdi::Rectangle(canvas, rect(), pen, m_color);
    if (OnDraw) OnDraw(*this, canvas);
}
