// The main window's interface styles, colours and side panel placement.
//
// Standard: the menu bar and the two toolbars. Ribbon: the ribbon with its
// tab groups, application menu, quick access toolbar and status bar; no menu
// bar, no toolbars. Mixed: the ribbon's tab headers (their groups drop down on
// a click), application menu and status bar together with the two toolbars;
// no menu bar. Menus, toolbars and ribbon show the one set of QActions the
// window owns; the ribbon takes each command by its object name, so a command
// that does not exist yet leaves no empty button behind.
#include "mainwindow/MainForm.h"

#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/MenuAccelerators.h"
#include "app/look/DrawPanel.h"
#include "app/look/SkinPalette.h"
#include "app/look/WindowLook.h"
#include "desktop/DesktopWallpaper.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/MainWindowTexts.h"
#include "mainwindow/MainWindowToolbars.h"
#include "mainwindow/RecordsGrid.h"
#include "options/OptionsForm.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/DateNavigator.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/RibbonBar.h"
#include "printing/PrintDocumentWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The skins the style and colour rules name.
const QString kRibbonSkinForNativeColors = QStringLiteral("Office2007Blue");

// --- The ribbon's layout -----------------------------------------------------
// Items of a group, separated by blanks: "L:name" a large button, "S:name" a
// small one, "G:a,b,c" a button group, "M:name" a sub-menu, "|" a new column.
struct TGroupRow
{
    const char* name;
    TText caption;
    const char* items;
};
struct TTabRow
{
    const char* name;
    TText caption;
    std::initializer_list<TGroupRow> groups;
};

const TTabRow kRibbonTabs[] = {
    {"dxRibbon1Tab1", TText::RibbonGeneral,
     {{"dxBarManagerMainBarFile", TText::MenuFile, "L:dxBarButtonFind | L:dxBarButtonPrint"},
      {"dxBarManagerMainBarEntries", TText::MenuRecords,
       "L:dxBarButtonNew L:dxBarButtonEdit L:dxBarButtonDelete | G:dxBarButtonRCut,dxBarButtonRCopy,dxBarButtonRPaste "
       "S:dxBarButtonShowCompleted | L:dxBarButtonMarkCompleted"}}},
    {"dxRibbon1Tab2", TText::MenuView,
     {{"dxBarManagerMainBarStyle", TText::RibbonStyleGroup,
       "L:dxBarButtonStandard L:dxBarButtonRibbon L:dxBarButtonMixed | L:dxBarLargeButtonMinimizedRibbon | "
       "L:dxBarButtonColorScheme"},
      {"dxBarManagerMainBarQuickAccess", TText::QuickAccessToolbar,
       "S:dxBarButtonVisible S:dxBarButtonAboveRibbon S:dxBarButtonBelowRibbon"},
      {"dxBarManagerMainBarNavigation", TText::NavigationPanel,
       "S:dxBarButtonLeftAlign S:dxBarButtonRightAlign S:dxBarButtonFloatingPanel"},
      {"dxBarManagerMainBarLanguage", TText::MenuLanguage, "M:dxBarSubItemLanguage"}}},
    {"dxRibbon1Tab3", TText::MenuGo,
     {{"dxBarManagerMainBarCalendar", TText::SidePanelCaption, "S:dxBarButtonGoToToday S:dxBarButtonGoToDate"},
      {"dxBarManagerMainBarAdditional", TText::RibbonAdditional, "L:dxBarButtonPellmarch | L:dxBarButtonDunmarrow"}}},
    {"dxRibbon1Tab4", TText::MenuTools,
     {{"dxBarManagerMainBarSettings", TText::Options, "L:dxBarButtonOptions"},
      {"dxBarManagerSpellingBar", TText::RibbonSpelling,
       "S:dxBarButtonAutoSpell S:dxBarButtonSpellingOptions S:dxBarButtonAutoCorrectOptions | "
       "L:dxBarButtonAddDictionary"}}},
    {"dxRibbon1Tab5", TText::MenuHelp,
     {{"dxBarManagerMainBarHelp", TText::MenuHelp, "L:dxBarButtonContents L:dxBarButtonTipOfTheDay"},
      {"dxBarManagerMainBarInformation", TText::RibbonInformation,
       "S:dxBarButtonCheckUpdates S:dxBarButtonUpdates S:dxBarButtonHomepage | L:dxBarButtonAbout"}}},
};

