/*
 * Builds the panels' child controls and forwards their paint and mouse events to the shared
 * window, which does the drawing and keeps the common state. What stays here is the colour table
 * with its cell lookup and each colour panel's hover cells. When a menu asks a TPopupPanelAction
 * for its widget, the action has the shared window create a panel and passes that panel's choice
 * on as its own signal.
 */
#include "app/look/PopupPanels.h"

#include "app/look/PopupMenuControlsForm.h"
#include "platform/ui/DrawGrid.h"
#include "platform/ui/PaintBox.h"

#include <QPointer>

// The first 40 entries fill the main grid, five rows of eight read left to right; the last eight
// are the standard colours row. CellColor depends on this order, so entries cannot be inserted or
// moved freely.
const std::array<TColor, 48> PopupColorTable = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999,
    0xFF00FF, 0x00CCFF, 0x00FAFA, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
    0x0000C0, 0x00C0FF, 0x00FFFF, 0x50D092, 0x50B000, 0xF0B000, 0xC07000, 0xA03070,
};

namespace {

// A borderless white panel in the owner's font.
void setUpPanel(QWidget& panel, const TPopupMenuControlsFrm& owner)
{
    // The fill uses the palette's Window colour, so both settings are needed for a white
    // background.
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel.setPalette(pal);
    panel.setFont(owner.font());
}

TPaintBox* header(QWidget* panel, const char* name, QPointer<TPopupMenuControlsFrm> owner)
{
    auto* box = new TPaintBox(panel);
    box->setObjectName(QString::fromLatin1(name));
    // The window is captured as a QPointer because a menu's panel belongs to the menu's side and
    // may outlive the window; the callback then paints nothing.
    box->OnPaint = [owner](TPaintBox& b, QPainter& canvas) {
        if (owner) owner->HeaderPBPaint(b, canvas);
    };
    return box;
}

TPaintBox* separator(QWidget* panel, const char* name, QPointer<TPopupMenuControlsFrm> owner)
{
    auto* box = new TPaintBox(panel);
    box->setObjectName(QString::fromLatin1(name));
    box->OnPaint = [owner](TPaintBox& b, QPainter& canvas) {
        if (owner) owner->SeparatorPBPaint(b, canvas);
    };
    return box;
}

TDrawGrid* grid(QWidget* panel, const char* name, int cols, int rows)
{
    auto* g = new TDrawGrid(panel);
    g->setObjectName(QString::fromLatin1(name));
    g->ColCount = cols;
    g->RowCount = rows;
    return g;
}

} // namespace

TColorsPopupPanel::TColorsPopupPanel(TPopupMenuControlsFrm& ownerRef, QWidget* parent) : QWidget(parent)
{
    // The copies made for menus carry the same object names as the window's own panel, so a name
    // does not identify one panel.
    setObjectName(QStringLiteral("ColorsPopupPanel"));
    setUpPanel(*this, ownerRef);
    QPointer<TPopupMenuControlsFrm> owner(&ownerRef);
    ColorsHeaderPB = header(this, "ColorsHeaderPB", owner);
    ColorsDrawGrid = grid(this, "ColorsDrawGrid", 8, 5);
    StandardColorsHeaderPB = header(this, "StandardColorsHeaderPB", owner);
    StandardColorsDrawGrid = grid(this, "StandardColorsDrawGrid", 8, 1);
    SeparatorPB = separator(this, "SeparatorPB", owner);

    for (TDrawGrid* g : {ColorsDrawGrid, StandardColorsDrawGrid}) {
        // The panel is captured as a plain pointer because the grid is its child and goes away
        // with it; the window has no such tie and is checked on each call.
        g->OnDrawCell = [this, owner](TDrawGrid& grid, QPainter& canvas, int col, int row, const QRect& r) {
            if (owner) owner->ColorsDrawGridDrawCell(*this, grid, canvas, col, row, r);
        };
        g->OnPaintOver = [this, owner](TDrawGrid& grid, QPainter& canvas) {
            if (owner) owner->ColorsDrawGridPaintHover(*this, grid, canvas);
        };
        g->OnMouseMove = [this, owner](TDrawGrid& grid, const QPoint& pos) {
            if (owner) owner->ColorsDrawGridMouseMove(*this, grid, pos);
        };
        g->OnMouseLeave = [this, owner](TDrawGrid& grid) {
            if (owner) owner->ColorsDrawGridMouseLeave(*this, grid);
        };
        g->OnMouseUp = [this, owner](TDrawGrid& grid, const QPoint& pos) {
            if (owner) owner->ColorsDrawGridMouseUp(*this, grid, pos);
        };
    }
    // The window tells these boxes from the grids by the sender and clears the hover mark in both
    // grids.
    for (TPaintBox* b : {ColorsHeaderPB, StandardColorsHeaderPB, SeparatorPB})
        b->OnMouseLeave = [this, owner](TPaintBox& box) {
            if (owner) owner->ColorsDrawGridMouseLeave(*this, box);
        };
}

