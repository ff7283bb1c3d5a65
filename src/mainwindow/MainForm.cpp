#include "mainwindow/MainForm.h"
#include "platform/ui/DateEditorTexts.h"
#include "mainwindow/EntryOperations.h" // Entry operations

#include "app/frame/Abort.h"
#include "app/frame/ModalActive.h"
#include "app/frame/SplashScreenForm.h"
#include "app/frame/TmpFiles.h"
#include "app/helpers/SharedFunctions.h"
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

#include <stdexcept>

TMainFrm* MainFrm = nullptr;

namespace {

constexpr int kCaptionStripHeight = 24;
constexpr int kCollapseButtonSize = 18;
constexpr int kDateHeaderHeight = 20;
constexpr int kDateBoxDesignHeight = 66;
constexpr int kSidePanelDesignWidth = 197;
constexpr int kMainAreaMinimumWidth = 300;

QString shortDate(const QDate& d) { return QLocale().toString(d, QLocale::ShortFormat); }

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
    cxSchedulerStorage1.SetFilter(nullptr);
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
    dxBarButtonExit = command("dxBarButtonExit");
    connect(dxBarButtonExit, &QAction::triggered, this, &TMainFrm::dxBarButtonExitClick);

    dxBarButtonShowCompleted = command("dxBarButtonShowCompleted");
    dxBarButtonShowCompleted->setCheckable(true);
    connect(dxBarButtonShowCompleted, &QAction::triggered, this, &TMainFrm::dxBarButtonShowCompletedClick);

    dxBarButtonLeftAlign = command("dxBarButtonLeftAlign");
    dxBarButtonRightAlign = command("dxBarButtonRightAlign");
    dxBarButtonLeftAlign->setCheckable(true);
    dxBarButtonRightAlign->setCheckable(true);
    auto* sides = new QActionGroup(this);
    sides->addAction(dxBarButtonLeftAlign);
    sides->addAction(dxBarButtonRightAlign);
    dxBarButtonLeftAlign->setChecked(true);
    connect(dxBarButtonLeftAlign, &QAction::triggered, this, &TMainFrm::dxBarButtonLeftAlignClick);
    connect(dxBarButtonRightAlign, &QAction::triggered, this, &TMainFrm::dxBarButtonRightAlignClick);

    dxBarButtonGoToToday = command("dxBarButtonGoToToday");

    // The entry commands follow the grid selection; what they do arrives with
    // the entry operations.
    for (auto [member, name] : {std::pair{&dxBarButtonNew, "dxBarButtonNew"}, {&dxBarButtonEdit, "dxBarButtonEdit"},
                                {&dxBarButtonDelete, "dxBarButtonDelete"}, {&dxBarButtonRCut, "dxBarButtonRCut"},
                                {&dxBarButtonRCopy, "dxBarButtonRCopy"}, {&dxBarButtonRPaste, "dxBarButtonRPaste"},
                                {&dxBarButtonMarkCompleted, "dxBarButtonMarkCompleted"}}) {
        *member = new QAction(this);
        (*member)->setObjectName(QString::fromLatin1(name));
        (*member)->setEnabled(false);
    }
}

