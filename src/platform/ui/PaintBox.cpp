/*
 * Passes Qt's paint, enter and leave events on to the owner's callbacks; a callback that is not
 * set is skipped.
 */
#include "platform/ui/PaintBox.h"

#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

void TPaintBox::paintEvent(QPaintEvent*)
{
    if (!OnPaint) return;
    QPainter canvas(this);
    OnPaint(*this, canvas);
}

void TPaintBox::enterEvent(QEnterEvent*)
{
    if (OnMouseEnter) OnMouseEnter(*this);
}

void TPaintBox::leaveEvent(QEvent*)
{
    if (OnMouseLeave) OnMouseLeave(*this);
}
