#pragma once
// The records-list report: the entries of a date range laid out by a print
// template (its Header, Details and Footer parts) into one note document,
// shown in the print document window.
//
// The print dialog fills a TRecordsListRequest and calls PrintRecordsList
// while the template database is open (TDatabasesDM::OpenTemplates); the
// engine neither opens nor closes that connection. Main thread only.
#include "app/settings/GridLayoutSettings.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

class QProgressBar;
class QWidget;
class TNoteDocument;

// What the records-list job reads from the print dialog.
struct TRecordsListRequest
{
    QDate FirstDay;          // "Print From"
    QDate LastDay;           // "To"
    bool GroupByDate = true; // "Group by date"
    int TemplateID = 0;      // the ID of the chosen PrintTemplates row

    // The product name, never translated.
    QString ReportTitle = QStringLiteral("Morvanta");
    // "Title", "Start Date", "Start Time", "End Date", "End Time",
    // "Recurrence", "Completion", "Description", or their translations.
    QStringList FieldCaptions;

    // Progress of the job: a bar the engine drives (the dialog's), or a
    // callback given (position, maximum) after each step; either may be null.
    QProgressBar* Progress = nullptr;
    std::function<void(int position, int maximum)> OnProgress;

    // The window the print document window is shown over (the dialog's owner).
    QWidget* Owner = nullptr;

    // Called between the steps of the build (a day, a slice of rows, a batch
    // of entries); when it returns false the build stops as cancelled
    // (TReportCancelled). Null: the build runs through.
    std::function<bool()> KeepGoing;

    // The grid order the rows come in; unset: the main records grid's sort.
    std::optional<QList<TGridSortItem>> SortColumns;
};

// Thrown by the build when KeepGoing said to stop; CalendarPrint is left empty.
struct TReportCancelled : std::exception
{
    const char* what() const noexcept override { return "The report was cancelled."; }
};

// The English field captions, in the order FieldCaptions holds them.
QStringList DefaultFieldCaptions();

class Database;
class TSchedulerStorage;

struct TRecordsReportSources
{
    Database* Templates = nullptr;  // PrintTemplates and CalendarPrint
    Database* Calendar = nullptr;   // table Calendar: each entry's row
    TSchedulerStorage* Storage = nullptr;
};
// The program's own: the template connection of the database module, the
// calendar connection and the entry storage.
TRecordsReportSources ProgramReportSources();

// Builds the report from the template and the range and shows it in the
// print document window, not modally; true when it is shown. A template row
// that is gone shows nothing; a damaged part or a database error is shown in
// the standard exception box; a build stopped by KeepGoing shows nothing.
// Either way the caller's dialog stays open.
bool PrintRecordsList(const TRecordsListRequest& request,
                      const TRecordsReportSources& sources = ProgramReportSources());

// --- The engine beneath ------------------------------------------------------

// Builds the report into `doc` (emptied first). False when the template row
// does not exist. Throws std::runtime_error for a damaged template part and
// DatabaseError for a database failure; CalendarPrint is left empty either way.
bool BuildRecordsReport(const TRecordsListRequest& request, const TRecordsReportSources& sources,
                        TNoteDocument& doc);

// The statement that reads CalendarPrint in the grid's order. Only the grid
// columns that map to a CalendarPrint column take part; any other name (a
// stored layout can hold anything) is left out.
QString CalendarPrintQueryText(const QList<TGridSortItem>& sort);

// The pictures that stand for a recurring entry and a completed one (the
// records grid's own); the main window sets the provider at start-up. Without
// one, the report draws plain marks of its own.
enum class TReportPicture { Recurrence, Completed };
void SetReportPictureProvider(std::function<QImage(TReportPicture)> provider);