// The application menu, the quick access toolbar and the Standard toolbar.
const char* const kApplicationMenu =
    "dxBarButtonFind | dxBarButtonBackup dxBarButtonRestore | dxBarButtonImport dxBarButtonExport | "
    "dxBarButtonPrint | dxBarButtonHide";
const char* const kQuickAccessItems = "dxBarButtonFind dxBarButtonPrint dxBarButtonHide";
const char* const kStandardToolbarItems =
    "dxBarButtonFind dxBarButtonPrint | dxBarButtonGoToDate | dxBarButtonOptions | dxBarButtonHide";

QStringList tokens(const char* items) { return QString::fromLatin1(items).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Fills a menu or toolbar with the commands that exist; separators only
// between commands.
template <class Bar> void fillBar(Bar* bar, const QObject& owner, const char* items)
{
    bool pendingSeparator = false;
    for (const QString& token : tokens(items)) {
        if (token == QLatin1String("|")) {
            pendingSeparator = !bar->actions().isEmpty();
            continue;
        }
        if (QAction* action = owner.findChild<QAction*>(token)) {
            if (pendingSeparator) bar->addSeparator();
            pendingSeparator = false;
            bar->addAction(action);
        }
    }
}

} // namespace

// --- Watching the desktop's theme ---------------------------------------------

// Reports a change of the desktop's theme or system palette. Qt tells every
// window of the program, so one change arrives several times; the receiver
// answers it once through its one-shot timer.
class TThemeNotificator : public QObject
{
public:
    TThemeNotificator(QObject* parent, std::function<void()> changed) : QObject(parent), m_changed(std::move(changed))
    {
        qApp->installEventFilter(this);
    }
    ~TThemeNotificator() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool themeChanged = (event->type() == QEvent::ThemeChange && (watched->isWindowType() ||
                                                                             watched == parent())) ||
                                  (event->type() == QEvent::ApplicationPaletteChange && watched == qApp);
        if (themeChanged) m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

// --- The auto-hidden side panel ----------------------------------------------

namespace {

// The narrow strip that stands for an auto-hidden side panel: the panel's
// caption written upwards.
class TSidePanelStrip : public QWidget
{
public:
    explicit TSidePanelStrip(QWidget* parent) : QWidget(parent)
    {
        setFixedWidth(22);
        setAttribute(Qt::WA_Hover);
    }
    QString Caption;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(6, 0, height() - 12, width()), Qt::AlignLeft | Qt::AlignVCenter, Caption);
    }
};

} // namespace

// Auto-hide of the side panel: the dock panel is hidden and a strip takes its
// side; pointing at the strip slides the panel's content out over the main
// area, and it goes again shortly after the mouse has left it (not while one
// of its menus is open).
class TSidePanelHider : public QObject
{
public:
    TSidePanelHider(TMainFrm& main, QDockWidget& dock, QWidget& content)
        : QObject(&main), m_main(main), m_dock(dock), m_content(content)
    {
        m_stripDock = new QDockWidget(&main);
        m_stripDock->setObjectName(QStringLiteral("dxDockPanel2AutoHide"));
        m_stripDock->setTitleBarWidget(new QWidget(m_stripDock));
        m_stripDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        m_strip = new TSidePanelStrip(m_stripDock);
        m_stripDock->setWidget(m_strip);
        m_stripDock->hide();
        m_strip->installEventFilter(this);

        m_overlay = new QFrame(&main);
        m_overlay->setObjectName(QStringLiteral("sidePanelSlideOut"));
        m_overlay->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(m_overlay);
        layout->setContentsMargins(1, 1, 1, 1);
        m_overlay->hide();
        m_overlay->installEventFilter(this);

        m_closeTimer.setSingleShot(true);
        m_closeTimer.setInterval(400);
        connect(&m_closeTimer, &QTimer::timeout, this, [this] { closeWhenLeft(); });
    }