// In the main grid column 3, row 2 is entry 2 * 8 + 3 = 19; in the standard grid column 3 is entry
// 43. Positions outside the grid give clNone, so the table is not read beyond its ends.
TColor TColorsPopupPanel::CellColor(const TDrawGrid& grid, int col, int row) const
{
    if (col < 0 || col >= 8) return clNone;
    if (&grid == StandardColorsDrawGrid) return row == 0 ? PopupColorTable[40 + col] : clNone;
    if (row < 0 || row >= 5) return clNone;
    return PopupColorTable[row * 8 + col];
}

// Returns the field itself, so callers can assign to it. A grid other than the standard one counts
// as the main grid.
QPoint& TColorsPopupPanel::HoverOf(const TDrawGrid& grid)
{
    return &grid == StandardColorsDrawGrid ? StandardColorsHover : ColorsHover;
}

TTablePopupPanel::TTablePopupPanel(TPopupMenuControlsFrm& ownerRef, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TablePopupPanel"));
    setUpPanel(*this, ownerRef);
    QPointer<TPopupMenuControlsFrm> owner(&ownerRef);
    TableHeaderPB = header(this, "TableHeaderPB", owner);
    TableHeaderPB->OnMouseEnter = [owner](TPaintBox&) {
        if (owner) owner->TableHeaderPBMouseEnter();
    };
    // The grid takes its size from the constants that also dimension TableSelectionFlags, so a
    // drawn cell has a matching flag.
    TableDrawGrid = grid(this, "TableDrawGrid", TPopupMenuControlsFrm::TableColumns, TPopupMenuControlsFrm::TableRows);
    TableDrawGrid->OnDrawCell = [owner](TDrawGrid& grid, QPainter& canvas, int col, int row, const QRect& r) {
        if (owner) owner->TableDrawGridDrawCell(grid, canvas, col, row, r);
    };
    TableDrawGrid->OnMouseMove = [this, owner](TDrawGrid&, const QPoint& pos) {
        if (owner) owner->TableDrawGridMouseMove(*this, pos);
    };
    TableDrawGrid->OnMouseUp = [this, owner](TDrawGrid&, const QPoint& pos) {
        if (owner) owner->TableDrawGridMouseUp(*this, pos);
    };
}

TPicturePopupPanel::TPicturePopupPanel(TPopupMenuControlsFrm& ownerRef, TPopupPanelKind kind, QWidget* parent)
    : QWidget(parent), Kind(kind)
{
    const bool folders = kind == TPopupPanelKind::Folders;
    setObjectName(folders ? QStringLiteral("FolderPopupPanel") : QStringLiteral("CategoryPopupPanel"));
    setUpPanel(*this, ownerRef);
    QPointer<TPopupMenuControlsFrm> owner(&ownerRef);
    HeaderPB = header(this, folders ? "FolderPicturesPB" : "CategoryPB", owner);
    DrawGrid = folders ? grid(this, "FoldersDrawGrid", 7, 6) : grid(this, "CategoryDrawGrid", 5, 5);
    SeparatorPB = separator(this, folders ? "FoldersSeparatorPB" : "CategorySeparatorPB", owner);
}

TPopupPanelAction::TPopupPanelAction(TPopupPanelKind kind, QObject* parent) : QWidgetAction(parent), Kind(kind) {}

// Qt calls this for each menu or bar that shows the action, so one action may have several panels.
// The null result, given when the shared window does not exist, tells Qt that there is no custom
// widget.
QWidget* TPopupPanelAction::createWidget(QWidget* parent)
{
    if (!PopupMenuControlsFrm) return nullptr;
    QWidget* panel = PopupMenuControlsFrm->CreatePanel(Kind, parent);
    // The panel has one type, so at most one of the two casts succeeds; picture panels match
    // neither. Passing the signal on through the action lets an opener connect once, however many
    // panels come and go.
    if (auto* colors = qobject_cast<TColorsPopupPanel*>(panel))
        connect(colors, &TColorsPopupPanel::ColorSelected, this, &TPopupPanelAction::ColorSelected);
    if (auto* table = qobject_cast<TTablePopupPanel*>(panel))
        connect(table, &TTablePopupPanel::TableSelected, this, &TPopupPanelAction::TableSelected);
    return panel;
}
