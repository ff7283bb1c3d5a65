/*
 * Sizes, translates and paints the popup panels and answers their mouse events, for the window's
 * own four panels and for the copies that menus request. Weak lists hold the panels by type, and
 * sizing, translation and hover resets walk those lists. An opener prepares the state first (menu,
 * selected colour or target editor); mouse moves then update the hover cell or the table flags,
 * and a release closes the menu and emits the choice. The selected colour, table flags, menu and
 * editor exist once and are shared by the panels, while the hover cells belong to each colour
 * panel.
 */
#include "app/look/PopupMenuControlsForm.h"

#include "app/language/LocalizationFunctions.h"
#include "app/look/SkinPalette.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/DrawGrid.h"
#include "platform/ui/GdiPaint.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/PaintBox.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QTextEdit>

#include <algorithm>

TPopupMenuControlsFrm* PopupMenuControlsFrm = nullptr;

namespace {

// Blue sits in the high byte and red in the low one: 0xCD9B37 is blue 0xCD, green 0x9B, red 0x37.
constexpr TColor SelectionPen = 0xCD9B37;   // blue frame
constexpr TColor SelectionBrush = 0xFFE7D2; // pale blue fill
constexpr TColor HoverPen = 0xC0C0C0;
constexpr int HeaderTextIndent = 10;

// Keeps the present width; stack sets the final one once the widest part of the panel is known.
void setHeight(QWidget* w, int height)
{
    if (w->height() != height) w->resize(w->width(), height);
}

void setCells(TDrawGrid* g, int width, int height)
{
    g->DefaultColWidth = width;
    g->DefaultRowHeight = height;
}

// Lays the children out from the top, each as wide as the panel.
void stack(QWidget* panel, std::initializer_list<QWidget*> children, int width)
{
    // Heights must be final before this runs, as they decide the positions: children 22, 100 and 4
    // high start at 0, 22 and 122, and the panel becomes 126 high.
    int top = 0;
    for (QWidget* c : children) {
        const QRect place(0, top, width, c->height());
        if (c->geometry() != place) c->setGeometry(place);
        top += c->height();
    }
    const QSize size(width, top);
    if (panel->size() != size) panel->resize(size);
}

// The width a header needs for its text: the indent it is drawn at, the
// text in bold, and a little room at its end.
int headerWidth(const TPaintBox* header, std::initializer_list<QString> texts)
{
    QFont font = header->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    // With a widest text of 100 the result is 10 + 100 + 4 = 114. Empty texts give 0, so the
    // grid's width wins in the caller's maximum.
    return widest > 0 ? HeaderTextIndent + widest + 4 : 0;
}

} // namespace

// The order matters: the panels are created, entered in the lists and given their English hints
// before FormCreate, because Localize and SizePopupPanels reach them through the lists and measure
// those hints.
TPopupMenuControlsFrm::TPopupMenuControlsFrm(QWidget* parent)
    : QWidget(parent, Qt::Window), m_global(PopupMenuControlsFrm, this)
{
    setObjectName(QStringLiteral("PopupMenuControlsFrm"));
    setWindowTitle(PopupMenuControlsCaption);
    PixelsPerInch = logicalDpiY() > 0 ? logicalDpiY() : 96;

    ColorsPopupPanel = new TColorsPopupPanel(*this, this);
    TablePopupPanel = new TTablePopupPanel(*this, this);
    FolderPopupPanel = new TPicturePopupPanel(*this, TPopupPanelKind::Folders, this);
    CategoryPopupPanel = new TPicturePopupPanel(*this, TPopupPanelKind::Categories, this);
    // Hidden explicitly, so they would stay hidden even if the window itself were shown.
    for (QWidget* panel : std::initializer_list<QWidget*>{ColorsPopupPanel, TablePopupPanel, FolderPopupPanel,
                                                          CategoryPopupPanel})
        panel->hide();
    m_colorPanels << ColorsPopupPanel;
    m_tablePanels << TablePopupPanel;
    m_picturePanels << FolderPopupPanel << CategoryPopupPanel;
    InsertTableText = EnglishText(TText::InsertTable);
    TableSizeText = EnglishText(TText::Table);
    // Localize replaces the hints only when there is a language file, so the English ones have to
    // be in place beforehand.
    m_colorsHint = EnglishText(TText::Colors);
    m_standardColorsHint = EnglishText(TText::StandardColors);
    m_categoryHint = EnglishText(TText::Colors);
    ColorsPopupPanel->ColorsHeaderPB->SetHint(m_colorsHint);
    ColorsPopupPanel->StandardColorsHeaderPB->SetHint(m_standardColorsHint);
    TablePopupPanel->TableHeaderPB->SetHint(InsertTableText);
    FolderPopupPanel->HeaderPB->SetHint(m_folderHint);
    CategoryPopupPanel->HeaderPB->SetHint(m_categoryHint);

    FormCreate();
    // Registered once the panels and lists are complete, since the callback walks them.
    m_localize = LocalizeRegistration(TLocalizeSlot::PopupPanelWindow, [this] { Localize(); });
}

