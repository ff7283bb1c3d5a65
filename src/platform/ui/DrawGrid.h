#pragma once
// An owner-drawn grid of equal cells without lines, borders, scroll bars or
// fixed rows: the owner paints each cell through OnDrawCell and reads the
// mouse through the Mouse* callbacks. Cells are DefaultColWidth by
// DefaultRowHeight pixels from the top left corner; the background is white.
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>

class TDrawGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TDrawGrid(QWidget* parent = nullptr);

    int ColCount = 1;
    int RowCount = 1;
    int DefaultColWidth = 24;
    int DefaultRowHeight = 24;

    // The width and height of all cells together.
    int GridWidth() const { return ColCount * DefaultColWidth; }
    int GridHeight() const { return RowCount * DefaultRowHeight; }
    QRect CellRect(int col, int row) const;
    // The cell under a point of the grid; (-1, -1) outside every cell.
    QPoint MouseToCell(const QPoint& pos) const;

    std::function<void(TDrawGrid& grid, QPainter& canvas, int col, int row, const QRect& rect)> OnDrawCell;
    std::function<void(TDrawGrid& grid, QPainter& canvas)> OnPaintOver; // after every cell
    std::function<void(TDrawGrid& grid, const QPoint& pos)> OnMouseMove;
    std::function<void(TDrawGrid& grid, const QPoint& pos)> OnMouseUp;
    std::function<void(TDrawGrid& grid)> OnMouseEnter;
    std::function<void(TDrawGrid& grid)> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