    bool Active() const { return m_active; }
    bool SlidOut() const { return m_overlay->isVisible(); }
    int Width() const { return m_active ? m_width : m_dock.width(); }
    void SetWidth(int width) { m_width = width; }
    void SetCaption(const QString& caption)
    {
        m_strip->Caption = caption;
        m_strip->update();
    }
    QDockWidget* StripDock() const { return m_stripDock; }
    void WatchCollapseButton(QWidget* button)
    {
        m_button = button;
        button->installEventFilter(this);
    }

    void SetActive(bool active)
    {
        if (active == m_active) return;
        if (active) {
            m_width = m_dock.width();
            const Qt::DockWidgetArea area = m_main.dockWidgetArea(&m_dock);
            m_main.addDockWidget(area == Qt::NoDockWidgetArea ? Qt::LeftDockWidgetArea : area, m_stripDock);
            m_stripDock->show();
            m_dock.hide();
            m_overlay->layout()->addWidget(&m_content);
            m_content.show();
            m_active = true;
        } else {
            m_active = false;
            m_closeTimer.stop();
            m_overlay->hide();
            m_dock.setWidget(&m_content);
            m_content.show();
            m_main.removeDockWidget(m_stripDock);
            m_dock.show();
            m_main.resizeDocks({&m_dock}, {m_width}, Qt::Horizontal);
        }
    }

    void SlideOut(bool show)
    {
        if (!m_active) return;
        if (!show) {
            m_overlay->hide();
            return;
        }
        m_main.layout()->activate(); // the strip's place, also right after a switch
        const QRect strip(m_stripDock->mapTo(&m_main, QPoint(0, 0)), m_stripDock->size());
        const bool atRight = m_main.dockWidgetArea(m_stripDock) == Qt::RightDockWidgetArea;
        // The content keeps the panel's width inside the frame.
        const QMargins margins = m_overlay->contentsMargins() + m_overlay->layout()->contentsMargins();
        const int width =
            std::min(m_width + margins.left() + margins.right(), std::max(1, m_main.width() - strip.width()));
        m_overlay->setGeometry(atRight ? strip.left() - width : strip.right() + 1, strip.top(), width,
                               strip.height());
        m_overlay->show();
        m_overlay->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_strip) {
            if (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonPress) {
                m_closeTimer.stop();
                SlideOut(true);
            } else if (event->type() == QEvent::Leave) {
                m_closeTimer.start();
            }
        } else if (watched == m_button) {
            // The collapse button switches auto-hide; queued, because the
            // switch moves the panel that holds the button.
            if (event->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton && m_button->rect().contains(mouse->position().toPoint()))
                    QMetaObject::invokeMethod(&m_main, &TMainFrm::toggleSidePanelAutoHide, Qt::QueuedConnection);
            }
        } else if (watched == m_overlay) {
            if (event->type() == QEvent::Enter)
                m_closeTimer.stop();
            else if (event->type() == QEvent::Leave)
                m_closeTimer.start();
        }
        return false;
    }

private:
    void closeWhenLeft()
    {
        if (!m_overlay->isVisible()) return;
        const QPoint cursor = m_main.mapFromGlobal(QCursor::pos());
        const QRect strip(m_stripDock->mapTo(&m_main, QPoint(0, 0)), m_stripDock->size());
        if (QApplication::activePopupWidget() || m_overlay->geometry().contains(cursor) || strip.contains(cursor)) {
            m_closeTimer.start();
            return;
        }
        m_overlay->hide();
    }

    TMainFrm& m_main;
    QDockWidget& m_dock;
    QWidget& m_content;
    QDockWidget* m_stripDock = nullptr;
    TSidePanelStrip* m_strip = nullptr;
    QFrame* m_overlay = nullptr;
    QWidget* m_button = nullptr;
    QTimer m_closeTimer;
    bool m_active = false;
    int m_width = 0;
};

