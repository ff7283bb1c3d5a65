// The day popup opened by a real double click on the desktop calendar: the
// mouse hook sees xdotool's clicks on a private Xvfb server, the click path
// reaches the main window, and the popup lists that day's entries from the
// calendar file. The server starts before the test main opens Qt's
// connection, so no other test's pointer events reach this hook.
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopClickReceiver.h"
#include "mainwindow/DayPopup.h"
#include "mainwindow/EntryOperationsTestSupport.h"
#include "support/PrivateXServer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 10000; // an upper bound for an event to arrive, not a speed check

// The private server, started before any Qt object exists.
testsupport::PrivateXServer s_server("1024x768x24");

using namespace mainwindowtest;

// May 2024, Monday first, as a rendered wallpaper leaves it: cell (0, 0) at
// (100, 200), cells 80 x 60 with 10 pixels between them.
class DayPopupX11 : public EntryOperationsTest
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(s_server.name().empty()) << "Xvfb did not start";
        m_interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(5000);
        m_savedShown = DesktopCalendar().Shown;
        m_savedGrid = DesktopCalendar().Grid;
        OpenOn(QDate(2024, 5, 15));
        TDesktopCalendar& calendar = DesktopCalendar();
        calendar.Shown.Year = 2024, calendar.Shown.Month = 5, calendar.Shown.Day = 1;
        calendar.Shown.WeekStartsOnSunday = false;
        calendar.Grid = {200, 100, 60, 80, 10}; // top, left, cell height, cell width, spacing
        m_owner = std::make_unique<QObject>();
        receiver = EnsureDesktopClickReceiver(m_owner.get());
        receiver->StartMouseHook();
        ASSERT_NE(MouseHookThread, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return MouseHookThread->IsRecording() || MouseHookThread->HookFailed(); },
                                    WaitMs));
        ASSERT_FALSE(MouseHookThread->HookFailed());
    }
    void TearDown() override
    {
        if (EntriesListFrm) EntriesListFrm->ClosePopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_owner.reset();
        DesktopCalendar().Shown = m_savedShown;
        DesktopCalendar().Grid = m_savedGrid;
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_interval);
    }
    static void doubleClick(int x, int y)
    {
        QProcess process;
        process.start("xdotool", {"mousemove", QString::number(x), QString::number(y), "click", "1", "click", "1"});
        ASSERT_TRUE(process.waitForFinished(WaitMs)) << "xdotool did not run";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    TDesktopClickReceiver* receiver = nullptr;

private:
    int m_interval = 0;
    TDesktopMonthState m_savedShown;
    TDesktopGridGeometry m_savedGrid;
    std::unique_ptr<QObject> m_owner;
};

TEST_F(DayPopupX11, DoubleClickOnADayListsItsEntries)
{
    // Wednesday 15 May: column 2, row 2.
    doubleClick(100 + 2 * 90 + 20, 200 + 2 * 70 + 20);
    ASSERT_TRUE(QTest::qWaitFor([] { return EntriesListFrm && EntriesListFrm->isVisible(); }, WaitMs));
    EXPECT_EQ(EntriesListFrm->ShownDay(), TDateTime::FromDate(2024, 5, 15));
    QStringList titles;
    for (int record : EntriesListFrm->recordsGrid->ShownRecords())
        titles << EntriesListFrm->recordsGrid->Record(record).Title;
    EXPECT_EQ(titles, QStringList({"Run", "Dentist", "Lunch", "Done already", "Note 15"}));
    // At the top-left corner of the clicked cell.
    EXPECT_EQ(EntriesListFrm->pos(), QPoint(100 + 2 * 90, 200 + 2 * 70));

    // A day without entries: the popup goes, a new entry is asked for.
    editors.newEntries.clear();
    doubleClick(100 + 6 * 90 + 20, 200 + 5 * 70 + 20); // Sunday 9 June
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editors.newEntries.isEmpty(); }, WaitMs));
    EXPECT_EQ(editors.newEntries.first(), TDateTime::FromDate(2024, 6, 9));
    EXPECT_FALSE(EntriesListFrm);
}

} // namespace
