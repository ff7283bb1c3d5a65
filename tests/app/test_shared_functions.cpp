/*
 * Checks shared helpers for help pages, date order, opening documents, recurrence, cursors, list
 * fonts, grid positions and ribbon repair, without a real desktop or main window. A test first
 * puts substitutes in place, then calls the helper, then compares what the substitutes recorded:
 * MessageAnswerer holds the boxes shown and supplies answers, RecordingOpener holds the URLs, and
 * the fake views hold settable geometry and a log of calls. The log matters where order is the
 * rule, as in GoToDate and ResetRibbonIfBroken. The URL opener, the modal flag, the language file
 * and PATH are shared by the whole process, so whoever changes one of them sets it back.
 */
#include "app/language/LocalizationFunctions.h"
#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Records what would have been handed to the desktop.
class RecordingOpener
{
public:
    // The installed lambda captures this, so the recorder must stay where it was built and must
    // not be copied: a copy would put the old opener back when it dies. The result is what the
    // caller is told, so false plays an opener that fails.
    explicit RecordingOpener(bool result = true)
    {
        // SetUrlOpener hands back the opener that was in place, which is kept for the destructor.
        m_previous = SetUrlOpener([this, result](const QUrl& url) {
            opened << url;
            return result;
        });
    }
    // Because the previous opener is put back, nested recorders have to end in reverse order,
    // which block scope gives.
    ~RecordingOpener() { SetUrlOpener(m_previous); }
    QList<QUrl> opened;

private:
    TUrlOpener m_previous;
};

// --- Help --------------------------------------------------------------------

TEST(OpenHelp, OpensThePageOfTheContext)
{
    // The pages are expected under this home, so it has to exist before OpenHelp runs.
    testsupport::ScopedTestHome home;
    ASSERT_TRUE(testsupport::writeFile(home.path("Help/index.html"), "<html/>"));
    ASSERT_TRUE(testsupport::writeFile(home.path("Help/topic-13.html"), "<html/>"));
    MessageAnswerer answers;
    RecordingOpener opener;
    // Context 0 leads to index.html and any other page here to topic-N.html, so 13 gives
    // topic-13.html.
    OpenHelp(0);
    OpenHelp(13);
    EXPECT_EQ(opener.opened, (QList<QUrl>{QUrl::fromLocalFile(home.path("Help/index.html")),
                                          QUrl::fromLocalFile(home.path("Help/topic-13.html"))}));
    EXPECT_TRUE(answers.Shown().isEmpty());
}

// A missing page and an opener that returns false must look the same to the user: one warning with
// the same text. The modal flag is tried in both states, since a box that cleared a flag set by
// somebody else would break that holder.
TEST(OpenHelp, MissingPageOrFailedOpenShowsTheMessageWithoutTheFlag)
{
    testsupport::ScopedTestHome home;
    ASSERT_TRUE(testsupport::writeFile(home.path("Help/topic-2.html"), "<html/>"));
    const struct { int context; bool openerWorks; bool flagBefore; } cases[] = {
        {5, true, false},  // no page
        {-3, true, true},  // a negative context has no page either
        {2, false, false}, // the page is there but nothing opens it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        // Set anew for each case, so the check after the call compares with a known state.
        SetModalActive(c.flagBefore);
        MessageAnswerer answers;
        RecordingOpener opener(c.openerWorks);
        OpenHelp(c.context);
        // ASSERT rather than EXPECT, because first() on an empty list is not allowed.
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown().first().text, "Cannot open Help file.");
        EXPECT_EQ(answers.Shown().first().caption, "Morvanta");
        EXPECT_EQ(answers.Shown().first().icon, TMsgIcon::Warning);
        EXPECT_EQ(ModalActive(), c.flagBefore); // the box does not hold the flag
    }
    // The flag outlives the test, so it is cleared whatever the last row of the table left in it.
    SetModalActive(false);
}