// --- Creation ----------------------------------------------------------------

void TMainFrm::CreateInterfaceStyles()
{
    auto command = [this](const char* name, TText text, bool checkable) {
        auto* action = new QAction(Translate(text), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(checkable);
        return action;
    };
    // The style commands: exactly one is down.
    standardStyleAction = command("dxBarButtonStandard", TText::StandardStyle, true);
    ribbonStyleAction = command("dxBarButtonRibbon", TText::RibbonStyle, true);
    mixedStyleAction = command("dxBarButtonMixed", TText::MixedStyle, true);
    auto* styles = new QActionGroup(this);
    for (QAction* a : {standardStyleAction, ribbonStyleAction, mixedStyleAction}) {
        styles->addAction(a);
        OnCommand(a, this, [this, a] { SetWindowStyle(a); });
    }
    standardStyleAction->setChecked(true);

    minimizedRibbonAction = command("dxBarLargeButtonMinimizedRibbon", TText::MinimizedRibbon, true);
    OnCommand(minimizedRibbonAction, this, [this] { toggleMinimizedRibbon(); });
    quickAccessVisibleAction = command("dxBarButtonVisible", TText::QATVisible, true);
    OnCommand(quickAccessVisibleAction, this, [this] { toggleQuickAccess(); });
    quickAccessAboveAction = command("dxBarButtonAboveRibbon", TText::AboveTheRibbon, true);
    quickAccessBelowAction = command("dxBarButtonBelowRibbon", TText::BelowTheRibbon, true);
    auto* positions = new QActionGroup(this);
    positions->addAction(quickAccessAboveAction);
    positions->addAction(quickAccessBelowAction);
    OnCommand(quickAccessAboveAction, this, [this] { moveQuickAccessAbove(); });
    OnCommand(quickAccessBelowAction, this, [this] { moveQuickAccessBelow(); });
    floatingPanelAction = command("dxBarButtonFloatingPanel", TText::FloatingPanel, true);
    OnCommand(floatingPanelAction, this, [this] { toggleFloatingPanel(); });

    // View menu: the styles first, then the navigation panel and language.
    QAction* navigation = navigationPanelMenu->menuAction();
    viewMenu->insertActions(navigation, {standardStyleAction, ribbonStyleAction, mixedStyleAction});
    if (auto* colorScheme = findChild<QAction*>(QStringLiteral("dxBarButtonColorScheme")))
        viewMenu->insertAction(navigation, colorScheme);
    viewMenu->insertSeparator(navigation);
    navigationPanelMenu->addSeparator();
    navigationPanelMenu->addAction(floatingPanelAction);

    // The Standard toolbar at the top of the side panel.
    standardBar = new QToolBar(sidePanel);
    standardBar->setObjectName(QStringLiteral("dxBarManagerMainStandardToolbar"));
    standardBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    fillBar(standardBar, *this, kStandardToolbarItems);
    static_cast<QVBoxLayout*>(sidePanel->layout())->insertWidget(0, standardBar);

    // The ribbon sits in a fixed bar above the dock areas, where the menu bar
    // would be.
    ribbon = new TRibbonBar(this);
    ribbon->setObjectName(QStringLiteral("ribbon"));
    ribbon->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const TTabRow& tabRow : kRibbonTabs) {
        TRibbonTab* tab = ribbon->AddTab(QString::fromLatin1(tabRow.name), Translate(tabRow.caption));
        for (const TGroupRow& groupRow : tabRow.groups) {
            TRibbonGroup* group = tab->AddGroup(QString::fromLatin1(groupRow.name), Translate(groupRow.caption));
            group->AddItems(
                QString::fromLatin1(groupRow.items), [this](const QString& name) { return findChild<QAction*>(name); },
                [this](QChar kind, const QString& name) -> QMenu* {
                    return kind == QLatin1Char('M') ? findChild<QMenu*>(name) : nullptr;
                });
        }
    }
    ribbon->UpdateTabs();
    applicationMenu = new QMenu(this);
    applicationMenu->setObjectName(QStringLiteral("dxBarApplicationMenuMain"));
    fillBar(applicationMenu, *this, kApplicationMenu);
    ribbon->SetApplicationMenu(applicationMenu->isEmpty() ? nullptr : applicationMenu);
    fillBar(ribbon->QuickAccessToolbar(), *this, kQuickAccessItems);
    connect(ribbon, &TRibbonBar::MinimizedChanged, this, &TMainFrm::syncRibbonButtons);
    connect(ribbon, &TRibbonBar::QuickAccessChanged, this, &TMainFrm::syncRibbonButtons);
    connect(ribbon, &TRibbonBar::HelpButtonClicked, this, [this] {
        if (auto* contents = findChild<QAction*>(QStringLiteral("dxBarButtonContents")))
            contents->trigger();
        else
            OpenHelp(0);
    });
    m_ribbonHost = new QToolBar(this);
    m_ribbonHost->setObjectName(QStringLiteral("dxRibbon1Host"));
    m_ribbonHost->setMovable(false);
    m_ribbonHost->setFloatable(false);
    m_ribbonHost->setContextMenuPolicy(Qt::PreventContextMenu);
    m_ribbonHost->toggleViewAction()->setVisible(false);
    m_ribbonHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_ribbonHost->addWidget(ribbon);
    addToolBar(Qt::TopToolBarArea, m_ribbonHost);
    m_ribbonHost->hide();

    ribbonStatusBar = new QStatusBar(this);
    ribbonStatusBar->setObjectName(QStringLiteral("ribbonStatusBar"));
    setStatusBar(ribbonStatusBar);
    ribbonStatusBar->hide();

    // The side panel's auto-hide, and its collapse button that switches it.
    m_sidePanelHider = new TSidePanelHider(*this, *sidePanelDock, *sidePanel);
    m_sidePanelHider->WatchCollapseButton(collapseButton);

    ThemeTimer.setInterval(1000);
    ThemeTimer.setSingleShot(true);
    connect(&ThemeTimer, &QTimer::timeout, this, &TMainFrm::ThemeTimerTimer);
    m_themeNotificator = new TThemeNotificator(this, [this] { ThemeChanged(); });

    Toolbars = new TMainWindowToolbars(*this);

    m_stylesLocalize = LocalizeRegistration(TLocalizeSlot::MainWindow, [this] { LocalizeStyles(); });
    LocalizeStyles();
    syncRibbonButtons();

    // The print document window follows this window's style and ribbon colours.
    TPrintPreviewFrm1::MainWindowLook = [this] {
        static constexpr TPrintWindowStyle styles[] = {TPrintWindowStyle::Standard, TPrintWindowStyle::Ribbon,
                                                       TPrintWindowStyle::Mixed};
        return TPrintWindowLook{styles[CurrentInterfaceStyle()], ribbon->ColorSchemeName()};
    };
}

