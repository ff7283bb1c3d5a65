#include "mainwindow/MainWindowToolbars.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/RegistryFunctions.h"
#include "mainwindow/EntryOperations.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/RecordsGrid.h"
#include "platform/registry/RegistryError.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/DateNavigator.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ToolbarCustomizeForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kToolbars = QStringLiteral("Toolbars");

QString withoutAccelerator(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

// A ribbon twin: the same commands, painted in the ribbon's colours.
QMenu* ribbonTwin(QMenu* bar, const QString& name, TRibbonBar* ribbon, QWidget* parent)
{
    auto* twin = new QMenu(parent);
    twin->setObjectName(name);
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            twin->addSeparator();
        else
            twin->addAction(action);
    }
    QObject::connect(twin, &QMenu::aboutToShow, twin, [twin, ribbon] { twin->setPalette(ribbon->palette()); });
    return twin;
}

} // namespace

TMainWindowToolbars::TMainWindowToolbars(TMainFrm& main) : QObject(&main), m_main(main)
{
    setObjectName(QStringLiteral("MainWindowToolbars"));
    // The customising window reads its texts from the language file.
    SetToolbarTextSource([](const QString& section, const QString& key, const QString& english) {
        return Translate(section, key, english);
    });

    m_customize = new QAction(&main);
    m_customize->setObjectName(QStringLiteral("dxBarButtonCustomize"));
    OnCommand(m_customize, this, [window = static_cast<QWidget*>(&main)] { return window; }, [this] { RunCustomizing(); });

    SetToolbarCustomizable(m_main.findChild<QToolBar*>(QStringLiteral("dxRibbon1Host")), false);
    for (QToolBar* bar : {m_main.standardBar, m_main.recordsBar}) {
        watchBar(bar);
        ApplyToolbarOptions(bar);
    }
    ApplyToolbarOptions(m_main.ribbon->QuickAccessToolbar());

    // The grid's menu of the entry commands ends with Print.
    m_gridBarMenu = m_main.EntryOperations().GridMenu();
    if (m_gridBarMenu && m_main.printAction && !m_gridBarMenu->actions().contains(m_main.printAction)) {
        m_gridBarMenu->addSeparator();
        m_gridBarMenu->addAction(m_main.printAction);
    }
    if (m_gridBarMenu)
        m_gridRibbonMenu = ribbonTwin(m_gridBarMenu, QStringLiteral("dxRibbonPopupMenuRecords"), m_main.ribbon,
                                      m_main.recordsGrid);
    m_navigatorBarMenu = new QMenu(m_main.dateNavigator);
    m_navigatorBarMenu->setObjectName(QStringLiteral("dxBarPopupMenuDateNavigator"));
    for (QAction* action : {m_main.goToTodayAction, m_main.goToDateAction})
        if (action) m_navigatorBarMenu->addAction(action);
    m_navigatorRibbonMenu = ribbonTwin(m_navigatorBarMenu, QStringLiteral("dxRibbonPopupMenuDateNavigator"),
                                       m_main.ribbon, m_main.dateNavigator);

    TToolbarLayoutStore store;
    store.Load = [this](const QString& path) {
        LoadToolbarLayout(Owner(), path, m_main.findChildren<QAction*>());
        for (QToolBar* bar : OwnerToolbars(Owner())) {
            watchBar(bar);
            ApplyToolbarOptions(bar);
        }
    };
    store.Save = [this](const QString& path) { StoreToolbarLayout(Owner(), path); };
    SetToolbarLayoutStore(store);
    Localize();
}

TMainWindowToolbars::~TMainWindowToolbars()
{
    SetToolbarLayoutStore({});
    SetToolbarTextSource(nullptr);
}

TToolbarOwner TMainWindowToolbars::Owner()
{
    TToolbarOwner owner;
    owner.Window = &m_main;
    QToolBar* quickAccess = m_main.ribbon->QuickAccessToolbar();
    owner.Bars = {m_main.standardBar, m_main.recordsBar, quickAccess};
    owner.ContentsOnly = {quickAccess};
    // The user's bars go into the main area, under the Records toolbar and
    // the bars made before them.
    owner.AddBar = [this](const QString& caption) {
        auto* area = qobject_cast<QVBoxLayout*>(m_main.mainAreaPanel->layout());
        auto* bar = new QToolBar(caption, m_main.mainAreaPanel);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setMovable(false);
        const int gridAt = area ? area->indexOf(m_main.recordsGrid) : -1;
        if (area) area->insertWidget(gridAt < 0 ? area->count() : gridAt, bar);
        watchBar(bar);
        return bar;
    };
    return owner;
}

