// The main window and the day popup, each whole on the screen with every
// text shown: the main window at its design size in each interface style,
// with every command of its toolbars on the bar as a picture (none behind
// the overflow arrow), a placement saved on another screen or scale brought
// back onto this one, and the day popup with room for its Title column.
#include "WindowFitSupport.h"

#include "app/helpers/WindowPlacement.h"
#include "app/look/CommandIcons.h"
#include "app/settings/DialogSettings.h"
#include "app/settings/RegistryFunctions.h"
#include "mainwindow/DayPopup.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainWindowToolbars.h"
#include "platform/ui/ToolbarTestSupport.h"
#include "mainwindow/RecordsGrid.h"
#include "platform/registry/Registry.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RibbonBar.h"
#include "store/Databases.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QDialog>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace windowfit {
namespace {

constexpr QSize kDesignClientSize(763, 532);

// Each command of the bar: a button on the bar, inside it, with a picture
// and its caption as tooltip text; the overflow arrow stays hidden.
QStringList BarProblems(QToolBar* bar)
{
    QStringList problems;
    const QString name = bar->objectName();
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QString command = action->objectName();
        QWidget* button = bar->widgetForAction(action);
        if (!button || !button->isVisible() || !bar->rect().contains(button->geometry()))
            problems << QStringLiteral("%1: %2 is not on the bar").arg(name, command);
        if (action->icon().isNull()) problems << QStringLiteral("%1: %2 has no picture").arg(name, command);
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
            problems << QStringLiteral("%1: %2 does not show its picture alone").arg(name, command);
    }
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")); more && more->isVisible())
        problems << QStringLiteral("%1: the overflow arrow shows").arg(name);
    return problems;
}

class MainWindowFit : public WindowFitTest
{
protected:
    void SetUp() override
    {
        WindowFitTest::SetUp();
        const QString calendar = home.path("calendar.mrv");
        ASSERT_TRUE(QFile::copy(testsupport::shareDir() + QStringLiteral("/calendar.mrv"), calendar));
        QFile(calendar).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        UseProgramIconTheme();
        // The main window loads the saved language as it starts.
        SaveLanguageName(TestLanguage());
        fixtureWords << QStringLiteral("Meeting with the planning committee");
    }
    void TearDown() override
    {
        main.reset();
        if (DatabasesDM) FreeDatabasesDM();
        WindowFitTest::TearDown();
    }

    // The window as start-up makes it: the commands get their pictures.
    void Open()
    {
        CreateDatabasesDM();
        main = std::make_unique<TMainFrm>();
        SetCommandIcons(main.get());
    }

    void WriteSavedPlacement(const QRect& rect)
    {
        TRegistry reg;
        OpenSettingsKey(reg, QStringLiteral("MainForm"));
        reg.WriteInteger(QStringLiteral("Left"), rect.left());
        reg.WriteInteger(QStringLiteral("Top"), rect.top());
        reg.WriteInteger(QStringLiteral("Width"), rect.width());
        reg.WriteInteger(QStringLiteral("Height"), rect.height());
    }

    MessageAnswerer boxes;
    std::unique_ptr<TMainFrm> main;
};