void TMainFrm::LocalizeStyles()
{
    // The style commands, the ribbon's tabs, groups and own texts come from
    // the main window's text table (Localize); the auto-hide strip shows the
    // side panel's caption.
    const QString caption = MainWindowText(QStringLiteral("dxDockPanel2"));
    m_sidePanelHider->SetCaption(caption);
    m_sidePanelHider->StripDock()->setWindowTitle(caption);
    if (Toolbars) Toolbars->Localize();
}

// --- Styles ------------------------------------------------------------------

TInterfaceStyle TMainFrm::CurrentInterfaceStyle() const
{
    if (ribbonStyleAction->isChecked()) return isRibbon;
    if (mixedStyleAction->isChecked()) return isMixed;
    return isStandard;
}

void TMainFrm::SetWindowStyle(QAction* sender)
{
    if (!sender) return;
    const QString caption = windowTitle();
    TcxLookAndFeelController& look = LookAndFeelController();
    // The ribbon is drawn in a skin: native colours give way to the blue one.
    const bool toRibbon = sender == ribbonStyleAction || sender == mixedStyleAction;
    const bool skinForced = toRibbon && look.NativeStyle;
    if (skinForced) {
        look.SkinName = kRibbonSkinForNativeColors;
        look.NativeStyle = false;
    }
    sender->setChecked(true);
    const TInterfaceStyle style = CurrentInterfaceStyle();
    InterfaceStyle = style;
    const TStyleLayout layout = StyleLayout(style);

    setUpdatesEnabled(false);
    ribbon->CloseDropDown();
    m_ribbonHost->setVisible(layout.Ribbon);
    ribbonStatusBar->setVisible(layout.StatusBar);
    ribbon->SetMinimized(!layout.TabGroups);
    menuBar()->setVisible(layout.MenuBar);
    // While the window is not up yet (the style of the last run being
    // restored) the bars keep the visibility of their stored layout; the
    // Ribbon style always hides them.
    if (isVisible() || style == isRibbon) {
        for (QToolBar* bar : OwnerToolbars(Toolbars->Owner())) {
            if (bar == ribbon->QuickAccessToolbar()) continue;
            const bool empty = bar == standardBar && bar->actions().isEmpty();
            bar->setVisible(layout.Toolbars && !empty);
        }
    }
    ribbon->SetMinimizeOffered(layout.MinimizeOffered);
    minimizedRibbonAction->setEnabled(layout.MinimizeOffered);
    if (layout.Ribbon) {
        ribbon->SetColorSchemeName(look.SkinName);
        if (style == isRibbon) ribbon->SetActiveTab(0);
    }
    ribbon->UpdateTabs(); // the first tab may be one without commands
    Toolbars->ApplyStyle(style);
    setWindowTitle(caption);
    setUpdatesEnabled(true);
    if (skinForced) SetWindowColor(false);
    ApplySkinToOpenForms();
    syncRibbonButtons();

    // The navigator keeps room for one month.
    if (isVisible()) {
        const int missing = dateNavigator->minimumSizeHint().height() - dateNavigator->height();
        if (missing > 0) resize(width(), height() + missing);
    }
    // At start-up the style comes from the settings, and the window is not
    // placed yet: saving now would store its unplaced rectangle.
    if (!Initializing) SaveMainWindowSettings(*this);
}

