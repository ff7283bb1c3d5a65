#include "mainwindow/MainForm.h"
#include "entries/RecordPreviewForm.h"
#include "platform/core/SystemLocale.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/DateEditorTexts.h"
#include "mainwindow/EntryOperations.h" // Entry operations

#include "app/frame/Abort.h"
#include "app/frame/ModalActive.h"
#include "app/frame/SplashScreenForm.h"
#include "app/frame/TmpFiles.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LanguageMenu.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/MenuAccelerators.h"
#include "app/look/CustomPainting.h"
#include "app/look/DrawPanel.h"
#include "app/look/WindowLook.h"
#include "app/look/SkinPalette.h"
#include "app/settings/RegistryFunctions.h"
#include "desktop/DesktopMonth.h"
#include "platform/core/CalendarNames.h"
#include "desktop/DesktopWallpaper.h"
#include "mainwindow/GridColumnOptions.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/MainWindowTexts.h"
#include "mainwindow/NavigatorAdapter.h"
#include "mainwindow/RecordsGrid.h"
#include "mainwindow/StorageHandlers.h"
#include "options/OptionsForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/shell/MemoryTrim.h"
#include "platform/registry/RegistryError.h"
#include "platform/shell/WatchedPrograms.h"
#include "platform/ui/DateNavigator.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintBox.h"
#include "printing/PrintDocumentWindow.h"
#include "store/Databases.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

TMainFrm* MainFrm = nullptr;

namespace {

constexpr int kCaptionStripHeight = 24;
constexpr int kCollapseButtonSize = 18;
constexpr int kDateHeaderHeight = 20;
constexpr int kDateBoxDesignHeight = 66;
constexpr int kSidePanelDesignWidth = 197;
constexpr int kMainAreaMinimumWidth = 300;

QString shortDate(const QDate& d) { return SystemDateText(d); }

} // namespace

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent), m_global(MainFrm, this)
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(ProductName);
    // The design's client area; the window never gets smaller than 600 x 400.
    resize(763, 532);
    setMinimumSize(600, 400);
    CreateCommands();
    CreateLayout();
    FormCreate();
}

TMainFrm::~TMainFrm()
{
    TPrintPreviewFrm1::MainWindowLook = nullptr;
    FormDestroy();
    EntryViews().MainGrid = nullptr;
    EntryViews().Navigator = nullptr;
    EntryViews().MainCommands = nullptr;
    SetMainGridLayout(nullptr);
    schedulerStorage.SetFilter(nullptr);
    m_storageHandlers.reset();
    SetEntryStorage(nullptr);
}

// --- Layout ------------------------------------------------------------------

void TMainFrm::CreateCommands()
{
    // The captions come from the text table (Localize).
    auto command = [this](const char* name) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    exitAction = command("dxBarButtonExit");
    OnCommand(exitAction, this, [this] { exitProgram(); });

    showCompletedAction = command("dxBarButtonShowCompleted");
    showCompletedAction->setCheckable(true);
    OnCommand(showCompletedAction, this, [this] { toggleShowCompleted(); });

    panelLeftAction = command("dxBarButtonLeftAlign");
    panelRightAction = command("dxBarButtonRightAlign");
    panelLeftAction->setCheckable(true);
    panelRightAction->setCheckable(true);
    auto* sides = new QActionGroup(this);
    sides->addAction(panelLeftAction);
    sides->addAction(panelRightAction);
    panelLeftAction->setChecked(true);
    OnCommand(panelLeftAction, this, [this] { dockPanelLeft(); });
    OnCommand(panelRightAction, this, [this] { dockPanelRight(); });

    goToTodayAction = command("dxBarButtonGoToToday");

    // The entry commands follow the grid selection; what they do arrives with
    // the entry operations.
    for (auto [member, name] : {std::pair{&newAction, "dxBarButtonNew"}, {&editAction, "dxBarButtonEdit"},
                                {&deleteAction, "dxBarButtonDelete"}, {&cutAction, "dxBarButtonRCut"},
                                {&copyAction, "dxBarButtonRCopy"}, {&pasteAction, "dxBarButtonRPaste"},
                                {&markCompletedAction, "dxBarButtonMarkCompleted"}}) {
        *member = new QAction(this);
        (*member)->setObjectName(QString::fromLatin1(name));
        (*member)->setEnabled(false);
    }
}