TPopupMenuControlsFrm::~TPopupMenuControlsFrm() = default;

void TPopupMenuControlsFrm::FormCreate()
{
    Localize();
    // Localize sizes the panels only with a language file; this call covers the plain English
    // case.
    SizePopupPanels(true, true, true, true);
}

// A QPointer turns null when its panel is destroyed, for example together with a menu. Such
// entries are dropped here, and the rest are returned as a separate list of plain pointers. Use
// the result at once and don't keep it: the pointers in it no longer follow a panel's destruction.
template <class T>
QList<T*> TPopupMenuControlsFrm::livePanels(QList<QPointer<T>>& list)
{
    list.removeAll(QPointer<T>());
    QList<T*> result;
    for (const QPointer<T>& p : list) result << p.data();
    return result;
}

// The extra 2 is the white strip that SeparatorPBPaint leaves above the skin element, so an
// element 3 high needs 5. Without an element, 4 holds two white rows, the grey line and one more
// white row.
int TPopupMenuControlsFrm::separatorHeight() const
{
    const TcxLookAndFeelController& look = LookAndFeelController();
    if (look.NativeStyle) return 4;
    const TdxSkinElement* e = GetSkinElement(look.SkinName, QStringLiteral("Bars"), QStringLiteral("PopupMenuSeparator"));
    return e ? e->Size().height() + 2 : 4;
}

// Within a panel, cell sizes come first because GridWidth and GridHeight are read after them, and
// stack comes last because it needs the final heights. The scaling in v truncates: at 144 pixels
// per inch v(17) is 144 * 17 / 96 = 25. Panels of kinds not asked for keep their size.
void TPopupMenuControlsFrm::SizePopupPanels(bool colors, bool table, bool folders, bool categories)
{
    const int separator = separatorHeight();
    if (colors)
        for (TColorsPopupPanel* p : livePanels(m_colorPanels)) {
            setHeight(p->ColorsHeaderPB, v(22));
            setHeight(p->StandardColorsHeaderPB, v(24));
            setHeight(p->SeparatorPB, separator);
            const int cell = v(17);
            setCells(p->ColorsDrawGrid, cell, cell);
            setCells(p->StandardColorsDrawGrid, cell, cell);
            // As wide as the grids, or wider where a heading needs it.
            const int width = std::max({p->ColorsDrawGrid->GridWidth(), headerWidth(p->ColorsHeaderPB, {m_colorsHint}),
                                        headerWidth(p->StandardColorsHeaderPB, {m_standardColorsHint})});
            setHeight(p->ColorsDrawGrid, p->ColorsDrawGrid->GridHeight());
            // This grid has a single row, so one cell is its full height.
            setHeight(p->StandardColorsDrawGrid, cell);
            stack(p, {p->ColorsHeaderPB, p->ColorsDrawGrid, p->StandardColorsHeaderPB, p->StandardColorsDrawGrid,
                      p->SeparatorPB},
                  width);
        }
    if (table)
        for (TTablePopupPanel* p : livePanels(m_tablePanels)) {
            setHeight(p->TableHeaderPB, v(22));
            setCells(p->TableDrawGrid, v(18), v(18));
            setHeight(p->TableDrawGrid, p->TableDrawGrid->GridHeight());
            // The heading also shows the size under the pointer, up to the largest.
            const QString largest = TableSizeText + QStringLiteral(" %1x%2").arg(TableColumns).arg(TableRows);
            stack(p, {p->TableHeaderPB, p->TableDrawGrid},
                  std::max(p->TableDrawGrid->GridWidth(), headerWidth(p->TableHeaderPB, {InsertTableText, largest})));
        }
    // Folder and category panels share one list, so the two flags are applied to each panel by its
    // Kind.
    for (TPicturePopupPanel* p : livePanels(m_picturePanels)) {
        const bool isFolders = p->Kind == TPopupPanelKind::Folders;
        if (isFolders ? !folders : !categories) continue;
        setHeight(p->HeaderPB, v(22));
        setHeight(p->SeparatorPB, separator);
        if (isFolders)
            setCells(p->DrawGrid, v(24), v(24));
        else
            setCells(p->DrawGrid, v(24), v(20));
        setHeight(p->DrawGrid, p->DrawGrid->GridHeight());
        // The width is measured from the header's current hint, so a new hint must be set before
        // sizing.
        stack(p, {p->HeaderPB, p->DrawGrid, p->SeparatorPB},
              std::max(p->DrawGrid->GridWidth(), headerWidth(p->HeaderPB, {p->HeaderPB->Hint()})));
    }
}

