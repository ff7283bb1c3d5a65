// The main window over a real calendar file: what the grid lists for the
// navigator's selection, completed entries hidden and shown, a missing
// database, the window and view settings between two runs, and the placement
// rules for stored rectangles.
#include "app/frame/Abort.h"
#include "app/settings/RegistryFunctions.h"
#include "entries/RecordPreviewForm.h"
#include "mainwindow/AppMessages.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/RecordsGrid.h"
#include "platform/database/Database.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DateNavigator.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"
#include "store/EntryViews.h"
#include "transfer/ExportText.h"
#include "transfer/ImportForm.h"
#include "support/TestEnv.h"
#include "mainwindow/MainWindowTestSupport.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace mainwindowtest;

TEST_F(MainWindowTest, GridListsTheEntriesOfTheSelectedDays)
{
    AddFixture();
    Open();
    ASSERT_TRUE(boxes.Shown().isEmpty()) << boxes.Shown().first().text.toStdString();

    struct Case
    {
        const char* name;
        QDate first, last;
        QStringList titles; // sorted by start
    };
    const QList<Case> cases = {
        {"one day", QDate(2024, 5, 15), QDate(2024, 5, 15),
         {"Run", "Dentist", "Lunch", "Done already", "Note 15"}},
        {"day of a deleted occurrence", QDate(2024, 5, 14), QDate(2024, 5, 14), {"Note 14"}},
        {"day of a moved occurrence and an all-day entry", QDate(2024, 5, 16), QDate(2024, 5, 16),
         {"Holiday", "Late run", "Note 16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->dateNavigator->SelectRange(c.first, c.last);
        EXPECT_EQ(Titles(), c.titles);
        EXPECT_EQ(GridDateRange().First, TDateTime::FromQDate(c.first));
        EXPECT_EQ(GridDateRange().Count, int(c.first.daysTo(c.last) + 1));
    }

    main->dateNavigator->SelectRange(QDate(2024, 5, 13), QDate(2024, 5, 19));
    const QStringList week = Titles();
    EXPECT_EQ(week.count("Run"), 3); // 13th, 15th, 17th; the 14th deleted, the 16th moved
    EXPECT_EQ(week.count("Late run"), 1);
    EXPECT_EQ(week.count("Holiday"), 1);
    EXPECT_EQ(week.filter(QRegularExpression("^Note ")).size(), 7);

    main->dateNavigator->SelectRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    const QStringList month = Titles();
    EXPECT_EQ(month.filter(QRegularExpression("^Note ")).size(), 31);
    EXPECT_FALSE(month.contains("Next month"));
    EXPECT_EQ(month.first(), "Note 1");
}

TEST_F(MainWindowTest, ShowCompletedHidesAndShowsCompletedEntries)
{
    AddFixture();
    Open();
    main->dateNavigator->SetDate(QDate(2024, 5, 15));
    ASSERT_TRUE(main->ShowCompleted); // the first-run value
    EXPECT_TRUE(Titles().contains("Done already"));

    main->showCompletedAction->trigger();
    EXPECT_FALSE(main->ShowCompleted);
    EXPECT_FALSE(Titles().contains("Done already"));
    EXPECT_TRUE(Titles().contains("Dentist"));

    main->showCompletedAction->trigger();
    EXPECT_TRUE(Titles().contains("Done already"));
}

TEST_F(MainWindowTest, BoldDaysAreTheDaysWithEntries)
{
    AddFixture();
    Open();
    main->dateNavigator->SetDate(QDate(2024, 6, 1));
    const QImage shown = main->dateNavigator->grab().toImage(); // asks for the bold days
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(main->dateNavigator->IsBold(QDate(2024, 6, 3)));
    EXPECT_FALSE(main->dateNavigator->IsBold(QDate(2024, 6, 4)));
}

// Entries that come in through the import wizard make their days bold as
// soon as the import ends, without a restart.
TEST_F(MainWindowTest, ImportedDaysTurnBoldAtOnce)
{
    AddFixture();
    Open();
    main->dateNavigator->SetDate(QDate(2024, 6, 1));
    ASSERT_FALSE(main->dateNavigator->grab().toImage().isNull()); // asks for the bold days
    ASSERT_FALSE(main->dateNavigator->IsBold(QDate(2024, 6, 20)));

    const QString path = home.path("imported.csv");
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Title,Start\r\nImported," +
              QLocale().toString(QDate(2024, 6, 20), ExportDateFormat()).toUtf8() + "\r\n");
    csv.close();
    {
        TImportFrm wizard(main.get());
        wizard.fileEdit->setText(path);
        wizard.forwardButton->click();
        wizard.forwardButton->click();
        ASSERT_EQ(wizard.Step(), 3);
        for (int destination : {0, 1}) {
            wizard.sourceFieldsList->setCurrentRow(0);
            wizard.destinationFieldsList->setCurrentRow(destination);
            wizard.mapButton->click();
        }
        wizard.forwardButton->click();
        ASSERT_EQ(wizard.Results(), (QList<QPair<QString, QString>>{{"Imported", "Done"}}));
    }
    ASSERT_FALSE(main->dateNavigator->grab().toImage().isNull());
    EXPECT_TRUE(main->dateNavigator->IsBold(QDate(2024, 6, 20)));
    EXPECT_FALSE(main->dateNavigator->IsBold(QDate(2024, 6, 21)));
}

// The details popup of a row goes when the main window is minimised; it does
// not stay alone on the desktop.
TEST_F(MainWindowTest, TheDetailsPopupGoesWithTheMinimisedWindow)
{
    AddFixture();
    Open();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    auto* popup = new TRecordPreviewFrm;
    popup->show();
    ASSERT_EQ(RecordPreviewFrm, popup);
    const QPointer<TRecordPreviewFrm> watched = popup;
    main->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!watched || !watched->isVisible());
    delete watched.data();
}

