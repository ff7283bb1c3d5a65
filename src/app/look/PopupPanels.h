#pragma once
// The shared popup panels: the 48-colour grid and the insert-table grid that
// the colour and table menus of several windows show, and the folder-picture
// and category panels that are sized with them. Each panel is a borderless
// white widget whose children are stacked from the top. The hidden window
// TPopupMenuControlsFrm holds the shared state (the selected colour, the menu
// that is open, the target editor) and the handlers; each menu gets a panel
// of its own through a TPopupPanelAction.
#include "platform/core/TColor.h"

#include <array>

#include <QPoint>
#include <QWidget>
#include <QWidgetAction>

class TDrawGrid;
class TPaintBox;
class TPopupMenuControlsFrm;

// The colours of the colour panel, row by row, eight to a row: rows 1 to 5
// fill the "Colors" grid (entry = row * 8 + column), row 6 the "Standard
// Colors" grid (entries 40 to 47).
extern const std::array<TColor, 48> PopupColorTable;

enum class TPopupPanelKind { Colors, Table, Folders, Categories };

class TColorsPopupPanel : public QWidget
{
    Q_OBJECT
public:
    TColorsPopupPanel(TPopupMenuControlsFrm& owner, QWidget* parent);

    TPaintBox* ColorsHeaderPB;
    TDrawGrid* ColorsDrawGrid;         // 8 columns, 5 rows
    TPaintBox* StandardColorsHeaderPB;
    TDrawGrid* StandardColorsDrawGrid; // 8 columns, 1 row
    TPaintBox* SeparatorPB;

    // The cell of each grid that carries the silver hover frame; (-1, -1): none.
    QPoint ColorsHover{-1, -1};
    QPoint StandardColorsHover{-1, -1};

    // The colour of a cell of one of the two grids; clNone outside the grid.
    TColor CellColor(const TDrawGrid& grid, int col, int row) const;
    QPoint& HoverOf(const TDrawGrid& grid);

Q_SIGNALS:
    // A colour cell was clicked (after the open menu was closed).
    void ColorSelected(TColor color);
};

class TTablePopupPanel : public QWidget
{
    Q_OBJECT
public:
    TTablePopupPanel(TPopupMenuControlsFrm& owner, QWidget* parent);

    TPaintBox* TableHeaderPB;
    TDrawGrid* TableDrawGrid; // 10 columns, 8 rows

Q_SIGNALS:
    // A table size was clicked (after the open menu was closed).
    void TableSelected(int columns, int rows);
};

// The folder-picture and category panels: a header, an empty grid and a
// separator; nothing opens them yet.
class TPicturePopupPanel : public QWidget
{
    Q_OBJECT
public:
    TPicturePopupPanel(TPopupMenuControlsFrm& owner, TPopupPanelKind kind, QWidget* parent);

    const TPopupPanelKind Kind;
    TPaintBox* HeaderPB;
    TDrawGrid* DrawGrid;
    TPaintBox* SeparatorPB;
};

// A menu item that shows a panel of its kind: every menu it is added to gets a
// panel of its own. The choice of that panel is reported by the action.
class TPopupPanelAction : public QWidgetAction
{
    Q_OBJECT
public:
    TPopupPanelAction(TPopupPanelKind kind, QObject* parent);
    const TPopupPanelKind Kind;

Q_SIGNALS:
    void ColorSelected(TColor color);
    void TableSelected(int columns, int rows);

protected:
    QWidget* createWidget(QWidget* parent) override;
};