// Stores the texts in the fields as well as on the existing panels, because CreatePanel takes the
// texts for later copies from the fields. Sizing follows the last SetHint, as it measures the new
// texts.
void TPopupMenuControlsFrm::Localize()
{
    InsertTableText = EnglishText(TText::InsertTable);
    TableSizeText = EnglishText(TText::Table);
    if (LanguageFile()) {
        InsertTableText = TranslateRaw(TText::InsertTable);
        TableSizeText = TranslateRaw(TText::Table);
        m_colorsHint = TranslateRaw(TText::Colors);
        m_standardColorsHint = TranslateRaw(TText::StandardColors);
        m_categoryHint = TranslateRaw(TText::Colors);
        for (TColorsPopupPanel* p : livePanels(m_colorPanels)) {
            p->ColorsHeaderPB->SetHint(m_colorsHint);
            p->StandardColorsHeaderPB->SetHint(m_standardColorsHint);
            p->ColorsHeaderPB->update();
            p->StandardColorsHeaderPB->update();
        }
        for (TPicturePopupPanel* p : livePanels(m_picturePanels))
            if (p->Kind == TPopupPanelKind::Categories) {
                p->HeaderPB->SetHint(m_categoryHint);
                p->HeaderPB->update();
            }
        for (TTablePopupPanel* p : livePanels(m_tablePanels)) {
            p->TableHeaderPB->SetHint(InsertTableText);
            p->TableHeaderPB->update();
        }
        // The panels widen where a heading's new text needs it.
        SizePopupPanels(true, true, true, true);
    }
    // The colour boxes' popups head their grids as the shared panel does.
    TColorPopup::SetHeadingTexts(m_colorsHint, m_standardColorsHint);
}

// Passing -1, -1 clears the flags, since every column and row index is greater than -1. The flags
// are shared, so the first panel's call clears them and the later ones find nothing changed. The
// loop runs over the list livePanels returned, so the nested livePanels call in FlagTableSelection
// cannot disturb it.
void TPopupMenuControlsFrm::TableHeaderPBMouseEnter()
{
    for (TTablePopupPanel* p : livePanels(m_tablePanels)) {
        FlagTableSelection(*p->TableDrawGrid, -1, -1);
        p->TableHeaderPB->SetHint(InsertTableText);
        p->TableHeaderPB->repaint();
    }
}