TEST_F(MainWindowFit, DesignSizeInEveryStyleShowsEveryToolbarCommand)
{
    Open();
    // The window speaks the language of the run.
    EXPECT_EQ(main->newAction->text().contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))),
              TestLanguage() == QLatin1String("Russian"));
    const struct
    {
        const char* name;
        QAction* TMainFrm::*command;
        bool toolbars;
    } styles[] = {
        {"Standard", &TMainFrm::standardStyleAction, true},
        {"Ribbon", &TMainFrm::ribbonStyleAction, false},
        {"Mixed", &TMainFrm::mixedStyleAction, true},
    };
    for (const auto& style : styles) {
        SCOPED_TRACE(style.name);
        main->show();
        main->SetWindowStyle((*main).*style.command);
        // The design size, brought onto a screen smaller than it as a saved
        // size is.
        main->resize(kDesignClientSize);
        FitWindowToScreen(main.get());
        // The ribbon, its host bar and the window lay out one after another;
        // each ribbon tab fits its groups to the width when it first shows.
        auto settle = [] {
            for (int pass = 0; pass < 5; ++pass) QCoreApplication::processEvents();
        };
        settle();
        if (main->ribbon->isVisibleTo(main.get())) {
            QTabBar* tabs = main->ribbon->TabBar();
            const int shown = tabs->currentIndex();
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                settle();
            }
            tabs->setCurrentIndex(shown);
            settle();
        }
        ExpectFits(main.get());
        EXPECT_EQ(main->size(), kDesignClientSize.boundedTo(Room(main.get())));
        for (QToolBar* bar : {main->standardBar, main->recordsBar}) {
            EXPECT_EQ(bar->isVisibleTo(main.get()), style.toolbars) << bar->objectName().toStdString();
            if (!bar->isVisibleTo(main.get())) continue;
            const QStringList problems = BarProblems(bar);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        }
        if (main->ribbon->isVisibleTo(main.get())) {
            const QStringList problems = BarProblems(main->ribbon->QuickAccessToolbar());
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(MainWindowFit, CustomizingShowsEveryCommandNameWhole)
{
    // The main window's own customising window, with all its commands named
    // in the language of the run (the Russian names are the longest).
    Open();
    main->show();
    QCoreApplication::processEvents();
    bool came = false;
    toolbartest::WhenUp(QStringLiteral("ToolbarCustomizeForm"), [&](QWidget* form) {
        came = true;
        // Laid out in columns, read column by column (as in its own test).
        ExpectFits(form, testsupport::TReadingOrder::Columns);
        Snapshot(form, QStringLiteral("customizing_main"));
        static_cast<QDialog*>(form)->reject();
    });
    main->Toolbars->CustomizeCommand()->trigger();
    EXPECT_TRUE(came);
}

TEST_F(MainWindowFit, EveryCommandHasItsPictureAtBarAndRibbonSizes)
{
    Open();
    QList<QAction*> commands = main->Toolbars->Commands();
    for (QAction* action : main->ribbon->QuickAccessToolbar()->actions()) commands << action;
    for (TRibbonTab* tab : main->ribbon->Tabs())
        for (TRibbonGroup* group : tab->Groups())
            for (QToolButton* button : group->Buttons())
                if (QAction* action = button->defaultAction(); action && !action->menu()) commands << action;
    ASSERT_FALSE(commands.isEmpty());
    for (QAction* action : commands) {
        if (action->isSeparator()) continue;
        for (const int side : {16, 32})
            EXPECT_FALSE(action->icon().pixmap(side, side).isNull())
                << action->objectName().toStdString() << " at " << side;
    }
}

TEST_F(MainWindowFit, SavedPlacementBeyondTheScreenComesBackWhole)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char* name;
        QRect saved;
        bool keepsSize;
    } cases[] = {
        // Saved at 100% on a large screen, read back at 200% on a small one.
        {"mostly past the bottom right", QRect(screen.right() - 100, screen.bottom() - 80, 800, 600), true},
        {"larger than the screen", QRect(0, 0, screen.width(), screen.height()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSavedPlacement(c.saved);
        Open();
        main->show();
        QCoreApplication::processEvents();
        // (Under a window manager, once it has framed the window.)
        ExpectFits(main.get());
        EXPECT_EQ(testsupport::ScreenFitProblem(main.get()), QString());
        // Kept where the screen has room for it.
        if (c.keepsSize) EXPECT_EQ(main->size(), c.saved.size().boundedTo(Room(main.get())));
        main.reset();
        FreeDatabasesDM();
    }
}

// The day popup listing one entry, shown.
TEntriesListFrm* openDayPopup(TSchedulerEvent& event)
{
    event.SetCaption(QStringLiteral("Meeting with the planning committee"));
    event.SetStart(TDateTime::FromDateTime(2026, 12, 28, 9, 30));
    event.SetFinish(TDateTime::FromDateTime(2026, 12, 28, 10, 45));
    auto* popup = new TEntriesListFrm;
    popup->Fill(TDateTime::FromDate(2026, 12, 28), {&event});
    popup->show();
    QCoreApplication::processEvents();
    return popup;
}

void closeDayPopup(const QPointer<TEntriesListFrm>& popup)
{
    if (popup) popup->ClosePopup();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete popup.data();
}

TEST_F(MainWindowFit, DayPopupGivesTheTitleItsRoom)
{
    TSchedulerEvent event;
    auto* popup = openDayPopup(event);
    const QPointer<TEntriesListFrm> alive(popup);
    ExpectFits(popup);
    // The design size at 100% is the least it takes.
    EXPECT_GE(popup->width(), TEntriesListFrm::MinWidth);
    EXPECT_GE(popup->height(), TEntriesListFrm::MinHeight);
    const QStringList problems = BarProblems(popup->commandsBar);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // Start and End keep their narrow design width (or what their headers'
    // words and, on the sorted one, the sort arrow need); the Title takes the
    // rest.
    const TRecordsGrid& grid = *popup->recordsGrid;
    const int title = grid.ColumnWidth(QStringLiteral("tvAppointmentsTitle"));
    const int start = grid.ColumnWidth(QStringLiteral("tvAppointmentsBegin"));
    for (const char* column : {"tvAppointmentsBegin", "tvAppointmentsEnd"}) {
        EXPECT_GE(grid.ColumnWidth(QString::fromLatin1(column)), 64) << column;
        EXPECT_LE(grid.ColumnWidth(QString::fromLatin1(column)), 100) << column;
    }
    EXPECT_GE(title, 100);
    // Widening the popup widens the Title only.
    popup->resize(popup->width() + 150, popup->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.ColumnWidth(QStringLiteral("tvAppointmentsTitle")), title + 150);
    EXPECT_EQ(grid.ColumnWidth(QStringLiteral("tvAppointmentsBegin")), start);
    // Sorted by End, End makes room for the sort arrow beside its word.
    popup->recordsGrid->SetSortColumns({{QStringLiteral("tvAppointmentsEnd"), false}});
    QCoreApplication::processEvents();
    ASSERT_EQ(popup->recordsGrid->horizontalHeader()->sortIndicatorSection(), int(TRecordsGridModel::EndColumn));
    ExpectFits(popup);
    closeDayPopup(alive);
}

TEST_F(MainWindowFit, DayPopupStartAndEndStopAtTheirLeastWidthWhenDragged)
{
    TSchedulerEvent event;
    const QPointer<TEntriesListFrm> popup(openDayPopup(event));
    TRecordsGrid& grid = *popup->recordsGrid;
    QHeaderView* header = grid.horizontalHeader();
    // Their widths at opening: 64, or their header word's where wider.
    const int begin = TRecordsGridModel::BeginColumn, end = TRecordsGridModel::EndColumn;
    const QMap<int, int> least = {{begin, header->sectionSize(begin)}, {end, header->sectionSize(end)}};
    for (const int column : {begin, end}) EXPECT_GE(least[column], TEntriesListFrm::LeastTimeColumnWidth);

    // A drag resizes the section step by step, as resizeSection does.
    const struct
    {
        int column;
        int draggedTo;
        int expected; // -1: the column's least width
    } drags[] = {
        {begin, 20, -1}, {end, 1, -1}, {begin, TEntriesListFrm::LeastTimeColumnWidth - 1, -1},
        {begin, 120, 120}, {end, 100, 100}, {begin, 40, -1},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << "column " << d.column << " dragged to " << d.draggedTo);
        header->resizeSection(d.column, d.draggedTo);
        QCoreApplication::processEvents();
        EXPECT_EQ(header->sectionSize(d.column), d.expected < 0 ? least[d.column] : d.expected);
    }
    // The next resize of the popup gives the Title the rest of the width.
    popup->resize(popup->width() + 40, popup->height());
    QCoreApplication::processEvents();
    int others = 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (c != TRecordsGridModel::TitleColumn && !grid.isColumnHidden(c)) others += header->sectionSize(c);
    EXPECT_EQ(header->sectionSize(TRecordsGridModel::TitleColumn), grid.viewport()->width() - others);
    EXPECT_EQ(header->sectionSize(end), 100);
    closeDayPopup(popup);
}

} // namespace
} // namespace windowfit
