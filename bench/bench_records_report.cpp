// A records list of 10,000 entries built into the note document with the
// shipped "Table" template (CalendarPrint filled from the storage and read
// back, every Details part placed and its placeholders filled, the rows
// joined into one table) and paginated, against the same rows written as one
// HTML table and put into a QTextDocument by setHtml, then paginated the same
// way. The yardstick's table looks like the template's (a collapsed grid, its
// column widths and cell padding): Qt lays a collapsed grid out about three
// times slower than separate borders, so a plain table (also measured, as
// BM_SetHtmlPlainTable) would mostly measure the look.
//
// Every run is a child process of its own, forked from one that has loaded
// the entries and never built a report (RunInChild): each side starts with
// the same heap, so how far the resident memory rose while it ran (VmHWM,
// reset at its start) is its own, not hidden by memory an earlier run freed.
// In every iteration the three sides run, taking turns at going first; the
// tables at the end give each side's first run and median (time and memory)
// and the ratio of the medians.
#include "BenchSupport.h"
#include "platform/database/Database.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NotePaginator.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "printing/RecordsReport.h"
#include "store/EntryStore.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// MORVANTA_BENCH_ENTRIES sets another count (for a quick look).
const int EntryCount = qEnvironmentVariableIntValue("MORVANTA_BENCH_ENTRIES") > 0
                           ? qEnvironmentVariableIntValue("MORVANTA_BENCH_ENTRIES")
                           : 10'000;
const QDate FirstDay(2024, 3, 1);
const QDate LastDay(2024, 3, 31);

std::unique_ptr<QTemporaryDir> workDir;
std::unique_ptr<Database> calendar, templates;
std::unique_ptr<TSchedulerStorage> storage;