// Sizing again at each opening lets the separator follow the look in use at that moment. The hover
// cells are reset so that a frame from the previous opening does not reappear.
void TPopupMenuControlsFrm::PrepareColorsPopup(QMenu* menu, TColor currentColor)
{
    SizePopupPanels(true, false, false, false);
    ActivePopupMenu = menu;
    SelectedColor = currentColor;
    for (TColorsPopupPanel* p : livePanels(m_colorPanels)) {
        p->ColorsHover = p->StandardColorsHover = QPoint(-1, -1);
        p->ColorsDrawGrid->update();
        p->StandardColorsDrawGrid->update();
    }
}

// Leaves the table flags and the heading alone; TableHeaderPBMouseEnter is what clears them. The
// editor is held weakly, so it may be destroyed while the menu is open.
void TPopupMenuControlsFrm::PrepareTablePopup(QMenu* menu, QTextEdit* editor)
{
    SizePopupPanels(false, true, false, false);
    ActivePopupMenu = menu;
    TargetEditor = editor;
}

// Builds no panel yet: Qt calls the action's createWidget when a menu needs the widget, and that
// leads to CreatePanel.
TPopupPanelAction* TPopupMenuControlsFrm::CreatePanelAction(TPopupPanelKind kind, QObject* parent)
{
    return new TPopupPanelAction(kind, parent);
}

// The new panel belongs to parent; the list only watches it. It gets its hint and its list entry
// before the sizing call, which finds panels through the lists and measures their headings. That
// call also goes over the existing panels of the same kind.
QWidget* TPopupMenuControlsFrm::CreatePanel(TPopupPanelKind kind, QWidget* parent)
{
    QWidget* panel = nullptr;
    switch (kind) {
    case TPopupPanelKind::Colors: {
        auto* p = new TColorsPopupPanel(*this, parent);
        p->ColorsHeaderPB->SetHint(m_colorsHint);
        p->StandardColorsHeaderPB->SetHint(m_standardColorsHint);
        m_colorPanels << p;
        panel = p;
        break;
    }
    case TPopupPanelKind::Table: {
        auto* p = new TTablePopupPanel(*this, parent);
        p->TableHeaderPB->SetHint(InsertTableText);
        m_tablePanels << p;
        panel = p;
        break;
    }
    case TPopupPanelKind::Folders:
    case TPopupPanelKind::Categories: {
        auto* p = new TPicturePopupPanel(*this, kind, parent);
        p->HeaderPB->SetHint(kind == TPopupPanelKind::Folders ? m_folderHint : m_categoryHint);
        m_picturePanels << p;
        panel = p;
        break;
    }
    }
    SizePopupPanels(kind == TPopupPanelKind::Colors, kind == TPopupPanelKind::Table,
                    kind == TPopupPanelKind::Folders, kind == TPopupPanelKind::Categories);
    return panel;
}

// Does nothing when no menu was prepared or the menu is already destroyed, as the QPointer is null
// then.
void TPopupMenuControlsFrm::closeActivePopupMenu()
{
    if (ActivePopupMenu) ActivePopupMenu->close();
}

void TPopupMenuControlsFrm::HeaderPBPaint(TPaintBox& box, QPainter& canvas)
{
    const QRect client = box.rect();
    int top = client.top(), bottom = client.top() + client.height();
    const int left = client.left(), right = client.left() + client.width();
    // White bands part the header from the grids.
    gdi::FillRect(canvas, gdi::Rect(left, bottom - 2, right, bottom), clWhite);
    // The header is recognised by its height alone, so this number must match the one
    // SizePopupPanels gives StandardColorsHeaderPB. At 96 pixels per inch both kinds keep 20 rows
    // of background: 24 less two bands of 2, and 22 less one.
    if (client.height() == v(24)) { // the "Standard Colors" header
        gdi::FillRect(canvas, gdi::Rect(left, top, right, top + 2), clWhite);
        top += 2;
    }
    bottom -= 2;
    const QRect r = gdi::Rect(left, top, right, bottom);

    QFont font = box.font();
    font.setBold(true);
    canvas.setFont(font);
    // Remains in use when the skin has no group header element; the native look and the element
    // each bring their own text colour.
    TColor textColor = FromQColor(box.palette().color(QPalette::WindowText));
    const TcxLookAndFeelController& look = LookAndFeelController();
    if (look.NativeStyle) {
        gdi::FillRect(canvas, r, PaletteDisabledColor);
        textColor = PaletteTextColor;
    } else if (const TdxSkinElement* e = GetSkinElement(look.SkinName, QStringLiteral("Ribbon"),
                                                        QStringLiteral("DropDownGalleryGroupHeader"))) {
        e->Draw(canvas, r, 0, esNormal);
        textColor = e->TextColor();
    }
    // The hint doubles as the visible heading, so changing it changes what is drawn. The indent is
    // the one headerWidth reserves.
    gdi::DrawTextLine(canvas, client.adjusted(HeaderTextIndent, 0, 0, 0), box.Hint(), textColor);
}

