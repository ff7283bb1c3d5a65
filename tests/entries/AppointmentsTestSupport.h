#pragma once
// The entry editor over a real calendar file: the database module opens the
// program folder's calendar.mrv and loads it into the storage the store
// works on; editors open through the entry editor service and register in
// a list of open editors; every message box is recorded and answered.
#include "../store/EntryStoreTestSupport.h"

#include "entries/AppointmentsForm.h"
#include "entries/EntryEditorService.h"
#include "platform/ui/DateTimeEdit.h"
#include "store/Databases.h"
#include "store/EntryCommands.h"
#include "store/OpenEntryEditors.h"

#include <QCoreApplication>
#include <QPointer>

#include <optional>

namespace editortest {

using namespace entrytest;

// The columns an editor writes, as text.
inline QString col(Database& db, qint64 id, const char* column) { return ReadRow(db, id).value(column); }

class EditorTest : public EntryStoreTest
{
protected:
    EditorTest()
    {
        SetOpenEditorsList(&editors);
        EntryEditors().OccurrenceQuestion = [this](const TSchedulerEvent&) { return occurrenceAnswer; };
        SetEntryWallpaperRefresh([this](const TSchedulerEvent&) { ++wallpaperRefreshes; });
    }
    ~EditorTest() override
    {
        for (IOpenEntryEditor* editor : editors.Editors()) delete dynamic_cast<TAppointmentsFrm*>(editor);
        flush();
        EntryEditors().OccurrenceQuestion = nullptr;
        SetEntryWallpaperRefresh(nullptr);
        SetOpenEditorsList(nullptr);
        if (DatabasesDM) FreeDatabasesDM();
    }

    // The rows written so far go to the database module, which loads them
    // into the storage and fills the grid with the days first .. first + days.
    void Start(TDateTime first, int days = 1)
    {
        db.Close();
        TDatabasesDM* dm = CreateDatabasesDM();
        ConnectEntryStore(*dm);
        navigator.Select(first, days);
        dm->OpenDatabase(calendarPath());
        ASSERT_TRUE(dm->ADOConnection1().IsOpen());
    }
    Database& main() { return DatabasesDM->ADOConnection1(); }

    TAppointmentsFrm* OpenNew(TDateTime day)
    {
        EntryEditors().NewEntryForDate(day);
        return EntryEditors().LastShown();
    }
    TAppointmentsFrm* Open(TSchedulerEvent& event)
    {
        EntryEditors().OpenEntryEditor(event);
        return EntryEditors().LastShown();
    }
    TAppointmentsFrm* OpenRow(qint64 id)
    {
        TSchedulerEvent* event = FindEventByDatabaseID(QString::number(id));
        return event ? Open(*event) : nullptr;
    }
    // The occurrence of a series with that index, as a grid row shows it.
    TAppointmentsFrm* OpenOccurrence(qint64 seriesId, int index, TDateTime day)
    {
        TSchedulerEventList list;
        for (TSchedulerEvent* e : EventsOfDays(list, day, day))
            if (e->IsRecurring() && e->RecurrenceIndex() == index &&
                (e->ResourceID() == QString::number(seriesId) ||
                 e->Pattern()->ResourceID() == QString::number(seriesId))) {
                occurrenceAnswer = true;
                return Open(*e);
            }
        return nullptr;
    }

    // Lets closed editors go.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TOpenEditors editors;
    std::optional<bool> occurrenceAnswer = false; // the series unless told
    int wallpaperRefreshes = 0;
};

// What a save says when another program holds the calendar.
inline const QString kBlocked =
    QStringLiteral("Cannot save entry. Database has been blocked by another user. Please retry this operation in few "
                   "seconds.");

// An entry's row: its title, start and end, not all day, and more columns.
inline Row masterRow(const QString& title, const QString& begin, const QString& end, Row more = {})
{
    Row row{{"Title", title}, {"B_Date", begin}, {"End_Date", end}, {"All_Day", QString("N")}};
    row.insert(row.end(), more.begin(), more.end());
    return row;
}

} // namespace editortest