void TMainFrm::syncRibbonButtons()
{
    // The buttons follow the ribbon, whichever way it changed.
    minimizedRibbonAction->setChecked(ribbon->Minimized());
    quickAccessVisibleAction->setChecked(ribbon->QuickAccessVisible());
    (ribbon->QuickAccessAbove() ? quickAccessAboveAction : quickAccessBelowAction)->setChecked(true);
    quickAccessAboveAction->setEnabled(ribbon->QuickAccessVisible());
    quickAccessBelowAction->setEnabled(ribbon->QuickAccessVisible());
}

void TMainFrm::toggleMinimizedRibbon()
{
    ribbon->SetMinimized(minimizedRibbonAction->isChecked());
    syncRibbonButtons();
}

void TMainFrm::toggleQuickAccess()
{
    ribbon->SetQuickAccessVisible(quickAccessVisibleAction->isChecked());
    syncRibbonButtons();
}

void TMainFrm::moveQuickAccessAbove()
{
    ribbon->SetQuickAccessAbove(true);
    syncRibbonButtons();
}

void TMainFrm::moveQuickAccessBelow()
{
    ribbon->SetQuickAccessAbove(false);
    syncRibbonButtons();
}

void TMainFrm::ApplyRibbonState(const TRibbonState& state)
{
    // Only the Ribbon style shows the groups in place; the others keep them
    // folded whatever was stored.
    TRibbonState s = state;
    if (CurrentInterfaceStyle() != isRibbon) s.Minimized = true;
    ribbon->SetState(s);
    syncRibbonButtons();
}