void TMainFrm::CreateLayout()
{
    // Menus: only commands that work are offered.
    fileMenu = menuBar()->addMenu(QString());
    fileMenu->setObjectName(QStringLiteral("dxBarSubItemFile"));
    fileMenu->addAction(exitAction);
    viewMenu = menuBar()->addMenu(QString());
    viewMenu->setObjectName(QStringLiteral("dxBarSubItemView"));
    navigationPanelMenu = viewMenu->addMenu(QString());
    navigationPanelMenu->setObjectName(QStringLiteral("dxBarSubItemNavigation"));
    navigationPanelMenu->addAction(panelLeftAction);
    navigationPanelMenu->addAction(panelRightAction);
    viewMenu->addSeparator();
    languageMenu = viewMenu->addMenu(QString());
    languageMenu->setObjectName(QStringLiteral("dxBarSubItemLanguage"));
    recordsMenu = menuBar()->addMenu(QString());
    recordsMenu->setObjectName(QStringLiteral("dxBarSubItemRecords"));
    // The Records menu and toolbar: the entry commands, then Show Completed.
    const QList<QAction*> records = {newAction, editAction, deleteAction, nullptr,
                                     cutAction, copyAction, pasteAction, nullptr,
                                     markCompletedAction, nullptr, showCompletedAction};
    for (QAction* a : records) {
        if (a) recordsMenu->addAction(a);
        else recordsMenu->addSeparator();
    }

    // Main area: the records toolbar above the grid.
    mainAreaPanel = new QWidget(this);
    mainAreaPanel->setObjectName(QStringLiteral("mainAreaPanel"));
    mainAreaPanel->setMinimumWidth(kMainAreaMinimumWidth);
    auto* mainLayout = new QVBoxLayout(mainAreaPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    recordsBar = new QToolBar(mainAreaPanel);
    recordsBar->setObjectName(QStringLiteral("dxBarManagerMainRecordsToolbar"));
    // The bars' default style: the picture, with the caption as its tooltip.
    recordsBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : records) {
        if (a) recordsBar->addAction(a);
        else recordsBar->addSeparator();
    }
    mainLayout->addWidget(recordsBar);
    recordsGrid = new TRecordsGrid(mainAreaPanel);
    recordsGrid->setObjectName(QStringLiteral("recordsGrid"));
    mainLayout->addWidget(recordsGrid, 1);
    setCentralWidget(mainAreaPanel);

    // Side panel: caption strip, navigator, date and time box.
    sidePanelDock = new QDockWidget(this);
    sidePanelDock->setObjectName(QStringLiteral("sidePanelDock"));
    sidePanelDock->setTitleBarWidget(new QWidget(sidePanelDock)); // the caption strip stands in for it
    sidePanelDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    sidePanelDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    sidePanel = new TMyDrawPanel(sidePanelDock);
    sidePanel->setObjectName(QStringLiteral("sidePanel"));
    sidePanel->SetBorders(false);
    auto* side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);

    captionStripPanel = new TMyDrawPanel(sidePanel);
    captionStripPanel->setObjectName(QStringLiteral("captionStripPanel"));
    captionStripPanel->SetBorders(false);
    captionStripPanel->setFixedHeight(kCaptionStripHeight);
    captionPaintBox = new TPaintBox(captionStripPanel);
    captionPaintBox->setObjectName(QStringLiteral("captionPaintBox"));
    captionPaintBox->OnPaint = [](TPaintBox& box, QPainter& canvas) { DrawCaptionBar(canvas, box); };
    collapseButton = new TMyDrawPanel(captionStripPanel);
    collapseButton->setObjectName(QStringLiteral("collapseButton"));
    collapseButton->setFixedSize(kCollapseButtonSize, kCollapseButtonSize);
    collapseButton->SetBorders(false);
    collapseButton->OnDraw = [this](TMyDrawPanel& sender, QPainter& canvas) {
        DrawCollapseButton(canvas, captionStripPanel->size(), sender.size(), m_collapseHot, m_collapsePressed,
                           SidePanelAutoHide);
    };
    collapseButton->installEventFilter(this);
    captionStripPanel->installEventFilter(this); // keeps the paint box and the button placed
    side->addWidget(captionStripPanel);

    dateNavigator = new TDateNavigator(sidePanel);
    dateNavigator->setObjectName(QStringLiteral("dateNavigator"));
    side->addWidget(dateNavigator, 1);

    dateTimeBoxPanel = new TMyDrawPanel(sidePanel);
    dateTimeBoxPanel->setObjectName(QStringLiteral("dateTimeBoxPanel"));
    dateTimeBoxPanel->SetBorders(false);
    dateTimeBoxPanel->SetColor(clWhite);
    dateHeaderPaintBox = new TPaintBox(dateTimeBoxPanel);
    dateHeaderPaintBox->setObjectName(QStringLiteral("dateHeaderPaintBox"));
    dateHeaderPaintBox->setFixedHeight(kDateHeaderHeight);
    dateHeaderPaintBox->setMouseTracking(true);
    dateHeaderPaintBox->OnPaint = [this](TPaintBox& box, QPainter& canvas) {
        const bool collapsed = DateBoxCollapsed();
        const QString text = collapsed ? DateLabelText + QLatin1Char(' ') + shortDate(Today().Date())
                                       : PanelTitleText;
        QRect r = box.rect();
        DrawDateHeader(canvas, r, box.underMouse(), text, m_dateLinkHot, true, collapsed);
    };
    dateHeaderPaintBox->OnMouseLeave = [this](TPaintBox& box) {
        m_dateLinkHot = false;
        box.Tag = 0;
        box.unsetCursor();
        box.setToolTip(QString());
        box.update();
    };
    dateHeaderPaintBox->OnMouseEnter = [](TPaintBox& box) { box.update(); };
    dateHeaderPaintBox->installEventFilter(this);
    dateLabel = new QLabel(dateTimeBoxPanel);
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    dateLabel->setCursor(Qt::PointingHandCursor);
    dateLabel->installEventFilter(this);
    timeLabel = new QLabel(dateTimeBoxPanel);
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    // The header across the top, the date and the time under it.
    auto* dateBox = new QVBoxLayout(dateTimeBoxPanel);
    dateBox->setContentsMargins(0, 0, 0, 0);
    dateBox->setSpacing(0);
    dateBox->addWidget(dateHeaderPaintBox);
    auto* dateLines = new QVBoxLayout;
    dateLines->setContentsMargins(10, 5, 3, 3);
    dateLines->setSpacing(2);
    dateLines->addWidget(dateLabel);
    dateLines->addWidget(timeLabel);
    dateLines->addStretch(1);
    dateBox->addLayout(dateLines, 1);
    dateTimeBoxPanel->setFixedHeight(ExpandedDateBoxHeight());
    side->addWidget(dateTimeBoxPanel);

    sidePanelDock->setWidget(sidePanel);
    addDockWidget(Qt::LeftDockWidgetArea, sidePanelDock);
    resizeDocks({sidePanelDock}, {kSidePanelDesignWidth}, Qt::Horizontal);

    // Keyboard: the navigator, then the grid.
    setTabOrder(dateNavigator, recordsGrid);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == captionStripPanel && event->type() == QEvent::Resize) {
        // The caption fills the strip; the button sits at its right end,
        // vertically centred.
        captionPaintBox->setGeometry(captionStripPanel->rect());
        collapseButton->move(captionStripPanel->width() - kCollapseButtonSize - 3,
                             (kCaptionStripHeight - kCollapseButtonSize) / 2);
        collapseButton->raise();
    } else if (watched == collapseButton) {
        switch (event->type()) {
        case QEvent::Enter:
            m_collapseHot = true;
            collapseButton->update();
            break;
        case QEvent::Leave:
            m_collapseHot = m_collapsePressed = false;
            collapseButton->update();
            break;
        case QEvent::MouseButtonPress:
            m_collapsePressed = true;
            m_collapseHot = false;
            collapseButton->update();
            break;
        case QEvent::MouseButtonRelease:
            m_collapsePressed = false;
            m_collapseHot = true;
            collapseButton->update();
            break;
        default:
            break;
        }
    } else if (watched == dateHeaderPaintBox) {
        if (event->type() == QEvent::MouseMove)
            trackDateLink(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            activateDateHeader();
    } else if (watched == dateLabel) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont f = dateLabel->font();
            f.setUnderline(event->type() == QEvent::Enter);
            dateLabel->setFont(f);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            GoToDate(this, Today());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Life --------------------------------------------------------------------

void TMainFrm::FormCreate()
{
    ClearTmpFiles();
    NavigatingByProgram = false;
    Initializing = true;
    ApplyGridColumns(true, false);
    CreateWindowLife();

    // The storage is the model every view reads; the grid, the navigator and
    // the entry commands are what the entry store fills and enables.
    SetEntryStorage(&schedulerStorage);
    schedulerStorage.SetFilter([this](const TSchedulerEvent& event) { return FilterEvent(event); });
    m_navigator = std::make_unique<TNavigatorAdapter>(*dateNavigator, schedulerStorage);
    EntryViews().MainGrid = recordsGrid;
    EntryViews().Navigator = m_navigator.get();
    EntryViews().MainCommands = this;
    SetMainGridLayout(recordsGrid);
    recordsGrid->SetGridFitPending(true);
    m_storageHandlers = std::make_unique<TStorageHandlers>(schedulerStorage, OpenEditors);
    if (OptionsFrm) {
        dateNavigator->SetFirstDayOfWeek(OptionsFrm->Values.WeekStartsOnSunday ? Qt::Sunday : Qt::Monday);
        dateNavigator->SetShowWeekNumbers(OptionsFrm->Values.ShowWeekNumbers);
    }
    dateNavigator->SetDate(Today().Date());
    connect(dateNavigator, &TDateNavigator::SelectionChanged, this, &TMainFrm::showSelectedDays);
    connect(recordsGrid, &TRecordsGrid::SelectionChanged, this, [] { UpdateRecordButtons(true, false); });
    CreateProgramCommands();
    CreateEntryOperations(); // Entry operations

    CreateInterfaceStyles();
    // The bars exist now: their stored layout comes before the style, which
    // shows or hides them. The toolbar store's version lives under
    // "MainForm": writing it here is what tells the next start that it is
    // not the first one.
    LoadToolbarSettings();
    Localize(); // every command, menu and ribbon part is made by now
    LoadMainWindowSettings(*this);
    languageMenu->clear();
    BuildLanguageMenu(languageMenu); // localizes every open window
    OpenCalendarDatabase();
    LoadViewSettings(*this);
    showCompletedAction->setChecked(ShowCompleted);
    Initializing = false;
    SavedHeight = height();
    RegisterSettingsSaver(TSettingsSaver::MainWindowSettings, [this] { SaveMainWindowSettings(*this); });
    RegisterSettingsSaver(TSettingsSaver::ViewSettings, [this] { SaveViewSettings(*this); });
}

void TMainFrm::FormShow()
{
    if (OptionsFrm)
        ApplyListFonts(this, OptionsFrm->Values.CalendarFont, OptionsFrm->Values.RecordsListFont, true, false);
    UpdateDateTimeLabels();
    // The columns are fitted once, when the window is first shown.
    if (recordsGrid->GridFitPending()) {
        recordsGrid->SetGridFitPending(false);
        GridResized();
    }
    UpdateRecordButtons(true, true);
    if (SavedHeight > 0 && SavedHeight != height()) resize(width(), SavedHeight);
    // A saved placement once more, now that the frame around it is known.
    if (FitPlacementOnShow) {
        FitPlacementOnShow = false;
        if (!isMaximized() && !isFullScreen()) FitWindowToScreen(this);
    }
    // Under X11 the window manager frames the window a moment later; the
    // frame too stays on the screen (the status bar must not go below it).
    RefitWhenFramed(this, [this] {
        if (!isMaximized() && !isFullScreen()) FitWindowToScreen(this);
    });
}

void TMainFrm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TMainFrm::FormDestroy()
{
    ReminderTimer.stop(); // Window life
    CheckUpdateTimer.stop();
    hide();
    SaveAllSettings();
    SaveToolbarSettings();
    RegisterSettingsSaver(TSettingsSaver::MainWindowSettings, nullptr);
    RegisterSettingsSaver(TSettingsSaver::ViewSettings, nullptr);
}

void TMainFrm::OpenCalendarDatabase()
{
    if (!DatabasesDM) throw std::logic_error("The database module must exist before the main window.");
    const QString path = ProgramFolder::FilePath(QStringLiteral("calendar.mrv"));
    if (!QFileInfo(path).isFile()) {
        HideSplashScreen();
        {
            PlainModal modal;
            ShowMessage(MessageText(TText::DatabaseNotFound), QString(), TMsgIcon::Warning);
        }
        // The user has been told; opening the missing file would only say it
        // again in other words.
        if (!DatabasesDM->ADOConnection1().IsOpen()) throw EAbort();
    }
    ConnectEntryStore(*DatabasesDM);
    connect(DatabasesDM, &TDatabasesDM::CalendarAccessChanged, this, &TMainFrm::ApplyCalendarAccess,
            Qt::UniqueConnection);
    if (!DatabasesDM->ADOConnection1().IsOpen()) DatabasesDM->OpenDatabase(path);
    ApplyCalendarAccess();
    // Without its database the program has nothing to show: start-up ends
    // before any window appears. The user has been told why.
    if (!DatabasesDM->ADOConnection1().IsOpen()) throw EAbort();
}

void TMainFrm::showMainWindow()
{
    if (ModalActive()) {
        // A modal box or dialog is up: only bring the program to the front.
        QWidget* front = QApplication::activeModalWidget();
        if (!front) front = QApplication::activeWindow();
        if (!front && isVisible()) front = this;
        if (front) {
            front->raise();
            front->activateWindow();
        }
        return;
    }
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TMainFrm::exitProgram()
{
    // From here on nothing the program started for the user reports back:
    // a message box of the saves below would let it.
    LetWatchedProgramsGo();
    m_exiting = true;
    // Whoever asks (a command, another process, the session): a settings file
    // that cannot be saved is told at this exit, even when told before.
    BeginRegistryReportRound();
    HoldSettingsSavesForExit(); // released at the end of the shutdown
    SaveAllSettings();
    EndProgram(); // Window life: tests see the request
}

void TMainFrm::closeEvent(QCloseEvent* event)
{
    // Window life. Closing the window is a command of its own, unless it is
    // part of an exit, which told its own settings failures already.
    if (!m_exiting) BeginRegistryReportRound();
    SaveAllSettings();
    event->accept();
    SavedHeight = height();
    const bool minimizeToTray = OptionsFrm && OptionsFrm->Values.MinimizeToTray;
    if (CloseAction(m_hideTag, minimizeToTray, TTrayIcon::TrayAvailable()) == TCloseAction::HideToTray) {
        hide();
        TrimWorkingSet();
        return;
    }
    hide();
    EndProgram();
}

void TMainFrm::changeEvent(QEvent* event)
{
    // Window life: with MinimizeToTray2 the minimise button hides the window
    // to the notification area instead.
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !isVisible()) return;
    // The details popup belongs to a row of this window: it goes with it.
    if (RecordPreviewFrm && !RecordPreviewFrm->RunningHandler()) RecordPreviewFrm->close();
    if (OptionsFrm && MinimizeGoesToTray(OptionsFrm->Values.MinimizeToTray2, TTrayIcon::TrayAvailable()))
        QMetaObject::invokeMethod(this, &TMainFrm::hideToTray, Qt::QueuedConnection);
}

// --- Commands ----------------------------------------------------------------

bool TMainFrm::FilterEvent(const TSchedulerEvent& event) const
{
    if (ShowCompleted) return true;
    const QVariant& v = event.CustomField(TCustomField::Completion);
    return v.isNull() || v.toInt() != 100;
}

void TMainFrm::toggleShowCompleted()
{
    ShowCompleted = showCompletedAction->isChecked();
    schedulerStorage.FullRefresh();
    ::RefreshEntriesGrid(true);
    dateNavigator->RefreshBoldDays();
    if (!Initializing) BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
}

bool TMainFrm::DateBoxCollapsed() const { return dateTimeBoxPanel->height() == kDateHeaderHeight; }

void TMainFrm::trackDateLink(QPoint pos)
{
    bool hot = false;
    if (DateBoxCollapsed()) {
        // The today link is the date text itself, not the whole header.
        QRect textArea = dateHeaderPaintBox->rect();
        textArea.setLeft(textArea.left() + 5);
        textArea.setRight(textArea.right() - dateHeaderPaintBox->height());
        QFont bold = dateHeaderPaintBox->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const QString text = FitTextWithEllipsis(
            DateLabelText + QLatin1Char(' ') + shortDate(Today().Date()), fm, textArea.width());
        const int textHeight = fm.height();
        const int top = textArea.top() + (textArea.height() - textHeight) / 2;
        hot = pos.x() >= textArea.left() && pos.x() <= textArea.left() + fm.horizontalAdvance(text) &&
              pos.y() >= top && pos.y() <= top + textHeight;
    }
    if (hot == m_dateLinkHot) return;
    m_dateLinkHot = hot;
    dateHeaderPaintBox->Tag = hot ? 1 : 0;
    if (hot) {
        dateHeaderPaintBox->setCursor(Qt::PointingHandCursor);
        dateHeaderPaintBox->setToolTip(goToTodayAction->text());
    } else {
        dateHeaderPaintBox->unsetCursor();
        dateHeaderPaintBox->setToolTip(QString());
    }
    dateHeaderPaintBox->update();
}

void TMainFrm::activateDateHeader()
{
    if (dateHeaderPaintBox->Tag == 1) {
        GoToDate(this, Today());
        return;
    }
    // Collapsed, only the header shows.
    const bool expand = DateBoxCollapsed();
    dateLabel->setVisible(expand);
    timeLabel->setVisible(expand);
    dateTimeBoxPanel->setFixedHeight(expand ? ExpandedDateBoxHeight() : kDateHeaderHeight);
    dateHeaderPaintBox->update();
}

int TMainFrm::ExpandedDateBoxHeight() const
{
    // The design height, or what the two lines need in a larger font.
    return std::max(kDateBoxDesignHeight, dateTimeBoxPanel->layout()->sizeHint().height());
}

void TMainFrm::showSelectedDays()
{
    schedulerStorage.FullRefresh();
    if (!NavigatingByProgram) ::RefreshEntriesGrid(false);
}

void TMainFrm::UpdateDateTimeLabels()
{
    const TDateTime now = Now();
    dateLabel->setText(DateLabelText + QLatin1Char(' ') + shortDate(now.Date()));
    timeLabel->setText(TimeLabelText + QLatin1Char(' ') + SystemTimeText(now.Time()));
    if (DateBoxCollapsed())
        dateHeaderPaintBox->update();
    else if (dateTimeBoxPanel->height() < ExpandedDateBoxHeight())
        dateTimeBoxPanel->setFixedHeight(ExpandedDateBoxHeight());
}

void TMainFrm::Localize()
{
    // Every text of the window comes from one table (MainWindowTexts.cpp).
    ApplyMainWindowTexts(*this);
    ApplyCalendarAccess(); // the title's read-only mark in this language
    // The date boxes made from now on show their drop-down's buttons in this language.
    DateEditorTexts().Now = Translate(QStringLiteral("Buttons"), QStringLiteral("Now"), QStringLiteral("Now"));
    DateEditorTexts().Today = Translate(QStringLiteral("Toolbars"), QStringLiteral("Today"), QStringLiteral("Today"));
    // Every menu item gets a free letter once a language is loaded.
    if (LanguageFile()) AssignAccelerators(menuBar());
    UpdateDateTimeLabels();
    // The desktop calendar, once it has its week, names its month and days in
    // the language, redrawn when the language changed them; the week keeps its
    // first day.
    TDesktopMonthState& shown = DesktopCalendar().Shown;
    QStringList dayNames;
    for (const QString& name : CalendarDayNames(QLocale(), QLocale::ShortFormat)) dayNames << name.left(19);
    if (shown.DayNames.size() == 7 && shown.DayNames != dayNames) {
        shown.DayNames = dayNames;
        DesktopCalendar().RebuildWallpaper();
    }
    captionPaintBox->update();
    dateHeaderPaintBox->update();
}

// --- What the shared helpers and the entry store use --------------------------

IDateNavigator& TMainFrm::DateNavigator() { return *m_navigator; }
IGridView& TMainFrm::RecordsView() { return *recordsGrid; }
const IGridView& TMainFrm::RecordsView() const { return *recordsGrid; }
int TMainFrm::GridClientWidth() const { return recordsGrid->GridClientWidth(); }

TMainGridLayout TMainFrm::GridLayout() const
{
    TMainGridLayout layout;
    layout.GridTop = recordsGrid->y();
    layout.MainPanelTop = mainAreaPanel->y();
    layout.DockSiteTop = 0;
    layout.SidePanelLeft = !SidePanelAtRight();
    layout.ClientWidth = width();
    layout.MainPanelWidth = mainAreaPanel->width();
    return layout;
}

void TMainFrm::SetGridFont(const TFont& font) { recordsGrid->SetRowFont(font.ToQFont()); }
void TMainFrm::GridResized() { recordsGrid->fitColumnsToWidth(); }

void TMainFrm::WidenSidePanel(int pixels)
{
    if (pixels > 0) SetSidePanelWidth(SidePanelWidth() + pixels);
}

void TMainFrm::RefreshEntriesGrid(bool force) { ::RefreshEntriesGrid(force); }
void TMainFrm::FullRefreshStorage() { schedulerStorage.FullRefresh(); }

void TMainFrm::SetRecordCommandsEnabled(bool enabled)
{
    m_recordCommandsWanted = enabled;
    // A read-only calendar can still be looked at and copied from.
    for (QAction* a : {editAction, copyAction}) a->setEnabled(enabled);
    for (QAction* a : {deleteAction, cutAction, markCompletedAction}) a->setEnabled(enabled && !m_calendarReadOnly);
}

void TMainFrm::SetPasteEnabled(bool enabled)
{
    m_pasteWanted = enabled;
    pasteAction->setEnabled(enabled && !m_calendarReadOnly);
}
