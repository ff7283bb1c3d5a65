#pragma once
// The main window: the records grid of the days chosen in the date navigator,
// the side panel with the navigator and the date and time box, and the state
// every other window reads (the scheduler storage, the list of open entry
// editors, the flags that keep the storage handlers quiet). Created once at
// start-up after the options window and the database module; when the
// calendar database cannot be opened the creation is aborted (EAbort) after
// the user has been told why.
#include "app/frame/GlobalPointer.h"
#include "app/frame/Main_window_parts.h"
#include "app/language/Localize_windows.h"
#include "platform/core/TDateTime.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryViews.h"
#include "store/OpenEntryEditors.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QToolBar;
class TDateNavigator;
class TMyDrawPanel;
class TPaintBox;
class TRecordsGrid;
class TStorageHandlers;
class TNavigatorAdapter;

class TMainFrm : public QMainWindow, public IMainWindowView, public IEntryCommands
{
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TMainFrm() override;                         // runs FormDestroy

    // IMainWindowView
    IDateNavigator& DateNavigator() override;
    IGridView& RecordsView() override;
    const IGridView& RecordsView() const override;
    int GridClientWidth() const override;
    TMainGridLayout GridLayout() const override;
    void SetGridFont(const TFont& font) override;
    void GridResized() override;
    void WidenSidePanel(int pixels) override;
    void SetNavigatingByProgram(bool on) override { NavigatingByProgram = on; }
    void RefreshEntriesGrid(bool force) override;
    void FullRefreshStorage() override;

    // IEntryCommands
    void SetRecordCommandsEnabled(bool enabled) override;
    void SetPasteEnabled(bool enabled) override;

    // The side panel's placement, as the settings keep it.
    bool SidePanelAtRight() const;
    int SidePanelWidth() const;
    void SetSidePanelWidth(int width);
    // The date and time box shows only its header.
    bool DateBoxCollapsed() const;
    // Applies the skin or the native colours of the look-and-feel controller;
    // with save the main window settings are saved afterwards.
    void SetWindowColor(bool save);

public Q_SLOTS:
    // Show: while ModalActive is set only brings the program to the front;
    // otherwise restores, shows and activates the window.
    void dxBarButtonOpenCalendarClick();
    // Exit: saves the settings and ends the program.
    void dxBarButtonExitClick();
    // Show Completed: the storage filter lets completed entries through while
    // the button is down; the grid and the desktop calendar follow.
    void dxBarButtonShowCompletedClick();
    void dxBarButtonLeftAlignClick();
    void dxBarButtonRightAlignClick();
    // The date and time box header: the today link when it is hot, else
    // collapse or expand the box.
    void PaintBox2Click();
    void cxDateNavigator1SelectionChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void CreateLayout();
    void CreateCommands();
    void OpenCalendarDatabase();
    void Localize();
    void UpdateDateTimeLabels();
    void DockSidePanel(Qt::DockWidgetArea area);
    void PaintBox2MouseMove(QPoint pos);
    bool FilterEvent(const TSchedulerEvent& event) const;

    TGlobalPointer<TMainFrm> m_global; // first: set before anything else runs

public:
    // --- Commands (one QAction each; menus and bars show the same action) ---
    QAction* dxBarButtonExit = nullptr;
    QAction* dxBarButtonShowCompleted = nullptr;
    QAction* dxBarButtonLeftAlign = nullptr;
    QAction* dxBarButtonRightAlign = nullptr;
    QAction* dxBarButtonGoToToday = nullptr;
    // Entry commands, enabled for the grid selection by UpdateRecordButtons.
    QAction* dxBarButtonNew = nullptr;
    QAction* dxBarButtonEdit = nullptr;
    QAction* dxBarButtonDelete = nullptr;
    QAction* dxBarButtonRCut = nullptr;
    QAction* dxBarButtonRCopy = nullptr;
    QAction* dxBarButtonRPaste = nullptr;
    QAction* dxBarButtonMarkCompleted = nullptr;

    QMenu* dxBarSubItemFile = nullptr;
    QMenu* dxBarSubItemView = nullptr;
    QMenu* dxBarSubItemNavigation = nullptr;
    QMenu* dxBarSubItemRecords = nullptr;
    QMenu* dxBarSubItemLanguage = nullptr;
    QToolBar* dxBarManagerMainRecordsToolbar = nullptr;

    // --- Layout ---
    QWidget* dxDockPanel1 = nullptr;     // "Main Area"
    TRecordsGrid* cxGrid1 = nullptr;     // its view is tvAppointments
    QDockWidget* dxDockPanel2 = nullptr; // "Calendar", the side panel
    TMyDrawPanel* MyDrawPanel2 = nullptr;
    TMyDrawPanel* MyDrawPanel7 = nullptr; // caption strip
    TPaintBox* PaintBox1 = nullptr;
    TMyDrawPanel* MyDrawPanelButton = nullptr; // collapse button
    TDateNavigator* cxDateNavigator1 = nullptr;
    TMyDrawPanel* MyDrawPanel1 = nullptr; // date and time box
    TPaintBox* PaintBox2 = nullptr;       // its header
    QLabel* cxLabel1 = nullptr;           // date
    QLabel* cxLabel2 = nullptr;           // time

    // Every entry of the calendar, loaded when the database opens.
    TSchedulerStorage cxSchedulerStorage1;
    // The open entry editors, in the order they opened.
    TOpenEditors OpenEditors;

    // --- State ---
    bool ShowCompleted = true;
    bool NavigatingByProgram = false;
    bool Initializing = false;
    // The side panel hides itself automatically; kept and saved as the user
    // chose it.
    bool SidePanelAutoHide = false;
    int SavedHeight = 0;
    QString PanelTitleText, DateLabelText, TimeLabelText;
    // Interface style and ribbon state as stored; kept and written back.
    int InterfaceStyle = 0;
    bool MinimizedRibbon = false;
    bool QATVisible = true;
    bool QATAbove = true;
    // Refreshes the time label once a second while the window is shown.
    QTimer ClockTimer;

private:
    std::unique_ptr<TNavigatorAdapter> m_navigator;
    std::unique_ptr<TStorageHandlers> m_storageHandlers;
    bool m_dateLinkHot = false;
    bool m_collapseHot = false, m_collapsePressed = false;
    // Last, so it goes first: a language load never reaches a half-destroyed window.
    LocalizeRegistration m_localize{TLocalizeSlot::MainWindow, [this] { Localize(); }};
};

// Null until the main window is created and again after it is destroyed.
extern TMainFrm* MainFrm;