// The desktop's opener is xdg-open; a stand-in on PATH ends as the real one
// does when a browser or mail program takes the address (0) or none is
// installed (3). The user learns of the second, with the address.
class DesktopOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bin.isValid());
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", m_bin.path().toUtf8());
    }
    void TearDown() override { qputenv("PATH", m_oldPath); }

    // Writes a script that does nothing but end with the given code. A test with several cases
    // calls this again, and the new script takes the place of the old one.
    void installOpener(int exitCode)
    {
        const QString path = m_bin.filePath(QStringLiteral("xdg-open"));
        ASSERT_TRUE(testsupport::writeFile(path, QStringLiteral("#!/bin/sh\nexit %1\n").arg(exitCode).toUtf8()));
        // Without the execute bit the script could not be started. The owner's write bit stays on
        // so that the next case can write the file again.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Until the opener has ended and its result was handled.
    static void waitForOpeners()
    {
        // The loop relies on openers being QProcess children of the application object, and ends
        // when none is left. The limit of 20 seconds keeps a process that hangs from blocking the
        // test run; the checks after the wait then fail instead.
        QDeadlineTimer deadline(20000);
        while (!QCoreApplication::instance()->findChildren<QProcess*>().isEmpty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // processEvents does not carry out deferred deletes by itself. Without this line a
            // process released with deleteLater would remain a child, and the loop would run until
            // the deadline.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_oldPath;
};

// An opener's failure is known only after its process ends, so the box comes later than the return
// of OpenUrlExternally. Exit code 0 must stay silent, while 3 and 4 must both be told, so the rule
// is not tied to one code.
TEST_F(DesktopOpenerTest, TellsTheUserWithTheAddressWhenNothingOpensIt)
{
    const struct { int exitCode; QUrl url; QString shown; } cases[] = {
        {0, QUrl(QStringLiteral("https://example.org/a b")), QString()},
        {3, QUrl(QStringLiteral("https://example.org/a b")), QStringLiteral("https://example.org/a b")},
        {4, QUrl(QStringLiteral("mailto:someone@example.org")), QStringLiteral("mailto:someone@example.org")},
        {3, QUrl::fromLocalFile(QStringLiteral("/tmp/some page.html")), QStringLiteral("/tmp/some page.html")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        installOpener(c.exitCode);
        MessageAnswerer answers;
        // True even for the codes that fail, because at this point the opener has merely been
        // started.
        EXPECT_TRUE(OpenUrlExternally(c.url));
        waitForOpeners();
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(answers.Shown().isEmpty());
            // There is no box to look into, so the checks below would read from an empty list.
            continue;
        }
        ASSERT_EQ(answers.Shown().size(), 1);
        // The colon closes the address, so a cut or lengthened one fails. The words after it are
        // left open.
        EXPECT_TRUE(answers.Shown().first().text.startsWith(QStringLiteral("Cannot open ") + c.shown + ':'))
            << answers.Shown().first().text.toStdString();
        EXPECT_EQ(answers.Shown().first().icon, TMsgIcon::Warning);
    }
}

// A help page that the desktop has nothing to show with (its opener fails)
// is told as a missing help file is, once.
TEST_F(DesktopOpenerTest, HelpPageThatNothingOpensIsReportedOnce)
{
    testsupport::ScopedTestHome home;
    ASSERT_TRUE(testsupport::writeFile(home.path("Help/index.html"), "<html/>"));
    installOpener(3);
    MessageAnswerer answers;
    OpenHelp(0);
    // Waiting before counting matters: a second box, raised when the opener ends, would otherwise
    // be missed.
    waitForOpeners();
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown().first().text, "Cannot open Help file.");
    EXPECT_EQ(answers.Shown().first().caption, "Morvanta");
    EXPECT_EQ(answers.Shown().first().icon, TMsgIcon::Warning);
}

TEST(OpenHelp, EveryContextInUseHasAShippedPage)
{
    const QString share = testsupport::shareDir();
    // Both ends count, so 25 pages are looked for. EXPECT lets the loop go on, and one run names
    // all the pages that are missing.
    for (int context = 0; context <= 24; ++context) {
        // Just the file name is taken from the helper. The folder it would look in does not matter
        // here, as the page is searched for among the shipped files.
        const QString page = QFileInfo(HelpPagePath(context)).fileName();
        EXPECT_TRUE(QFileInfo(share + "/Help/" + page).isFile()) << page.toStdString();
    }
}

// --- Date order --------------------------------------------------------------

TEST(CheckDateOrder, BoxOnlyWhenTheEndIsEarlier)
{
    // The cases sit right at the border: an end equal to the start is in order, one millisecond
    // later as well, one millisecond earlier is not. The last row, midnight of the day before, is
    // earlier by a whole date.
    const TDateTime start = TDateTime::FromDateTime(2024, 5, 1, 10, 0);
    const struct { TDateTime end; bool ok; } cases[] = {
        {start, true},
        {start.AddMs(1), true},
        {start.AddMs(-1), false},
        {TDateTime::FromDate(2024, 4, 30), false},
    };
    for (const auto& c : cases) {
        MessageAnswerer answers;
        EXPECT_EQ(CheckDateOrder(start, c.end), c.ok);
        // The box and the result have to agree: true goes with no box and false with exactly one.
        ASSERT_EQ(answers.Shown().size(), c.ok ? 0 : 1);
        if (!c.ok) {
            EXPECT_EQ(answers.Shown().first().text, "The end date you entered occurs before the start date.");
            EXPECT_EQ(answers.Shown().first().icon, TMsgIcon::Warning);
            EXPECT_EQ(answers.Shown().first().caption, "Morvanta");
        }
    }
}

// The check borrows the modal flag while its box is up. If the flag was free it is free again
// afterwards, and if another holder had it, it stays with that holder.
TEST(CheckDateOrder, TakesTheFlagOnlyWhenFreeAndTranslates)
{
    const TDateTime start = TDateTime::FromDate(2024, 5, 2), end = TDateTime::FromDate(2024, 5, 1);
    // The bytes begin with a UTF-8 byte order mark and the text has an accented letter, so both
    // must survive reading. The pair "#n#r" in the stored text comes out as one line break, CR LF.
    SetLanguageFile(std::make_unique<TIniFile>(
        TIniFile::FromBytes("\xEF\xBB\xBF[Messages]\nControls message2=Fin#n#ravant le début.\n")));
    {
        MessageAnswerer answers;
        // A known free state, without which "given back" could not be told from "was never set".
        SetModalActive(false);
        CheckDateOrder(start, end);
        EXPECT_FALSE(ModalActive()); // taken and given back
        EXPECT_EQ(answers.Shown().first().text, "Fin\r\navant le début.");
    }
    {
        MessageAnswerer answers;
        // Takes the flag before the check and holds it to the end of the block, so it is free
        // again at the last EXPECT_FALSE.
        GuardedModal other;
        CheckDateOrder(start, end);
        EXPECT_TRUE(ModalActive()); // another holder's flag stays set
    }
    EXPECT_FALSE(ModalActive());
    // Other tests compare with the English texts, so the French file must not stay chosen.
    SetLanguageFile(nullptr);
}

// --- Opening documents ---------------------------------------------------------

TEST(OpenDocument, WebAndMailLinksOpenAtOnce)
{
    // Web and mail schemes need no question. The upper-case HTTPS shows that the case of the
    // scheme does not matter, and the query parts must arrive unchanged.
    for (const char* link : {"http://example.org/a?b=1", "HTTPS://example.org", "mailto:someone@example.org?subject=Hi"}) {
        MessageAnswerer answers;
        RecordingOpener opener;
        OpenDocument(link);
        EXPECT_TRUE(answers.Shown().isEmpty()) << link;
        EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(link)}) << link;
    }
}

