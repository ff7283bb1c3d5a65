/*
 * Paints a grid of equal cells and turns mouse events into callbacks that carry widget positions,
 * which MouseToCell can map to a cell. CellRect is the forward mapping that painting uses, and
 * both read the current counts and sizes on each call. A callback that is not set is skipped.
 */
#include "platform/ui/DrawGrid.h"

#include <QMouseEvent>
#include <QPainter>

TDrawGrid::TDrawGrid(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAutoFillBackground(false);
}

QRect TDrawGrid::CellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount || row >= RowCount) return QRect();
    return QRect(col * DefaultColWidth, row * DefaultRowHeight, DefaultColWidth, DefaultRowHeight);
}

QPoint TDrawGrid::MouseToCell(const QPoint& pos) const
{
    // Division truncates towards zero, so x = -5 would land in column 0 without this test; it also
    // keeps a zero size from dividing.
    if (pos.x() < 0 || pos.y() < 0 || DefaultColWidth <= 0 || DefaultRowHeight <= 0)
        return QPoint(-1, -1);
    const int col = pos.x() / DefaultColWidth, row = pos.y() / DefaultRowHeight;
    if (col >= ColCount || row >= RowCount || pos.x() >= width() || pos.y() >= height())
        return QPoint(-1, -1);
    return QPoint(col, row);
}

void TDrawGrid::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.fillRect(rect(), Qt::white);
    if (OnDrawCell)
        for (int row = 0; row < RowCount; ++row)
            for (int col = 0; col < ColCount; ++col) {
                // Keeps painter changes made for one cell out of the next.
                canvas.save();
                OnDrawCell(*this, canvas, col, row, CellRect(col, row));
                canvas.restore();
            }
    if (OnPaintOver) OnPaintOver(*this, canvas);
}

void TDrawGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove) OnMouseMove(*this, event->position().toPoint());
}

void TDrawGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) OnMouseUp(*this, event->position().toPoint());
}

void TDrawGrid::enterEvent(QEnterEvent*)
{
    if (OnMouseEnter) OnMouseEnter(*this);
}

void TDrawGrid::leaveEvent(QEvent*)
{
    if (OnMouseLeave) OnMouseLeave(*this);
}