void TMainFrm::CreateLayout()
{
    // Menus: only commands that work are offered.
    dxBarSubItemFile = menuBar()->addMenu(QString());
    dxBarSubItemFile->setObjectName(QStringLiteral("dxBarSubItemFile"));
    dxBarSubItemFile->addAction(dxBarButtonExit);
    dxBarSubItemView = menuBar()->addMenu(QString());
    dxBarSubItemView->setObjectName(QStringLiteral("dxBarSubItemView"));
    dxBarSubItemNavigation = dxBarSubItemView->addMenu(QString());
    dxBarSubItemNavigation->setObjectName(QStringLiteral("dxBarSubItemNavigation"));
    dxBarSubItemNavigation->addAction(dxBarButtonLeftAlign);
    dxBarSubItemNavigation->addAction(dxBarButtonRightAlign);
    dxBarSubItemView->addSeparator();
    dxBarSubItemLanguage = dxBarSubItemView->addMenu(QString());
    dxBarSubItemLanguage->setObjectName(QStringLiteral("dxBarSubItemLanguage"));
    dxBarSubItemRecords = menuBar()->addMenu(QString());
    dxBarSubItemRecords->setObjectName(QStringLiteral("dxBarSubItemRecords"));
    // The Records menu and toolbar: the entry commands, then Show Completed.
    const QList<QAction*> records = {dxBarButtonNew,  dxBarButtonEdit,  dxBarButtonDelete,        nullptr,
                                     dxBarButtonRCut, dxBarButtonRCopy, dxBarButtonRPaste,        nullptr,
                                     dxBarButtonMarkCompleted,          nullptr, dxBarButtonShowCompleted};
    for (QAction* a : records) {
        if (a) dxBarSubItemRecords->addAction(a);
        else dxBarSubItemRecords->addSeparator();
    }

    // Main area: the records toolbar above the grid.
    dxDockPanel1 = new QWidget(this);
    dxDockPanel1->setObjectName(QStringLiteral("dxDockPanel1"));
    dxDockPanel1->setMinimumWidth(kMainAreaMinimumWidth);
    auto* mainLayout = new QVBoxLayout(dxDockPanel1);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    dxBarManagerMainRecordsToolbar = new QToolBar(dxDockPanel1);
    dxBarManagerMainRecordsToolbar->setObjectName(QStringLiteral("dxBarManagerMainRecordsToolbar"));
    dxBarManagerMainRecordsToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : records) {
        if (a) dxBarManagerMainRecordsToolbar->addAction(a);
        else dxBarManagerMainRecordsToolbar->addSeparator();
    }
    mainLayout->addWidget(dxBarManagerMainRecordsToolbar);
    cxGrid1 = new TRecordsGrid(dxDockPanel1);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    mainLayout->addWidget(cxGrid1, 1);
    setCentralWidget(dxDockPanel1);

    // Side panel: caption strip, navigator, date and time box.
    dxDockPanel2 = new QDockWidget(this);
    dxDockPanel2->setObjectName(QStringLiteral("dxDockPanel2"));
    dxDockPanel2->setTitleBarWidget(new QWidget(dxDockPanel2)); // the caption strip stands in for it
    dxDockPanel2->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dxDockPanel2->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    MyDrawPanel2 = new TMyDrawPanel(dxDockPanel2);
    MyDrawPanel2->setObjectName(QStringLiteral("MyDrawPanel2"));
    MyDrawPanel2->SetBorders(false);
    auto* side = new QVBoxLayout(MyDrawPanel2);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);

    MyDrawPanel7 = new TMyDrawPanel(MyDrawPanel2);
    MyDrawPanel7->setObjectName(QStringLiteral("MyDrawPanel7"));
    MyDrawPanel7->SetBorders(false);
    MyDrawPanel7->setFixedHeight(kCaptionStripHeight);
    PaintBox1 = new TPaintBox(MyDrawPanel7);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->OnPaint = [](TPaintBox& box, QPainter& canvas) { DrawCaptionBar(canvas, box); };
    MyDrawPanelButton = new TMyDrawPanel(MyDrawPanel7);
    MyDrawPanelButton->setObjectName(QStringLiteral("MyDrawPanelButton"));
    MyDrawPanelButton->setFixedSize(kCollapseButtonSize, kCollapseButtonSize);
    MyDrawPanelButton->SetBorders(false);
    MyDrawPanelButton->OnDraw = [this](TMyDrawPanel& sender, QPainter& canvas) {
        DrawCollapseButton(canvas, MyDrawPanel7->size(), sender.size(), m_collapseHot, m_collapsePressed,
                           SidePanelAutoHide);
    };
    MyDrawPanelButton->installEventFilter(this);
    MyDrawPanel7->installEventFilter(this); // keeps the paint box and the button placed
    side->addWidget(MyDrawPanel7);

    cxDateNavigator1 = new TDateNavigator(MyDrawPanel2);
    cxDateNavigator1->setObjectName(QStringLiteral("cxDateNavigator1"));
    side->addWidget(cxDateNavigator1, 1);

    MyDrawPanel1 = new TMyDrawPanel(MyDrawPanel2);
    MyDrawPanel1->setObjectName(QStringLiteral("MyDrawPanel1"));
    MyDrawPanel1->SetBorders(false);
    MyDrawPanel1->SetColor(clWhite);
    MyDrawPanel1->setFixedHeight(kDateBoxDesignHeight);
    PaintBox2 = new TPaintBox(MyDrawPanel1);
    PaintBox2->setObjectName(QStringLiteral("PaintBox2"));
    PaintBox2->setMouseTracking(true);
    PaintBox2->OnPaint = [this](TPaintBox& box, QPainter& canvas) {
        const bool collapsed = DateBoxCollapsed();
        const QString text = collapsed ? DateLabelText + QLatin1Char(' ') + shortDate(Today().Date())
                                       : PanelTitleText;
        QRect r = box.rect();
        DrawDateHeader(canvas, r, box.underMouse(), text, m_dateLinkHot, true, collapsed);
    };
    PaintBox2->OnMouseLeave = [this](TPaintBox& box) {
        m_dateLinkHot = false;
        box.Tag = 0;
        box.unsetCursor();
        box.setToolTip(QString());
        box.update();
    };
    PaintBox2->OnMouseEnter = [](TPaintBox& box) { box.update(); };
    PaintBox2->installEventFilter(this);
    cxLabel1 = new QLabel(MyDrawPanel1);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->move(10, 25);
    cxLabel1->setCursor(Qt::PointingHandCursor);
    cxLabel1->installEventFilter(this);
    cxLabel2 = new QLabel(MyDrawPanel1);
    cxLabel2->setObjectName(QStringLiteral("cxLabel2"));
    cxLabel2->move(10, 44);
    MyDrawPanel1->installEventFilter(this);
    side->addWidget(MyDrawPanel1);

    dxDockPanel2->setWidget(MyDrawPanel2);
    addDockWidget(Qt::LeftDockWidgetArea, dxDockPanel2);
    resizeDocks({dxDockPanel2}, {kSidePanelDesignWidth}, Qt::Horizontal);

    // Keyboard: the navigator, then the grid.
    setTabOrder(cxDateNavigator1, cxGrid1);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MyDrawPanel7 && event->type() == QEvent::Resize) {
        // The caption fills the strip; the button sits at its right end,
        // vertically centred.
        PaintBox1->setGeometry(MyDrawPanel7->rect());
        MyDrawPanelButton->move(MyDrawPanel7->width() - kCollapseButtonSize - 3,
                                (kCaptionStripHeight - kCollapseButtonSize) / 2);
        MyDrawPanelButton->raise();
    } else if (watched == MyDrawPanel1 && event->type() == QEvent::Resize) {
        PaintBox2->setGeometry(0, 0, MyDrawPanel1->width(), kDateHeaderHeight);
        cxLabel1->adjustSize();
        cxLabel2->adjustSize();
    } else if (watched == MyDrawPanelButton) {
        switch (event->type()) {
        case QEvent::Enter:
            m_collapseHot = true;
            MyDrawPanelButton->update();
            break;
        case QEvent::Leave:
            m_collapseHot = m_collapsePressed = false;
            MyDrawPanelButton->update();
            break;
        case QEvent::MouseButtonPress:
            m_collapsePressed = true;
            m_collapseHot = false;
            MyDrawPanelButton->update();
            break;
        case QEvent::MouseButtonRelease:
            m_collapsePressed = false;
            m_collapseHot = true;
            MyDrawPanelButton->update();
            break;
        default:
            break;
        }
    } else if (watched == PaintBox2) {
        if (event->type() == QEvent::MouseMove)
            PaintBox2MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            PaintBox2Click();
    } else if (watched == cxLabel1) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont f = cxLabel1->font();
            f.setUnderline(event->type() == QEvent::Enter);
            cxLabel1->setFont(f);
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
    SetEntryStorage(&cxSchedulerStorage1);
    cxSchedulerStorage1.SetFilter([this](const TSchedulerEvent& event) { return FilterEvent(event); });
    m_navigator = std::make_unique<TNavigatorAdapter>(*cxDateNavigator1, cxSchedulerStorage1);
    EntryViews().MainGrid = cxGrid1;
    EntryViews().Navigator = m_navigator.get();
    EntryViews().MainCommands = this;
    SetMainGridLayout(cxGrid1);
    cxGrid1->SetGridFitPending(true);
    m_storageHandlers = std::make_unique<TStorageHandlers>(cxSchedulerStorage1, OpenEditors);
    if (OptionsFrm) {
        cxDateNavigator1->SetFirstDayOfWeek(OptionsFrm->Values.WeekStartsOnSunday ? Qt::Sunday : Qt::Monday);
        cxDateNavigator1->SetShowWeekNumbers(OptionsFrm->Values.ShowWeekNumbers);
    }
    cxDateNavigator1->SetDate(Today().Date());
    connect(cxDateNavigator1, &TDateNavigator::SelectionChanged, this, &TMainFrm::cxDateNavigator1SelectionChanged);
    connect(cxGrid1, &TRecordsGrid::SelectionChanged, this, [] { UpdateRecordButtons(true, false); });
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
    dxBarSubItemLanguage->clear();
    BuildLanguageMenu(dxBarSubItemLanguage); // localizes every open window
    OpenCalendarDatabase();
    LoadViewSettings(*this);
    dxBarButtonShowCompleted->setChecked(ShowCompleted);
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
    if (cxGrid1->GridFitPending()) {
        cxGrid1->SetGridFitPending(false);
        GridResized();
    }
    UpdateRecordButtons(true, true);
    if (SavedHeight > 0 && SavedHeight != height()) resize(width(), SavedHeight);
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
    if (!DatabasesDM->ADOConnection1().IsOpen()) DatabasesDM->OpenDatabase(path);
    // Without its database the program has nothing to show: start-up ends
    // before any window appears. The user has been told why.
    if (!DatabasesDM->ADOConnection1().IsOpen()) throw EAbort();
}

