#pragma once
// The two entry openers: a new entry for a day, and an existing entry, one
// occurrence of a series or the whole series. Each fills a new editor with
// LoadingEntry raised, registers it in OpenEditors and shows it; an entry
// that already has an open editor brings that one forward instead. The main
// window registers the service at start-up (SetEntryEditorService).
#include "store/OpenEntryEditors.h"

#include <functional>
#include <optional>

class QWidget;
class TAppointmentsFrm;

class TEntryEditorService : public IEntryEditorService
{
public:
    void NewEntryForDate(TDateTime date) override;
    void OpenEntryEditor(TSchedulerEvent& event) override;

    // The editor NewEntryForDate or OpenEntryEditor showed last (null when
    // the call showed none or it is gone); for tests.
    TAppointmentsFrm* LastShown() const;

    // Asked before an occurrence opens: true only this occurrence, false the
    // series, none cancelled. Unset: the occurrence-or-series dialog, centred
    // over the day popup when it is visible, else over the main window.
    std::function<std::optional<bool>(const TSchedulerEvent& occurrence)> OccurrenceQuestion;
};

// The program's one service.
TEntryEditorService& EntryEditors();