TEST_F(MainWindowTest, MissingDatabaseIsToldOnceAndEndsTheStart)
{
    QFile::remove(calendarPath());
    CreateDatabasesDM();
    EXPECT_THROW(main = std::make_unique<TMainFrm>(), EAbort);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().text, "Database not found.");
    EXPECT_EQ(MainFrm, nullptr);
}

TEST_F(MainWindowTest, WindowAndViewSettingsComeBackInTheNextRun)
{
    AddFixture();
    Open();
    main->setGeometry(40, 50, 700, 480);
    main->dockPanelRight();
    main->SetSidePanelWidth(230);
    main->activateDateHeader(); // collapse the date and time box
    main->showCompletedAction->trigger();
    ASSERT_TRUE(main->DateBoxCollapsed());
    const int panelWidth = main->SidePanelWidth();
    Close(); // saves

    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(ProductSubKey("MainForm")));
        EXPECT_EQ(reg.ReadInteger("BarAlign"), 1);
        EXPECT_FALSE(reg.ReadBool("ShowCompletedAppointments"));
        EXPECT_FALSE(reg.ReadBool("CalendarDateVisible"));
        EXPECT_EQ(reg.ReadString("InterfaceColor"), "iMaginary");
    }

    Open();
    EXPECT_TRUE(main->SidePanelAtRight());
    EXPECT_TRUE(main->panelRightAction->isChecked());
    EXPECT_EQ(main->SidePanelWidth(), panelWidth);
    EXPECT_TRUE(main->DateBoxCollapsed());
    EXPECT_FALSE(main->ShowCompleted);
    EXPECT_FALSE(main->showCompletedAction->isChecked());
    EXPECT_EQ(main->geometry().size(), QSize(700, 480));
}

TEST_F(MainWindowTest, DamagedWindowValuesTakeTheirDefaults)
{
    {
        TRegistry reg;
        OpenSettingsKey(reg, "MainForm");
        reg.WriteString("BarAlign", "right"); // wrong type
        reg.WriteInteger("ShowCompletedAppointments", 0);
        reg.WriteString("Width", "wide");
        reg.WriteInteger("BarWidth", -5);
        reg.WriteInteger("Interface", 7);
    }
    Open();
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_FALSE(main->SidePanelAtRight());
    EXPECT_FALSE(main->ShowCompleted);
    EXPECT_EQ(main->InterfaceStyle, 0);
    EXPECT_GT(main->SidePanelWidth(), 0);
}

TEST_F(MainWindowTest, ClosingSavesAndEndsTheProgram)
{
    // The end request is caught: leaving the event loop from outside one would
    // end every later dialog's loop at once.
    int endRequests = 0;
    SetProgramEnderForTesting([&endRequests] { ++endRequests; });
    Open();
    main->show();
    main->close();
    SetProgramEnderForTesting({});
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(endRequests, 1);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ProductSubKey("MainForm")));
    EXPECT_TRUE(reg.ValueExists("Left"));
    EXPECT_TRUE(reg.ValueExists("CalendarDateVisible"));
}

TEST_F(MainWindowTest, DateBoxHeaderTogglesAndItsDateLinkGoesToToday)
{
    Open();
    main->show();
    main->dateNavigator->SetDate(QDate(2024, 1, 1));
    main->activateDateHeader();
    ASSERT_TRUE(main->DateBoxCollapsed());
    main->dateHeaderPaintBox->Tag = 1; // the mouse is over the today link
    main->activateDateHeader();
    EXPECT_EQ(main->dateNavigator->Date(), QDate(2024, 5, 15));
    EXPECT_TRUE(main->DateBoxCollapsed());
    main->dateHeaderPaintBox->Tag = 0;
    main->activateDateHeader();
    EXPECT_FALSE(main->DateBoxCollapsed());
}

// --- Placement of a stored rectangle --------------------------------------

TEST(MainWindowPlacement, StoredRectanglesAsTheRulesSay)
{
    const QRect current(100, 100, 763, 532);
    const QSize desktop(1920, 1080);
    const QRect primary(0, 0, 1920, 1080);
    const QRect centred((1920 - 763) / 2, (1080 - 532) / 2, 763, 532);
    struct Case
    {
        const char* name;
        TStoredPlacement stored;
        QRect geometry;
        bool maximized;
    };
    const Case cases[] = {
        {"nothing stored", {0, 0, 0, 0, false}, centred, false},
        {"no width", {10, 10, 0, 500, true}, centred, false},
        {"left past the desktop", {1920, 10, 800, 600, false}, centred, false},
        {"top past the desktop", {10, 1080, 800, 600, false}, centred, false},
        {"pushed past the left edge", {-8, 30, 800, 600, true}, QRect(0, 100, 763, 532), false},
        {"above the top", {30, -4, 800, 600, false}, QRect(100, 0, 763, 532), false},
        {"both negative", {-8, -8, 800, 600, false}, QRect(0, 0, 763, 532), false},
        {"a sound rectangle", {30, 40, 800, 600, true}, QRect(30, 40, 800, 600), true},
        {"larger than every screen", {0, 0, 100000, 2147483647, false}, QRect(0, 0, 1920, 1080), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPlacement p = MainWindowPlacement(c.stored, current, desktop, primary);
        EXPECT_EQ(p.Geometry, c.geometry);
        EXPECT_EQ(p.Maximized, c.maximized);
    }
}

} // namespace
