#pragma once
// The main window's bars as the user arranges them: the Standard and Records
// toolbars, the quick access toolbar's commands and the bars the user makes,
// kept under MainForm\Toolbars; the customising window opened by the
// Customize command from the bars' popup menu; the quick access toolbar's
// add and remove entries; and the grid's and navigator's popup menus, one
// pair for the Standard style and a ribbon twin for the others.
#include "mainwindow/InterfaceStyles.h"
#include "platform/ui/ToolbarLayout.h"

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QToolBar;
class TMainFrm;

class TMainWindowToolbars : public QObject
{
    Q_OBJECT
public:
    // Builds the popup menus and the Customize command and installs the
    // layout store; the bars and the ribbon must exist.
    explicit TMainWindowToolbars(TMainFrm& main);
    ~TMainWindowToolbars() override;

    TToolbarOwner Owner();
    // The commands the customising window offers: those of the main menu,
    // each under its menu's title.
    QList<QAction*> Commands() const;

    // "Customize...": the customising window, modal. While it is up
    // ModalActive is held, and in the Mixed style a visible quick access
    // toolbar is hidden.
    QAction* CustomizeCommand() const { return m_customize; }
    int RunCustomizing();
    // The bars' popup menu: each bar with its check mark, then Customize
    // (the caller owns it).
    QMenu* CreateBarsMenu(QWidget* parent);

    // The popup menus the style uses for the grid and the navigator.
    void ApplyStyle(TInterfaceStyle style);
    QMenu* GridMenu(TInterfaceStyle style) const;
    QMenu* NavigatorMenu(TInterfaceStyle style) const;

    // The texts of the bars, the Customize command and the quick access
    // entries in the current language.
    void Localize();

private:
    void watchBar(QToolBar* bar);

    TMainFrm& m_main;
    QAction* m_customize = nullptr;
    QMenu* m_gridBarMenu = nullptr;
    QMenu* m_gridRibbonMenu = nullptr;
    QMenu* m_navigatorBarMenu = nullptr;
    QMenu* m_navigatorRibbonMenu = nullptr;
    bool m_quickAccessWasVisible = false;
};
