#pragma once
// The main window: the records grid of the days chosen in the date navigator,
// the side panel with the navigator and the date and time box, and the state
// every other window reads (the scheduler storage, the list of open entry
// editors, the flags that keep the storage handlers quiet). Created once at
// start-up after the options window and the database module; when the
// calendar database cannot be opened the creation is aborted (EAbort) after
// the user has been told why.
#include "app/frame/GlobalPointer.h"
#include "app/frame/MainWindowParts.h"
#include "app/language/LocalizeWindows.h"
#include "platform/core/TDateTime.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryViews.h"
#include "store/OpenEntryEditors.h"
#include "mainwindow/InterfaceStyles.h" // Interface styles
#include "mainwindow/AppMessages.h"   // Window life
#include "mainwindow/Housekeeping.h"  // Window life
#include "mainwindow/TrayIcon.h"      // Window life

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
class QStatusBar;
class TRibbonBar;
struct TRibbonState;
class TSidePanelHider;
class TThemeNotificator;
class TDisplayWatch;
class TEntryOperations; // Entry operations
class TMainWindowToolbars;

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
    // Its height when it shows the date and the time too.
    int ExpandedDateBoxHeight() const;
    // Applies the skin or the native colours of the look-and-feel controller;
    // with save the main window settings are saved afterwards.
    void SetWindowColor(bool save);

public Q_SLOTS:
    // Show: while ModalActive is set only brings the program to the front;
    // otherwise restores, shows and activates the window.
    void showMainWindow();
    // Exit: saves the settings and ends the program.
    void exitProgram();
    // Show Completed: the storage filter lets completed entries through while
    // the button is down; the grid and the desktop calendar follow.
    void toggleShowCompleted();
    void dockPanelLeft();
    void dockPanelRight();
    // The date and time box header: the today link when it is hot, else
    // collapse or expand the box.
    void activateDateHeader();
    void showSelectedDays();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override; // Window life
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
    void trackDateLink(QPoint pos);
    bool FilterEvent(const TSchedulerEvent& event) const;

    TGlobalPointer<TMainFrm> m_global; // first: set before anything else runs

public:
    // --- Commands (one QAction each; menus and bars show the same action) ---
    QAction* exitAction = nullptr;
    QAction* showCompletedAction = nullptr;
    QAction* panelLeftAction = nullptr;
    QAction* panelRightAction = nullptr;
    QAction* goToTodayAction = nullptr;
    // Entry commands, enabled for the grid selection by UpdateRecordButtons.
    QAction* newAction = nullptr;
    QAction* editAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* markCompletedAction = nullptr;

    QMenu* fileMenu = nullptr;
    QMenu* viewMenu = nullptr;
    QMenu* navigationPanelMenu = nullptr;
    QMenu* recordsMenu = nullptr;
    QMenu* languageMenu = nullptr;
    QToolBar* recordsBar = nullptr;

    // Program commands: the other windows and the services of the menus.
    QAction* optionsAction = nullptr;
    QAction* findAction = nullptr;
    QAction* printAction = nullptr;
    QAction* backupAction = nullptr;
    QAction* restoreAction = nullptr;
    QAction* importAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* checkUpdatesAction = nullptr;
    QAction* updatesInfoAction = nullptr;
    QAction* homepageAction = nullptr;
    QAction* pellmarchAction = nullptr;
    QAction* dunmarrowAction = nullptr;
    QAction* helpContentsAction = nullptr;
    QAction* tipOfTheDayAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* colorSchemeAction = nullptr;
    QAction* goToDateAction = nullptr;
    QAction* trayGoToDateAction = nullptr;
    QAction* autoSpellAction = nullptr;
    QAction* spellingOptionsAction = nullptr;
    QAction* autoCorrectOptionsAction = nullptr;
    QAction* addDictionaryAction = nullptr;
    QMenu* goMenu = nullptr;
    QMenu* toolsMenu = nullptr;
    QMenu* helpMenu = nullptr;
    void CreateProgramCommands();

    // --- Layout ---
    QWidget* mainAreaPanel = nullptr;      // "Main Area"
    TRecordsGrid* recordsGrid = nullptr;   // its view is tvAppointments
    QDockWidget* sidePanelDock = nullptr;  // "Calendar"
    TMyDrawPanel* sidePanel = nullptr;     // what the dock shows
    TMyDrawPanel* captionStripPanel = nullptr;
    TPaintBox* captionPaintBox = nullptr;
    TMyDrawPanel* collapseButton = nullptr;
    TDateNavigator* dateNavigator = nullptr;
    TMyDrawPanel* dateTimeBoxPanel = nullptr;
    TPaintBox* dateHeaderPaintBox = nullptr;
    QLabel* dateLabel = nullptr;
    QLabel* timeLabel = nullptr;

    // Every entry of the calendar, loaded when the database opens.
    TSchedulerStorage schedulerStorage;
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
    // The window took a saved rectangle: the first show keeps it on the screen.
    bool FitPlacementOnShow = false;
    QString PanelTitleText, DateLabelText, TimeLabelText;

    // Window life: the tray icon, hiding to it and showing again, the
    // one-second housekeeping timer and the requests from outside
    // (MainFormLife.cpp).
