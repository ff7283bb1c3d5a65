#pragma once
// A ribbon over QActions: a row of tab headers with the application menu
// button at its left and a help button at its right, below it the groups of
// the current tab (large buttons with the text under the picture, small ones
// stacked three to a column, button groups in one row, sub-menus as drop-down
// buttons), and a quick access toolbar above or below. The same QAction may
// also sit in menus and toolbars: the ribbon only shows it.
//
// Minimised, the ribbon shows the tab headers only; clicking a tab drops its
// groups down over the window until the next click.
//
//   auto* ribbon = new TRibbonBar(window);
//   TRibbonTab* general = ribbon->AddTab("dxRibbon1Tab1", "General");
//   TRibbonGroup* file = general->AddGroup("dxBarManagerMainBarFile", "File");
//   file->AddLargeButton(find);
//   file->BeginGroup();
//   file->AddLargeButton(print);
//   ribbon->QuickAccessToolbar()->addAction(find);
//
// Tabs without a button stay hidden, and so do groups without one.
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

class TRibbonGroup : public QFrame
{
    Q_OBJECT
public:
    TRibbonGroup(const QString& caption, QWidget* parent);

    QString Caption() const;
    void SetCaption(const QString& caption);

    QToolButton* AddLargeButton(QAction* action);
    // Small buttons fill a column of three rows before the next column starts.
    QToolButton* AddSmallButton(QAction* action);
    // Buttons that sit side by side in one row of a column.
    QList<QToolButton*> AddButtonGroup(const QList<QAction*>& actions);
    // A drop-down button that opens the menu.
    QToolButton* AddMenuButton(QMenu* menu);
    // Other controls (a font box, a size box) side by side in one row of a
    // column; the group takes them over.
    void AddWidgetRow(const QList<QWidget*>& widgets);
    // Fills the group from a list of items separated by spaces: "|" begins a
    // new set of buttons, "L:name" adds a large button, "S:name" a small one,
    // "G:a,b,c" a button group, "W:a,b" a row of the controls widgetOf gives,
    // and any other "K:name" the drop-down menu that menuOf(K, name) gives.
    // What command, menuOf or widgetOf does not know is left out.
    void AddItems(const QString& items, const std::function<QAction*(const QString&)>& command,
                  const std::function<QMenu*(QChar, const QString&)>& menuOf,
                  const std::function<QWidget*(const QString&)>& widgetOf = {});
    // Starts a new column after a separator line.
    void BeginGroup();
    // The small button beside the caption that opens the group's dialog; its
    // hint is the group's caption.
    QToolButton* SetCaptionButton(QAction* action);
    QToolButton* CaptionButton() const { return m_captionButton; }

    // Where the tab is too narrow for all its groups, a group shows only a
    // button with its caption, which drops the whole group down.
    bool Collapsed() const { return m_collapsed; }
    void SetCollapsed(bool collapsed);
    int ExpandedWidth() const;
    int CollapsedWidth() const;
    QToolButton* CollapsedButton() const { return m_collapsedButton; }
    bool DroppedDown() const;
    void DropDown();
    void CloseDropDown();

    bool IsEmpty() const { return m_buttons.isEmpty() && m_widgets.isEmpty(); }
    const QList<QToolButton*>& Buttons() const { return m_buttons; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* newButton(bool large);
    QVBoxLayout* smallColumn();
    void takeBodyBack();
    // After a command: this group's drop-down and the minimised ribbon's.
    void closeDropDowns();

    QVBoxLayout* m_outer = nullptr;
    QWidget* m_body = nullptr; // the columns and the caption row
    QHBoxLayout* m_columns = nullptr;
    QHBoxLayout* m_captionRow = nullptr;
    QLabel* m_caption = nullptr;
    QToolButton* m_captionButton = nullptr;
    QToolButton* m_collapsedButton = nullptr;
    QFrame* m_dropDown = nullptr; // holds m_body while the collapsed group drops down
    bool m_collapsed = false;
    QVBoxLayout* m_openColumn = nullptr; // the column small buttons go into
    int m_openRows = 0;
    QList<QToolButton*> m_buttons;
    QList<QWidget*> m_widgets;
};

class TRibbonTab : public QWidget
{
    Q_OBJECT
public:
    TRibbonTab(const QString& caption, QWidget* parent);

