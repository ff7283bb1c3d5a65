#pragma once
// The hidden window that carries the shared popup panels. It is created last
// at start-up, lives until exit and is never shown; while it lives, a later
// start of the program finds this instance through it.
//
// An opener (a window with a colour or table menu) adds a TPopupPanelAction
// of the kind it needs to its menu once, and each time the menu opens calls
// PrepareColorsPopup or PrepareTablePopup; it takes the colour from the
// action's ColorSelected. A chosen table size is inserted into TargetEditor
// through InsertTableRequested. When a table menu closes, the opener calls
// TableHeaderPBMouseEnter.
#include "app/frame/GlobalPointer.h"
#include "app/language/LocalizeWindows.h"
#include "app/look/PopupPanels.h"
#include "platform/core/TColor.h"

#include <QList>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

class QMenu;
class QPainter;
class TDrawGrid;
class TPaintBox;

inline const QString PopupMenuControlsCaption = QStringLiteral("PopupMenuControlsFrm (Morvanta)");

class TPopupMenuControlsFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TPopupMenuControlsFrm(QWidget* parent = nullptr);
    ~TPopupMenuControlsFrm() override;

    static constexpr int TableColumns = 10;
    static constexpr int TableRows = 8;

    // The opener's current colour: the colour grids frame its cell.
    TColor SelectedColor = clNone;
    // The opener's menu that shows a panel now; closed when a choice is made.
    QPointer<QMenu> ActivePopupMenu;
    // The editor that receives the table chosen on the table panel.
    QPointer<QTextEdit> TargetEditor;
    // The insert-table header's words, English (the text table's) until a
    // language file gives others.
    QString InsertTableText;
    QString TableSizeText;
    // One flag per insert-table cell, [column][row]: inside the size under the mouse.
    bool TableSelectionFlags[TableColumns][TableRows] = {};
    // The pixels per inch the panels are sized for.
    int PixelsPerInch = 96;

    // The window's own panels (hidden); every menu shows a copy of its kind.
    TColorsPopupPanel* ColorsPopupPanel = nullptr;
    TTablePopupPanel* TablePopupPanel = nullptr;
    TPicturePopupPanel* FolderPopupPanel = nullptr;
    TPicturePopupPanel* CategoryPopupPanel = nullptr;

    // Sizes the chosen panels, the window's own and every menu's, to PixelsPerInch.
    void SizePopupPanels(bool colors, bool table, bool folders, bool categories);
    void Localize();
    // Resets the insert-table panels: no cell flagged, header "Insert Table".
    void TableHeaderPBMouseEnter();

    // The opener's steps when its menu opens.
    void PrepareColorsPopup(QMenu* menu, TColor currentColor);
    void PrepareTablePopup(QMenu* menu, QTextEdit* editor);

    // A menu item showing a panel of that kind; owned by parent.
    TPopupPanelAction* CreatePanelAction(TPopupPanelKind kind, QObject* parent);
    // Builds one more panel of the kind (a menu's copy), sized and translated.
    QWidget* CreatePanel(TPopupPanelKind kind, QWidget* parent);

    // Handlers of the panels' controls.
    void HeaderPBPaint(TPaintBox& box, QPainter& canvas);
    void SeparatorPBPaint(TPaintBox& box, QPainter& canvas);
    void ColorsDrawGridDrawCell(TColorsPopupPanel& panel, TDrawGrid& grid, QPainter& canvas, int col, int row,
                                const QRect& rect);
    void ColorsDrawGridPaintHover(TColorsPopupPanel& panel, TDrawGrid& grid, QPainter& canvas);
    void ClearColorHover(TColorsPopupPanel& panel, TDrawGrid& grid);
    void ColorsDrawGridMouseMove(TColorsPopupPanel& panel, TDrawGrid& grid, const QPoint& pos);
    void ColorsDrawGridMouseLeave(TColorsPopupPanel& panel, QWidget& sender);
    void ColorsDrawGridMouseUp(TColorsPopupPanel& panel, TDrawGrid& grid, const QPoint& pos);
    void TableDrawGridDrawCell(TDrawGrid& grid, QPainter& canvas, int col, int row, const QRect& rect);
    void FlagTableSelection(TDrawGrid& grid, int column, int row);
    void TableDrawGridMouseMove(TTablePopupPanel& panel, const QPoint& pos);
    void TableDrawGridMouseUp(TTablePopupPanel& panel, const QPoint& pos);

Q_SIGNALS:
    // A table size was chosen while the target editor still exists.
    void InsertTableRequested(QTextEdit* editor, int columns, int rows);

private:
    void FormCreate();
    int v(int n) const { return PixelsPerInch * n / 96; }
    int separatorHeight() const;
    void closeActivePopupMenu();
    template <class T>
    QList<T*> livePanels(QList<QPointer<T>>& list);

    TGlobalPointer<TPopupMenuControlsFrm> m_global;
    // The headers' hints; the translatable ones come from the text table.
    QString m_colorsHint;
    QString m_standardColorsHint;
    QString m_folderHint = QStringLiteral("Folder Pictures"); // never translated
    QString m_categoryHint;
    QList<QPointer<TColorsPopupPanel>> m_colorPanels;
    QList<QPointer<TTablePopupPanel>> m_tablePanels;
    QList<QPointer<TPicturePopupPanel>> m_picturePanels;
    LocalizeRegistration m_localize;
};

extern TPopupMenuControlsFrm* PopupMenuControlsFrm;