void TMainFrm::dxBarButtonOpenCalendarClick()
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

void TMainFrm::dxBarButtonExitClick()
{
    SaveAllSettings();
    EndProgram(); // Window life: tests see the request
}

void TMainFrm::closeEvent(QCloseEvent* event)
{
    // Window life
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
    if (OptionsFrm && MinimizeGoesToTray(OptionsFrm->Values.MinimizeToTray2, TTrayIcon::TrayAvailable()))
        QMetaObject::invokeMethod(this, &TMainFrm::dxBarButtonHideClick, Qt::QueuedConnection);
}

// --- Commands ----------------------------------------------------------------

bool TMainFrm::FilterEvent(const TSchedulerEvent& event) const
{
    if (ShowCompleted) return true;
    const QVariant& v = event.CustomField(TCustomField::Completion);
    return v.isNull() || v.toInt() != 100;
}

void TMainFrm::dxBarButtonShowCompletedClick()
{
    ShowCompleted = dxBarButtonShowCompleted->isChecked();
    cxSchedulerStorage1.FullRefresh();
    ::RefreshEntriesGrid(true);
    cxDateNavigator1->RefreshBoldDays();
    if (!Initializing) BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
}

bool TMainFrm::DateBoxCollapsed() const { return MyDrawPanel1->height() == kDateHeaderHeight; }