void setUp()
{
    if (workDir) return;
    workDir = std::make_unique<QTemporaryDir>();
    const QString share = QStringLiteral(MORVANTA_BENCH_SHARE);
    QFile::copy(share + "/calendar.mrv", workDir->filePath("calendar.mrv"));
    QFile::copy(share + "/Templates/PrintTemplates.prt", workDir->filePath("PrintTemplates.prt"));
    for (const char* f : {"calendar.mrv", "PrintTemplates.prt"})
        QFile(workDir->filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    calendar = std::make_unique<Database>(Database::Open(workDir->filePath("calendar.mrv")));
    templates = std::make_unique<Database>(Database::Open(workDir->filePath("PrintTemplates.prt")));

    Query insert = calendar->Prepare(QStringLiteral(
        "INSERT INTO Calendar (Title, B_Date, End_Date, Completion, Category) VALUES (?1, ?2, ?3, ?4, 'Work')"));
    {
        Transaction t(*calendar);
        for (int n = 0; n < EntryCount; ++n) {
            const TDateTime start =
                TDateTime::FromDateTime(2024, 3, 1 + n % 31, 7 + n % 12, (n * 7) % 60);
            insert.Bind(1, QStringLiteral("Entry number %1").arg(n))
                .Bind(2, start)
                .Bind(3, start.AddMs(TDateTime::MsPerHour))
                .Bind(4, n % 3 == 0 ? 100 : 0)
                .Exec();
        }
        t.Commit();
    }
    storage = std::make_unique<TSchedulerStorage>(Qt::Monday);
    (void)LoadEntriesIntoStorage(*calendar, *storage);
}

TRecordsListRequest request()
{
    TRecordsListRequest r;
    r.FirstDay = FirstDay;
    r.LastDay = LastDay;
    r.GroupByDate = false;
    r.TemplateID = 1; // "Table"
    r.SortColumns = QList<TGridSortItem>{{QStringLiteral("tvAppointmentsBegin"), false}};
    return r;
}

// The rows the report lists, in its order, as one HTML table with the same
// columns (the marks as text); `sameGrid`: with the template's grid.
QString rowsAsHtml(bool sameGrid)
{
    TSchedulerEventList events;
    storage->GetEvents(events, TDateTime::FromQDate(FirstDay).AddMs(1),
                       TDateTime::FromQDate(LastDay).AddDays(1).AddMs(-1));
    std::vector<const TSchedulerEvent*> rows(events.begin(), events.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TSchedulerEvent* a, const TSchedulerEvent* b) { return a->Start() < b->Start(); });
    const QLocale locale;
    QString html = QStringLiteral("<html><body><p align=center><b>Morvanta</b></p>");
    if (sameGrid)
        html += QStringLiteral("<table border=1 cellpadding=2 cellspacing=0 width=100% "
                               "style=\"border-collapse: collapse; border-color: #c0c0c0\">"
                               "<tr bgcolor=#f4f4f4><th width=34%>Title</th><th width=13%>Start Date</th>"
                               "<th width=10%>Start Time</th><th width=13%>End Date</th><th width=10%>End Time</th>"
                               "<th width=10%>Recurrence</th><th width=10%>Completion</th></tr>");
    else
        html += QStringLiteral("<table border=1 width=100%>"
                               "<tr><th>Title</th><th>Start Date</th><th>Start Time</th><th>End Date</th>"
                               "<th>End Time</th><th>Recurrence</th><th>Completion</th></tr>");
    for (const TSchedulerEvent* e : rows) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>")
                    .arg(e->Caption().toHtmlEscaped(), locale.toString(e->Start().Date(), QLocale::ShortFormat),
                         locale.toString(e->Start().Time(), QLocale::ShortFormat),
                         locale.toString(e->Finish().Date(), QLocale::ShortFormat),
                         locale.toString(e->Finish().Time(), QLocale::ShortFormat),
                         e->IsRecurring() ? QStringLiteral("R") : QString(),
                         e->CustomField(TCustomField::Completion).toInt() == 100 ? QStringLiteral("C") : QString());
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

const std::string Report = "records report", Yardstick = "setHtml, the same grid", Plain = "setHtml, plain table";

// A run in a child process: the document built and paginated; the pages, or -1.
benchsupport::ChildResult buildAndPaginate(const std::string& side)
{
    return benchsupport::RunInChild([&](benchsupport::Stopwatch& watch) {
        const TRecordsReportSources sources{templates.get(), calendar.get(), storage.get()};
        watch.Start();
        int pages = -1;
        if (side == Report) {
            TNoteDocument doc;
            if (BuildRecordsReport(request(), sources, doc)) pages = TNotePaginator(doc, TNotePageSetup{}).PageCount();
        } else {
            QTextDocument doc;
            doc.setHtml(rowsAsHtml(side == Yardstick));
            pages = TNotePaginator(doc, TNotePageSetup{}).PageCount();
        }
        watch.Stop();
        return double(pages);
    });
}

benchsupport::Side side(const std::string& name)
{
    return {name, [name] {
                const benchsupport::ChildResult run = buildAndPaginate(name);
                if (!run.ok || run.value < 1) return -1.0;
                benchsupport::RunLog::Instance().Add(name + " (peak growth)", run.peakGrowthKb);
                return run.seconds;
            }};
}

void BM_RecordsReportAgainstSetHtml(benchmark::State& state)
{
    setUp();
    benchsupport::RunInTurns(state, {side(Report), side(Yardstick), side(Plain)});
}
BENCHMARK(BM_RecordsReportAgainstSetHtml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!benchsupport::RunInterleaved(argc, argv)) return 1;
    std::printf("\n%d entries; wall-clock seconds shown as ms, then the peak growth of the resident memory in MB\n",
                EntryCount);
    benchsupport::RunLog::Instance().Report({{Report, Yardstick}, {Report, Plain}});
    benchsupport::RunLog::Instance().Report(
        {{Report + " (peak growth)", Yardstick + " (peak growth)"}, {Report + " (peak growth)", Plain + " (peak growth)"}},
        "MB", 1.0 / 1024);
    // The databases and the storage go while the application still exists.
    storage.reset();
    templates.reset();
    calendar.reset();
    workDir.reset();
    return 0;
}