    QString Caption() const { return m_caption; }
    TRibbonGroup* AddGroup(const QString& name, const QString& caption);
    const QList<TRibbonGroup*>& Groups() const { return m_groups; }
    bool IsEmpty() const;
    // Collapses groups from the right until the rest fit the tab's width.
    void FitGroups();
    // Narrower than its groups: collapsed groups make up the difference.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void CaptionChanged();

protected:
    bool event(QEvent* event) override;

private:
    friend class TRibbonBar;
    QString m_caption;
    QHBoxLayout* m_layout = nullptr;
    QList<TRibbonGroup*> m_groups;
};

// What a ribbon keeps between runs.
struct TRibbonState
{
    bool Minimized = false;
    bool QuickAccessVisible = true;
    bool QuickAccessAbove = true;
    friend bool operator==(const TRibbonState&, const TRibbonState&) = default;
};

// The texts of the ribbon's own popup menu, its help button's hint and the
// names of the tab row's scroll arrows (read by screen readers).
struct TRibbonTexts
{
    QString ShowBelow = QStringLiteral("Show Quick Access Toolbar Below the Ribbon");
    QString ShowAbove = QStringLiteral("Show Quick Access Toolbar Above the Ribbon");
    QString Minimized = QStringLiteral("Minimized Ribbon");
    QString Help = QStringLiteral("Help");
    QString ScrollLeft = QStringLiteral("Scroll Left");
    QString ScrollRight = QStringLiteral("Scroll Right");
};

class TRibbonBar : public QWidget
{
    Q_OBJECT
public:
    explicit TRibbonBar(QWidget* parent = nullptr);
    ~TRibbonBar() override;

    TRibbonTab* AddTab(const QString& name, const QString& caption);
    void SetTabCaption(TRibbonTab* tab, const QString& caption);
    QList<TRibbonTab*> Tabs() const { return m_tabs; }
    // Shows the tabs that have a button and the groups that have one; called
    // after the buttons are added.
    void UpdateTabs();
    // The tab whose groups show (or drop down when minimised); -1 without tabs.
    int ActiveTab() const;
    void SetActiveTab(int index);
    QTabBar* TabBar() const { return m_tabBar; }

    QToolButton* ApplicationButton() const { return m_appButton; }
    void SetApplicationMenu(QMenu* menu);
    void SetApplicationButtonText(const QString& text);

    QToolBar* QuickAccessToolbar() const { return m_qat; }
    bool QuickAccessVisible() const { return m_state.QuickAccessVisible; }
    void SetQuickAccessVisible(bool visible);
    bool QuickAccessAbove() const { return m_state.QuickAccessAbove; }
    void SetQuickAccessAbove(bool above);

    // Tab headers only; the groups drop down on a tab click.
    bool Minimized() const { return m_state.Minimized; }
    void SetMinimized(bool minimized);
    // The group row is on screen: shown in place, or dropped down.
    bool GroupsShown() const;
    bool GroupsDroppedDown() const;
    void CloseDropDown();
    // Whether the popup menu offers "Minimized Ribbon".
    void SetMinimizeOffered(bool offered) { m_minimizeOffered = offered; }
    bool MinimizeOffered() const { return m_minimizeOffered; }

    TRibbonState State() const { return m_state; }
    void SetState(const TRibbonState& state);

    // The skin whose colours the ribbon is painted in.
    QString ColorSchemeName() const { return m_colorScheme; }
    void SetColorSchemeName(const QString& name);

    void SetTexts(const TRibbonTexts& texts);
    // The popup menu's entries that put a command on the quick access
    // toolbar or take it off; offered only when asked for.
    void SetQuickAccessEntryTexts(const QString& add, const QString& remove);
    void SetQuickAccessAddRemoveOffered(bool offered) { m_addRemoveOffered = offered; }
    bool QuickAccessAddRemoveOffered() const { return m_addRemoveOffered; }
    void AddToQuickAccess(QAction* command);
    void RemoveFromQuickAccess(QAction* command);
    // The command of the group or quick access button at pos (ribbon
    // coordinates), or null; *onQuickAccess tells which of the two it is.
    QAction* CommandAt(QPoint pos, bool* onQuickAccess = nullptr) const;
    // The ribbon's popup menu as it would open now over `command`'s button
    // in a group or on the quick access toolbar (none: over no button); the
    // caller owns it.
    QMenu* CreatePopupMenu(QWidget* parent, QAction* command = nullptr, bool onQuickAccess = false);

Q_SIGNALS:
    void MinimizedChanged(bool minimized);
    void QuickAccessChanged();
    // A command was put on the quick access toolbar or taken off it.
    void QuickAccessItemsChanged();
    void HelpButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tabClicked(int index);
    void placeQuickAccessToolbar();
    void dropDown();
    void applyColors();

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_headerRow = nullptr;
    QToolButton* m_appButton = nullptr;
    QTabBar* m_tabBar = nullptr;
    QToolButton* m_helpButton = nullptr;
    QWidget* m_groupHost = nullptr; // holds m_groups while they show in place
    QStackedWidget* m_groups = nullptr;
    QFrame* m_dropDown = nullptr; // holds m_groups while they drop down
    QToolBar* m_qat = nullptr;
    QList<TRibbonTab*> m_tabs;
    TRibbonState m_state;
    TRibbonTexts m_texts;
    QString m_colorScheme;
    bool m_minimizeOffered = true;
    bool m_addRemoveOffered = false;
    QString m_addText = QStringLiteral("Add to Quick Access Toolbar");
    QString m_removeText = QStringLiteral("Remove from Quick Access Toolbar");
};