public Q_SLOTS:
    // Minimize to system tray: hides the window to the notification area
    // (minimises it where the desktop has none).
    void hideToTray();
    // Go to Today of the tray menu: the desktop calendar shows this month.
    void showTodayOnDesktop();

public:
    // Start-up, once the desktop calendar is up: the housekeeping timer and
    // the watch over display changes.
    void SwitchOnHousekeeping();
    // One housekeeping tick, and the work of a new day.
    void ReminderTimerTimer();
    void DayChanged();
    // A left or right click on the tray icon.
    void HandleTrayClick(TTrayButton button);
    // An exit request from outside: the open editors are settled, then the
    // exit command runs. False when the user kept an editor open.
    bool ExitOnRequest(TExitRequest request);
    TWindowShowState ShowState() const;

    QAction* hideToTrayAction = nullptr;
    QAction* openProgramAction = nullptr;
    QAction* trayGoToTodayAction = nullptr;
    QMenu* trayMenu = nullptr;
    TTrayIcon* TrayIcon = nullptr;
    bool TrayCommandRunning = false;
    QDate CurrentDay;
    QTimer ReminderTimer;    // 1000 ms, the housekeeping tick
    QTimer CheckUpdateTimer; // 600000 ms, single shot: the update check
    THousekeepingSources HousekeepingSources;
    TDisplayWatch* DisplayWatch = nullptr;
    TGridEditQueue* GridEdits = nullptr;

private:
    void CreateWindowLife();
    void ArmCheckUpdateTimer();
    bool m_hideTag = false; // the close comes from the hide command
    bool m_exiting = false; // exitProgram has run: its saves are this exit's one round of reports
    int m_housekeepingTicks = 0;
    // End of window life.

    // Interface styles: the Standard, Ribbon and Mixed styles over the one set
    // of commands, the ribbon, skin or native colours and the side panel's
    // auto-hide (MainFormStyles.cpp).
public:
    // Runs the switch to the style of one of the three style commands and
    // saves the settings.
    void SetWindowStyle(QAction* sender);
    TInterfaceStyle CurrentInterfaceStyle() const;
    // The stored ribbon state, as far as the style in force allows it.
    void ApplyRibbonState(const TRibbonState& state);
    // A desktop theme change: with native colours they are taken anew once,
    // a second later.
    void ThemeChanged();
    void ThemeTimerTimer();
    void syncRibbonButtons();
    void toggleMinimizedRibbon();
    void toggleQuickAccess();
    void moveQuickAccessAbove();
    void moveQuickAccessBelow();
    void toggleFloatingPanel();
    void toggleSidePanelAutoHide();
    void SetSidePanelAutoHide(bool on);
    // The auto-hidden panel is out over the main area.
    bool SidePanelSlidOut() const;
    void SlideOutSidePanel(bool show);

    QAction* standardStyleAction = nullptr;
    QAction* ribbonStyleAction = nullptr;
    QAction* mixedStyleAction = nullptr;
    QAction* minimizedRibbonAction = nullptr;
    QAction* quickAccessVisibleAction = nullptr;
    QAction* quickAccessAboveAction = nullptr;
    QAction* quickAccessBelowAction = nullptr;
    QAction* floatingPanelAction = nullptr;
    TRibbonBar* ribbon = nullptr;
    QMenu* applicationMenu = nullptr;
    QStatusBar* ribbonStatusBar = nullptr;
    QToolBar* standardBar = nullptr;
    QTimer ThemeTimer; // 1000 ms, single shot
    // The style in force, as stored.
    int InterfaceStyle = isStandard;
    // The bars' layout, the customising window and the per-style popup menus.
    TMainWindowToolbars* Toolbars = nullptr;

private:
    void CreateInterfaceStyles();
    void LocalizeStyles();
    QToolBar* m_ribbonHost = nullptr;
    TSidePanelHider* m_sidePanelHider = nullptr;
    TThemeNotificator* m_themeNotificator = nullptr;
    LocalizeRegistration m_stylesLocalize;
    // End of interface styles.

    // Entry operations: the entry commands of the grid, dragging rows to the
    // navigator, the day popup of the desktop calendar and the go-to-date
    // dialog (MainFormEntries.cpp, EntryOperations.h).
public:
    // The desktop calendar's double click on a day: the day popup, or a new
    // entry for an empty day.
    void ShowDayEntriesList(int column, int row, TDateTime day);
    // The go-to-date dialog: target 0 moves the navigator and the grid, 1
    // the desktop calendar's month.
    void ShowGoToDateDialog(int target);
    TEntryOperations& EntryOperations() { return *m_entryOperations; }

    // While the calendar database is held read-only the title says so and the
    // commands that write are disabled; run whenever the database is opened.
    void ApplyCalendarAccess();

private:
    void CreateEntryOperations();
    std::unique_ptr<TEntryOperations> m_entryOperations;
    bool m_calendarReadOnly = false;
    bool m_recordCommandsWanted = false; // by the selection
    bool m_pasteWanted = false;          // by the entry clipboard
    // End of entry operations.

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