QList<QAction*> TMainWindowToolbars::Commands() const
{
    QList<QAction*> commands;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& category) {
        for (QAction* action : menu->actions()) {
            if (QMenu* sub = action->menu()) {
                walk(sub, category);
                continue;
            }
            if (action->isSeparator() || action->objectName().isEmpty() || commands.contains(action)) continue;
            SetCommandCategory(action, category);
            commands.append(action);
        }
    };
    for (QAction* top : m_main.menuBar()->actions())
        if (QMenu* menu = top->menu()) walk(menu, withoutAccelerator(menu->title()));
    return commands;
}

int TMainWindowToolbars::RunCustomizing()
{
    Localize();
    TToolbarCustomizingHooks hooks;
    const bool mixed = m_main.CurrentInterfaceStyle() == isMixed;
    TRibbonBar* ribbon = m_main.ribbon;
    hooks.Shown = [this, mixed, ribbon] {
        SetModalActive(true);
        if (!mixed) return;
        m_quickAccessWasVisible = ribbon->QuickAccessVisible();
        if (m_quickAccessWasVisible) ribbon->SetQuickAccessVisible(false);
    };
    hooks.Hidden = [this, mixed, ribbon] {
        SetModalActive(false);
        if (mixed) ribbon->SetQuickAccessVisible(m_quickAccessWasVisible);
    };
    return RunToolbarCustomizing(Owner(), Commands(), &m_main, hooks);
}

QMenu* TMainWindowToolbars::CreateBarsMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ToolbarsPopupMenu"));
    AddToolbarToggles(menu, Owner());
    menu->addSeparator();
    menu->addAction(m_customize);
    return menu;
}

void TMainWindowToolbars::watchBar(QToolBar* bar)
{
    if (!bar || bar->contextMenuPolicy() == Qt::CustomContextMenu) return;
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](const QPoint& pos) {
        QMenu* menu = CreateBarsMenu(bar);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(bar->mapToGlobal(pos));
    });
}

void TMainWindowToolbars::ApplyStyle(TInterfaceStyle style)
{
    m_main.recordsGrid->setRecordsMenu(GridMenu(style));
    m_main.dateNavigator->setContextMenu(NavigatorMenu(style));
    // The ribbon's menu offers the quick access entries in both ribbon styles.
    m_main.ribbon->SetQuickAccessAddRemoveOffered(style != isStandard);
}

QMenu* TMainWindowToolbars::GridMenu(TInterfaceStyle style) const
{
    return style == isStandard ? m_gridBarMenu : m_gridRibbonMenu;
}

QMenu* TMainWindowToolbars::NavigatorMenu(TInterfaceStyle style) const
{
    return style == isStandard ? m_navigatorBarMenu : m_navigatorRibbonMenu;
}

void TMainWindowToolbars::Localize()
{
    m_customize->setText(EnsureEllipsis(Translate(QStringLiteral("Buttons"), QStringLiteral("Customize"),
                                                  QStringLiteral("Customize"))));
    m_main.standardBar->setWindowTitle(Translate(kToolbars, QStringLiteral("Standard"), QStringLiteral("Standard")));
    m_main.recordsBar->setWindowTitle(withoutAccelerator(Translate(TText::MenuRecords)));
    m_main.ribbon->QuickAccessToolbar()->setWindowTitle(Translate(TText::QuickAccessToolbar));
    m_main.ribbon->SetQuickAccessEntryTexts(
        Translate(kToolbars, QStringLiteral("Add to Quick Access Toolbar"), QStringLiteral("Add to Quick Access Toolbar")),
        Translate(kToolbars, QStringLiteral("Remove from Quick Access Toolbar"),
                  QStringLiteral("Remove from Quick Access Toolbar")));
}