// --- Colours -----------------------------------------------------------------

void TMainFrm::SetWindowColor(bool save)
{
    const bool native = LookAndFeelController().NativeStyle;
    ribbon->SetColorSchemeName(native ? NativePaintingSkinName : LookAndFeelController().SkinName);
    // Native colours keep the grid's own border; a skin draws without one.
    recordsGrid->setFrameShape(native ? QFrame::StyledPanel : QFrame::NoFrame);
    UpdateSkinColors(native);
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(PaletteFormColor));
    setPalette(p);
    const TColor panels = native ? clWindow : PaletteEditorColor;
    sidePanel->SetColor(panels);
    captionStripPanel->SetColor(panels);
    dateTimeBoxPanel->SetColor(panels);
    captionPaintBox->update();
    dateHeaderPaintBox->update();
    ApplySkinToOpenForms();
    // Cells drawn in the program's skin change with it.
    if (!Initializing && OptionsFrm && OptionsFrm->Values.CellMode == 0)
        BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
    if (save) SaveMainWindowSettings(*this);
}

void TMainFrm::ThemeChanged()
{
    if (LookAndFeelController().NativeStyle) ThemeTimer.start();
}

void TMainFrm::ThemeTimerTimer()
{
    ThemeTimer.stop();
    if (LookAndFeelController().NativeStyle) SetWindowColor(false);
}

// --- Side panel --------------------------------------------------------------

void TMainFrm::DockSidePanel(Qt::DockWidgetArea area)
{
    if (dockWidgetArea(sidePanelDock) == area) return;
    // The panel keeps its width, the window its width and the panel its
    // auto-hide across the move.
    const bool autoHide = SidePanelAutoHide;
    const int panelWidth = SidePanelWidth();
    const int windowWidth = width();
    SetSidePanelAutoHide(false);
    removeDockWidget(sidePanelDock);
    addDockWidget(area, sidePanelDock);
    sidePanelDock->show();
    resize(windowWidth, height());
    SetSidePanelWidth(panelWidth);
    SetSidePanelAutoHide(autoHide);
}

void TMainFrm::dockPanelLeft()
{
    panelLeftAction->setChecked(true);
    DockSidePanel(Qt::LeftDockWidgetArea);
}

void TMainFrm::dockPanelRight()
{
    panelRightAction->setChecked(true);
    DockSidePanel(Qt::RightDockWidgetArea);
}

bool TMainFrm::SidePanelAtRight() const { return dockWidgetArea(sidePanelDock) == Qt::RightDockWidgetArea; }

int TMainFrm::SidePanelWidth() const { return m_sidePanelHider ? m_sidePanelHider->Width() : sidePanelDock->width(); }

void TMainFrm::SetSidePanelWidth(int width)
{
    if (width <= 0) return;
    if (m_sidePanelHider && m_sidePanelHider->Active()) {
        m_sidePanelHider->SetWidth(width);
        return;
    }
    resizeDocks({sidePanelDock}, {width}, Qt::Horizontal);
    sidePanelDock->resize(width, sidePanelDock->height());
}

void TMainFrm::SetSidePanelAutoHide(bool on)
{
    SidePanelAutoHide = on;
    if (m_sidePanelHider) m_sidePanelHider->SetActive(on);
    if (floatingPanelAction) floatingPanelAction->setChecked(on);
    collapseButton->update();
}

bool TMainFrm::SidePanelSlidOut() const { return m_sidePanelHider && m_sidePanelHider->SlidOut(); }
void TMainFrm::SlideOutSidePanel(bool show) { m_sidePanelHider->SlideOut(show); }

void TMainFrm::toggleFloatingPanel() { SetSidePanelAutoHide(floatingPanelAction->isChecked()); }

void TMainFrm::toggleSidePanelAutoHide() { SetSidePanelAutoHide(!SidePanelAutoHide); }