// Schemes other than web and mail are asked about first, with No as the default button, so that
// pressing Enter by habit opens nothing.
TEST(OpenDocument, OtherLinksOpenOnlyAfterYes)
{
    for (const char* link : {"ftp://example.org/file", "javascript:alert(1)", "smb://server/share"}) {
        for (int answer : {mrNo, mrYes}) {
            MessageAnswerer answers;
            // The answer has to be ready before the call, since OpenDocument asks and acts on the
            // reply before it returns.
            answers.Answer(answer);
            RecordingOpener opener;
            // The parameter must not show up in the opened address, which is compared whole.
            OpenDocument(link, "--ignored");
            ASSERT_EQ(answers.Shown().size(), 1) << link;
            EXPECT_EQ(answers.Shown().first().buttons, mbYesNo);
            EXPECT_EQ(answers.Shown().first().defaultButton, mrNo);
            EXPECT_EQ(opener.opened, answer == mrYes ? QList<QUrl>{QUrl(link)} : QList<QUrl>{}) << link;
        }
    }
}

// A local file is handed to the opener after a Yes and is not started as a program, whether it is
// named by path or by file URL. The script leaves a marker file if it runs, so a missing marker is
// the evidence.
TEST(OpenDocument, LocalScriptIsNeverRun)
{
    testsupport::ScopedTestHome home;
    const QString marker = home.path("marker");
    const QString script = home.path("run me.sh");
    // The quotes keep the marker's path in one piece for the shell.
    ASSERT_TRUE(testsupport::writeFile(script, ("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8()));
    // The script is made executable on purpose: otherwise it might fail to run for want of
    // permission, and the test would prove nothing.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner | QFile::ExeUser));

    const QString relativeDir = QDir::currentPath();
    // Both forms name the same file, so the question and the opened URL must be the same for both.
    const QString targets[] = {script, QUrl::fromLocalFile(script).toString()};
    for (const QString& target : targets) {
        for (int answer : {mrNo, mrYes}) {
            SCOPED_TRACE(target.toStdString() + (answer == mrYes ? " yes" : " no"));
            MessageAnswerer answers;
            answers.Answer(answer);
            RecordingOpener opener;
            OpenDocument(target, "--param");
            ASSERT_EQ(answers.Shown().size(), 1);
            // The path is what the user has to judge, so it must be readable in the question even
            // when a file URL was given.
            EXPECT_TRUE(answers.Shown().first().text.contains(script));
            EXPECT_EQ(opener.opened,
                      answer == mrYes ? QList<QUrl>{QUrl::fromLocalFile(script)} : QList<QUrl>{});
            EXPECT_FALSE(QFile::exists(marker));
        }
    }
    // A relative name means the current folder.
    MessageAnswerer answers;
    answers.Answer(mrYes);
    RecordingOpener opener;
    OpenDocument("notes.txt");
    // Nothing here creates notes.txt: the name is made absolute by joining it to the current
    // folder.
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(relativeDir + "/notes.txt")});
}

// A target of blanks counts as empty, so there is neither a question nor a call to the opener.
TEST(OpenDocument, EmptyTargetDoesNothing)
{
    MessageAnswerer answers;
    RecordingOpener opener;
    OpenDocument("  ");
    EXPECT_TRUE(answers.Shown().isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
}

// --- Occurrences -------------------------------------------------------------

TEST(NextOccurrence, FirstPatternDayFromTheStartOn)
{
    TSchedulerEvent event;
    event.SetEventType(TEventType::Pattern);
    event.SetStart(TDateTime::FromDateTime(2024, 1, 1, 10, 0)); // a Monday
    event.SetFinish(TDateTime::FromDateTime(2024, 1, 1, 11, 0));
    TRecurrenceInfo info = TRecurrenceInfo::DefaultFor(event.Start());
    // With Tuesday and Thursday chosen, the search from Monday 1 January stops at Tuesday the 2nd.
    // The time of day, 10:00, is taken over from the start.
    info.OccurDays = weekdays::Tuesday | weekdays::Thursday;
    event.SetRecurrenceInfo(info);
    EXPECT_EQ(NextOccurrence(event), TDateTime::FromDateTime(2024, 1, 2, 10, 0));

    // The start day itself counts, so a Monday pattern gives the start and not the Monday a week
    // later.
    info.OccurDays = weekdays::Monday;
    event.SetRecurrenceInfo(info);
    EXPECT_EQ(NextOccurrence(event), event.Start());

    info.OccurDays = 0; // no week day: an invalid pattern
    event.SetRecurrenceInfo(info);
    // A default TDateTime is the answer when there is no occurrence, so callers have to test for
    // it.
    EXPECT_EQ(NextOccurrence(event), TDateTime());
}

// --- Cursors -----------------------------------------------------------------

TEST(SetCursorByCode, KnownCodesOnly)
{
    const struct { qint16 code; std::optional<Qt::CursorShape> shape; } cases[] = {
        {0, Qt::ArrowCursor},       {-6, Qt::SizeBDiagCursor}, {-7, Qt::SizeVerCursor},
        {-8, Qt::SizeFDiagCursor},  {-9, Qt::SizeHorCursor},   {-5, std::nullopt},
        {-21, std::nullopt},        {1, std::nullopt},
    };
    for (const auto& c : cases) {
        QWidget widget;
        // The cross is not among the expected shapes, so a change and the lack of one can both be
        // seen.
        widget.setCursor(Qt::CrossCursor);
        EXPECT_EQ(SetCursorByCode(&widget, c.code), c.shape.has_value()) << c.code;
        EXPECT_EQ(widget.cursor().shape(), c.shape.value_or(Qt::CrossCursor)) << c.code;
    }
}

// --- Main window helpers -------------------------------------------------------

struct FakeNavigator : IDateNavigator
{
    // The log and the function below are filled in by FakeMainWindow's constructor. SetDate uses
    // both without a check, so it cannot be called on a navigator that stands alone.
    QStringList* log = nullptr;
    std::function<bool()> navigating;
    TFont font;
    int width = 150;
    // As wide as the navigator itself, so nothing needs widening by default. A test that sets 180
    // expects 30 more pixels.
    QSize monthSize{150, 140};
    // Notes the flag as it is during the call, which is how the GoToDate test can tell that it was
    // set in time.
    void SetDate(TDateTime date) override
    {
        *log << QStringLiteral("date %1 navigating=%2").arg(date.ToDbText()).arg(navigating());
    }
    void SetNavigatorFont(const TFont& f) override { font = f; }
    int Width() const override { return width; }
    QSize MonthSize() const override { return monthSize; }
};

struct FakeGridView : IGridView
{
    QList<int> widths{20, 100, 80, 90};
    // Column 2 is hidden, so its width of 80 must not enter a sum of the visible ones.
    QList<bool> visible{true, true, false, true};
    int focusedColumn = 1, focusedRow = 2;
    // The lower edge is taken as top plus height, 40 + 18 = 58. QRect::bottom() would give 57.
    std::optional<QRect> cell = QRect(15, 40, 100, 18);
    int header = 23, row = 20;
    int ColumnCount() const override { return int(widths.size()); }
    bool IsColumnVisible(int c) const override { return visible[c]; }
    int ColumnWidth(int c) const override { return widths[c]; }
    int FocusedColumn() const override { return focusedColumn; }
    int FocusedRow() const override { return focusedRow; }
    // Returns the same rectangle for any cell and notes which one was asked for. The note is
    // mutable because the method is const, and -1, -1 means not asked yet.
    std::optional<QRect> CellBounds(int r, int c) const override
    {
        lastCell = {r, c};
        return cell;
    }
    int HeaderHeight() const override { return header; }
    void SetHeaderHeight(int h) override { header = h; }
    int DataRowHeight() const override { return row; }
    void SetDataRowHeight(int h) override { row = h; }
    mutable QPair<int, int> lastCell{-1, -1};
};

struct FakeMainWindow : IMainWindowView
{
    QStringList log;
    bool navigatingByProgram = false;
    FakeNavigator navigator;
    FakeGridView view;
    // The first three numbers are tops that add up to 95. The last two count when the panel is on
    // the left: the position then moves right by 800 - 550 = 250.
    TMainGridLayout layout{5, 30, 60, false, 800, 550};
    int gridClientWidth = 500;
    // The navigator gets pointers into this object, so a FakeMainWindow must not be copied or
    // moved.
    FakeMainWindow()
    {
        navigator.log = &log;
        navigator.navigating = [this] { return navigatingByProgram; };
    }
    IDateNavigator& DateNavigator() override { return navigator; }
    IGridView& RecordsView() override { return view; }
    const IGridView& RecordsView() const override { return view; }
    int GridClientWidth() const override { return gridClientWidth; }
    TMainGridLayout GridLayout() const override { return layout; }
    void SetGridFont(const TFont& f) override { log << "grid font " + f.Name; }
    void GridResized() override { log << "resized"; }
    void WidenSidePanel(int pixels) override { log << QStringLiteral("widen %1").arg(pixels); }
    void SetNavigatingByProgram(bool on) override
    {
        navigatingByProgram = on;
        log << QStringLiteral("navigating %1").arg(on);
    }
    void RefreshEntriesGrid(bool force) override { log << QStringLiteral("refresh grid force=%1").arg(force); }
    void FullRefreshStorage() override { log << "full refresh"; }
};

struct FakeDayPopup : IDayPopupView
{
    FakeGridView view;
    // Differs from the focused column, 1, so that a mix-up of the two would be seen.
    int info = 3;
    const IGridView& GridView() const override { return view; }
    int InfoColumn() const override { return info; }
    int GridTop() const override { return 12; }
};

TEST(FillColumnWidth, GridWidthLessTheOtherVisibleColumns)
{
    FakeMainWindow main;
    // The asked column's own width, 100, is left out, and so is the hidden 80: 390 remains.
    EXPECT_EQ(FillColumnWidth(main, 1), 500 - 20 - 90);
    EXPECT_EQ(FillColumnWidth(main, 2), 500 - 20 - 100 - 90); // the hidden column itself
    main.gridClientWidth = 100;
    // The other visible columns take 190 of 100 pixels. The result, -90, is not cut off at zero,
    // so a caller has to cope with it.
    EXPECT_EQ(FillColumnWidth(main, 0), 100 - 190); // may be negative
}

TEST(InfoCellScreenPos, MainGrid)
{
    FakeMainWindow main;
    // Cell left 15, bottom 58; plus the tops 5 + 30 + 60.
    EXPECT_EQ(InfoCellScreenPos(&main), QPoint(15, 58 + 95));
    EXPECT_EQ(main.view.lastCell, qMakePair(2, 1)); // focused row, focused column
    main.layout.SidePanelLeft = true;
    // 15 + 250 = 265 across; the height does not depend on the side of the panel.
    EXPECT_EQ(InfoCellScreenPos(&main), QPoint(15 + 800 - 550, 58 + 95));

    // Each row takes away one thing the position needs, and any of them alone must give -1, -1.
    const struct { const char* what; std::function<void(FakeMainWindow&)> change; } none[] = {
        {"no focused row", [](FakeMainWindow& m) { m.view.focusedRow = -1; }},
        {"no focused column", [](FakeMainWindow& m) { m.view.focusedColumn = -1; }},
        {"no cell", [](FakeMainWindow& m) { m.view.cell.reset(); }},
    };
    for (const auto& c : none) {
        FakeMainWindow m;
        c.change(m);
        EXPECT_EQ(InfoCellScreenPos(&m), QPoint(-1, -1)) << c.what;
    }
    // The cast picks the overload, since a bare nullptr would fit both the main window and the
    // popup.
    EXPECT_EQ(InfoCellScreenPos(static_cast<const IMainWindowView*>(nullptr)), QPoint(-1, -1));
}

TEST(InfoCellScreenPos, DayPopupUsesItsInfoColumn)
{
    FakeDayPopup popup;
    EXPECT_EQ(InfoCellScreenPos(&popup), QPoint(15, 58 + 12));
    // The row is still the focused one, but the column is the popup's info column.
    EXPECT_EQ(popup.view.lastCell, qMakePair(2, 3));
    popup.info = -1;
    EXPECT_EQ(InfoCellScreenPos(&popup), QPoint(-1, -1));
    EXPECT_EQ(InfoCellScreenPos(static_cast<const IDayPopupView*>(nullptr)), QPoint(-1, -1));
}

// The log fixes the order: the flag goes up, the date moves, the grid is refreshed without force,
// the flag comes down, and only then is the storage refreshed in full.
TEST(GoToDate, NavigatorMovesWhileTheFlagIsSetThenTheStorageRefreshes)
{
    FakeMainWindow main;
    const TDateTime date = TDateTime::FromDate(2024, 7, 14);
    GoToDate(&main, date);
    EXPECT_EQ(main.log, (QStringList{"navigating 1", "date " + date.ToDbText() + " navigating=1",
                                     "refresh grid force=0", "navigating 0", "full refresh"}));
    GoToDate(nullptr, date); // no main window: nothing
}

TEST(ApplyListFonts, HeightsOnlyGrow)
{
    // The header wants the text height plus 10 and a row wants it plus 7. Text of 14 gives 24 and
    // 21; text of 12 would give 22 and 19, which is less than 30 and 27, so those stay.
    const struct { int textHeight; TGridHeights before, after; } cases[] = {
        {13, {23, 20}, {23, 20}},
        {14, {23, 20}, {24, 21}},
        {12, {30, 27}, {30, 27}}, // a smaller font leaves larger heights in place
        {20, {23, 20}, {30, 27}},
    };
    for (const auto& c : cases) EXPECT_EQ(GridHeightsForText(c.textHeight, c.before), c.after) << c.textHeight;
}

TEST(ApplyListFonts, FontsPanelAndGrid)
{
    TFont calendar;
    calendar.Name = "Calendar Font";
    TFont records;
    records.Name = "DejaVu Sans";
    records.Size = 30;
    {
        FakeMainWindow main;
        main.navigator.monthSize = QSize(180, 150);
        ApplyListFonts(&main, calendar, records, true, true);
        EXPECT_EQ(main.navigator.font, calendar);
        // The month needs 180 pixels and the navigator has 150, hence 30. The widening comes first
        // and the resize last.
        EXPECT_EQ(main.log, (QStringList{"widen 30", "grid font DejaVu Sans", "resized"}));
        // The text height depends on the fonts of the machine, so the expected heights are worked
        // out and not written as numbers.
        const TGridHeights expected = GridHeightsForText(ListFontTextHeight(records), {23, 20});
        EXPECT_EQ(main.view.header, expected.Header);
        EXPECT_EQ(main.view.row, expected.Row);
    }
    {
        FakeMainWindow main;
        main.navigator.monthSize = QSize(180, 150);
        ApplyListFonts(&main, calendar, records, true, false); // no widening
        EXPECT_EQ(main.log, (QStringList{"grid font DejaVu Sans", "resized"}));
    }
    {
        FakeMainWindow main;
        ApplyListFonts(&main, calendar, records, false, true); // apply off
        EXPECT_TRUE(main.log.isEmpty());
        // With apply off the calendar font is held back too, not just the grid's.
        EXPECT_NE(main.navigator.font, calendar);
    }
    ApplyListFonts(nullptr, calendar, records, true, true);
}

struct FakeRibbon : IRibbonBars
{
    QList<QList<int>> tabs; // per tab, the item count of each group
    // Fixed by the test: ShowAndResetBar logs its call but does not change these counts, so a 0
    // plays a bar that stays empty even after its reset.
    QList<int> barItems;    // per bar, the item count after its reset
    QStringList log;
    int TabCount() const override { return int(tabs.size()); }
    int GroupCount(int tab) const override { return int(tabs[tab].size()); }
    int GroupItemCount(int tab, int group) const override { return tabs[tab][group]; }
    int BarCount() const override { return int(barItems.size()); }
    void ShowAndResetBar(int bar) override { log << QStringLiteral("reset %1").arg(bar); }
    int BarItemCount(int bar) const override { return barItems[bar]; }
    void SetAfterResetHandlerAttached(bool on) override { log << (on ? "attach" : "detach"); }
    void LoadLayoutFromFile(const QString& path) override { log << "load " + QFileInfo(path).fileName(); }
};

// A ribbon is broken when it has no tab, a tab without a group or a group without an item. The
// repair resets the bars between detaching and attaching the handler. The layout file is loaded
// when a bar is still empty and the file exists.
TEST(ResetRibbonIfBroken, RepairsOnlyABrokenRibbon)
{
    testsupport::ScopedTestHome home;
    const struct {
        const char* what;
        QList<QList<int>> tabs;
        QList<int> barItems;
        bool layoutFile;
        QStringList log;
    } cases[] = {
        {"sound", {{3, 2}, {1}}, {4, 4}, true, {}},
        {"no tab", {}, {4, 2}, true, {"detach", "reset 0", "reset 1", "attach"}},
        {"tab without group", {{3}, {}}, {4, 0}, true, {"detach", "reset 0", "reset 1", "load interface.dat", "attach"}},
        {"group without item", {{3, 0}}, {0}, false, {"detach", "reset 0", "attach"}},
    };
    for (const auto& c : cases) {
        // The home serves the whole table, so a file from an earlier case must go before the next
        // one sets its own state.
        QFile::remove(home.path("interface.dat"));
        if (c.layoutFile) {
            ASSERT_TRUE(testsupport::writeFile(home.path("interface.dat"), "[Bars]\n"));
        }
        FakeRibbon ribbon;
        ribbon.tabs = c.tabs;
        ribbon.barItems = c.barItems;
        ResetRibbonIfBroken(&ribbon);
        EXPECT_EQ(ribbon.log, c.log) << c.what;
    }
    ResetRibbonIfBroken(nullptr);
}

} // namespace