void TPopupMenuControlsFrm::SeparatorPBPaint(TPaintBox& box, QPainter& canvas)
{
    const QRect client = box.rect();
    gdi::FillRect(canvas, client, clWhite);
    const TcxLookAndFeelController& look = LookAndFeelController();
    const TdxSkinElement* e = look.NativeStyle
        ? nullptr
        : GetSkinElement(look.SkinName, QStringLiteral("Bars"), QStringLiteral("PopupMenuSeparator"));
    if (e)
        e->Draw(canvas, client.adjusted(0, 2, 0, 0), 0, esNormal);
    else // the platform's menu separator grey
        gdi::FillRect(canvas, QRect(client.left(), client.top() + 2, client.width(), 1), clBtnShadow);
}

// The selection is matched by colour, not by position. The outer rectangle is drawn in either
// case, in white for other cells, which wipes an earlier selection frame. The swatch is inset by 2
// on each side, so a cell 17 wide shows 13 of colour.
void TPopupMenuControlsFrm::ColorsDrawGridDrawCell(TColorsPopupPanel& panel, TDrawGrid& grid, QPainter& canvas,
                                                   int col, int row, const QRect& rect)
{
    const TColor c = panel.CellColor(grid, col, row);
    if (c == SelectedColor)
        gdi::Rectangle(canvas, rect, SelectionPen, SelectionBrush);
    else
        gdi::Rectangle(canvas, rect, clWhite, clWhite);
    gdi::Rectangle(canvas, rect.adjusted(2, 2, -2, -2), clGray, c);
}

void TPopupMenuControlsFrm::ColorsDrawGridPaintHover(TColorsPopupPanel& panel, TDrawGrid& grid, QPainter& canvas)
{
    const QPoint hover = panel.HoverOf(grid);
    if (hover.x() < 0 || panel.CellColor(grid, hover.x(), hover.y()) == SelectedColor) return;
    // Drawn over the finished cells without a brush, so the swatch inside the frame stays visible.
    gdi::Rectangle(canvas, grid.CellRect(hover.x(), hover.y()), HoverPen, std::nullopt);
}

// HoverOf returns a reference, so the assignment changes the panel's own field. The early return
// saves a repaint when no cell was marked.
void TPopupMenuControlsFrm::ClearColorHover(TColorsPopupPanel& panel, TDrawGrid& grid)
{
    QPoint& hover = panel.HoverOf(grid);
    if (hover == QPoint(-1, -1)) return;
    hover = QPoint(-1, -1);
    grid.update();
}

// The old mark is cleared first, so moving off the grid or onto the selected colour leaves no cell
// marked. Qt merges the two update requests into one paint.
void TPopupMenuControlsFrm::ColorsDrawGridMouseMove(TColorsPopupPanel& panel, TDrawGrid& grid, const QPoint& pos)
{
    ClearColorHover(panel, grid);
    const QPoint cell = grid.MouseToCell(pos);
    if (cell.x() >= 0 && panel.CellColor(grid, cell.x(), cell.y()) != SelectedColor) {
        panel.HoverOf(grid) = cell;
        grid.update();
    }
}