void TMainFrm::PaintBox2MouseMove(QPoint pos)
{
    bool hot = false;
    if (DateBoxCollapsed()) {
        // The today link is the date text itself, not the whole header.
        QRect textArea = PaintBox2->rect();
        textArea.setLeft(textArea.left() + 5);
        textArea.setRight(textArea.right() - PaintBox2->height());
        QFont bold = PaintBox2->font();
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
    PaintBox2->Tag = hot ? 1 : 0;
    if (hot) {
        PaintBox2->setCursor(Qt::PointingHandCursor);
        PaintBox2->setToolTip(dxBarButtonGoToToday->text());
    } else {
        PaintBox2->unsetCursor();
        PaintBox2->setToolTip(QString());
    }
    PaintBox2->update();
}

void TMainFrm::PaintBox2Click()
{
    if (PaintBox2->Tag == 1) {
        GoToDate(this, Today());
        return;
    }
    if (DateBoxCollapsed()) {
        MyDrawPanel1->setFixedHeight(kDateHeaderHeight + cxLabel2->y() + 2);
    } else {
        MyDrawPanel1->setFixedHeight(kDateHeaderHeight);
    }
    PaintBox2->update();
}

void TMainFrm::cxDateNavigator1SelectionChanged()
{
    cxSchedulerStorage1.FullRefresh();
    if (!NavigatingByProgram) ::RefreshEntriesGrid(false);
}

void TMainFrm::UpdateDateTimeLabels()
{
    const TDateTime now = Now();
    cxLabel1->setText(DateLabelText + QLatin1Char(' ') + shortDate(now.Date()));
    cxLabel2->setText(TimeLabelText + QLatin1Char(' ') + QLocale().toString(now.Time(),
                                                                              QLocale::ShortFormat));
    cxLabel1->adjustSize();
    cxLabel2->adjustSize();
    if (DateBoxCollapsed()) PaintBox2->update();
}

void TMainFrm::Localize()
{
    // Every text of the window comes from one table (MainWindowTexts.cpp).
    ApplyMainWindowTexts(*this);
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
    PaintBox1->update();
    PaintBox2->update();
}

// --- What the shared helpers and the entry store use --------------------------

IDateNavigator& TMainFrm::DateNavigator() { return *m_navigator; }
IGridView& TMainFrm::RecordsView() { return *cxGrid1; }
const IGridView& TMainFrm::RecordsView() const { return *cxGrid1; }
int TMainFrm::GridClientWidth() const { return cxGrid1->GridClientWidth(); }

TMainGridLayout TMainFrm::GridLayout() const
{
    TMainGridLayout layout;
    layout.GridTop = cxGrid1->y();
    layout.MainPanelTop = dxDockPanel1->y();
    layout.DockSiteTop = 0;
    layout.SidePanelLeft = !SidePanelAtRight();
    layout.ClientWidth = width();
    layout.MainPanelWidth = dxDockPanel1->width();
    return layout;
}

void TMainFrm::SetGridFont(const TFont& font) { cxGrid1->SetRowFont(font.ToQFont()); }
void TMainFrm::GridResized() { cxGrid1->cxGrid1Resize(); }

void TMainFrm::WidenSidePanel(int pixels)
{
    if (pixels > 0) SetSidePanelWidth(SidePanelWidth() + pixels);
}

void TMainFrm::RefreshEntriesGrid(bool force) { ::RefreshEntriesGrid(force); }
void TMainFrm::FullRefreshStorage() { cxSchedulerStorage1.FullRefresh(); }

void TMainFrm::SetRecordCommandsEnabled(bool enabled)
{
    for (QAction* a : {dxBarButtonEdit, dxBarButtonDelete, dxBarButtonRCut, dxBarButtonRCopy, dxBarButtonMarkCompleted})
        a->setEnabled(enabled);
}

void TMainFrm::SetPasteEnabled(bool enabled) { dxBarButtonRPaste->setEnabled(enabled); }