// Leaving a grid clears that grid's mark; leaving a header or the separator clears both.
void TPopupMenuControlsFrm::ColorsDrawGridMouseLeave(TColorsPopupPanel& panel, QWidget& sender)
{
    if (&sender == panel.ColorsDrawGrid || &sender == panel.StandardColorsDrawGrid) {
        ClearColorHover(panel, static_cast<TDrawGrid&>(sender));
        return;
    }
    ClearColorHover(panel, *panel.ColorsDrawGrid);
    ClearColorHover(panel, *panel.StandardColorsDrawGrid);
}

void TPopupMenuControlsFrm::ColorsDrawGridMouseUp(TColorsPopupPanel& panel, TDrawGrid& grid, const QPoint& pos)
{
    // The cell is worked out before the menu closes, while the grid is still laid out under the
    // pointer. Listeners hear of the colour after the close call, and the menu closes even when no
    // cell was hit.
    const QPoint cell = grid.MouseToCell(pos);
    closeActivePopupMenu();
    if (cell.x() < 0) return; // released off the grid: no colour
    const TColor color = panel.CellColor(grid, cell.x(), cell.y());
    Q_EMIT panel.ColorSelected(color);
}

void TPopupMenuControlsFrm::TableDrawGridDrawCell(TDrawGrid&, QPainter& canvas, int col, int row, const QRect& rect)
{
    gdi::FillRect(canvas, rect, clWhite);
    // The flags are indexed column first. The inset of 1 on each side makes an 18 wide cell show a
    // box of 16, with a white gap of 2 between neighbours.
    if (TableSelectionFlags[col][row])
        gdi::Rectangle(canvas, rect.adjusted(1, 1, -1, -1), SelectionPen, SelectionBrush);
    else
        gdi::Rectangle(canvas, rect.adjusted(1, 1, -1, -1), clGray, clWhite);
}

// Flags the block from the top left cell through the given one: column 2, row 1 flags columns 0 to
// 2 and rows 0 to 1, six cells. With -1, -1 nothing is flagged. Repaints are requested only if a
// flag really changed, as this runs on every mouse move.
void TPopupMenuControlsFrm::FlagTableSelection(TDrawGrid& grid, int column, int row)
{
    bool changed = false;
    for (int i = 0; i < TableColumns; ++i)
        for (int j = 0; j < TableRows; ++j) {
            const bool flag = !(i > column || j > row);
            changed = changed || TableSelectionFlags[i][j] != flag;
            TableSelectionFlags[i][j] = flag;
        }
    if (changed) {
        grid.update();
        // The flags are shared: every other table panel shows them too.
        for (TTablePopupPanel* p : livePanels(m_tablePanels))
            if (p->TableDrawGrid != &grid) p->TableDrawGrid->update();
    }
}

void TPopupMenuControlsFrm::TableDrawGridMouseMove(TTablePopupPanel& panel, const QPoint& pos)
{
    const QPoint cell = panel.TableDrawGrid->MouseToCell(pos);
    FlagTableSelection(*panel.TableDrawGrid, cell.x(), cell.y());
    // Cell indices start at 0 and the size at 1, so cell (2, 1) reads 3x2, and a position of (-1,
    // -1) off the grid reads 0x0. Comparing with the present hint avoids repainting while the
    // pointer stays within one cell.
    const QString text = TableSizeText + QLatin1Char(' ') + QString::number(cell.x() + 1) + QLatin1Char('x')
        + QString::number(cell.y() + 1);
    if (text != panel.TableHeaderPB->Hint()) {
        panel.TableHeaderPB->SetHint(text);
        panel.TableHeaderPB->repaint();
    }
}

void TPopupMenuControlsFrm::TableDrawGridMouseUp(TTablePopupPanel& panel, const QPoint& pos)
{
    const QPoint cell = panel.TableDrawGrid->MouseToCell(pos);
    closeActivePopupMenu();
    if (cell.x() < 0) return; // released off the grid: nothing is inserted
    const int columns = cell.x() + 1, rows = cell.y() + 1;
    Q_EMIT panel.TableSelected(columns, rows);
    // Tested after TableSelected has been emitted, since a listener may destroy the editor. The
    // panel's own signal goes out with or without an editor.
    if (TargetEditor) Q_EMIT InsertTableRequested(TargetEditor.data(), columns, rows);
}
