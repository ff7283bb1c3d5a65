#pragma once
// The open entry editors (OpenEditors), as the code outside the editor window
// sees them: which entry each one shows, and the few things done to an editor
// when its entry changes or goes elsewhere. The main window owns the list;
// an editor adds itself when it opens and removes itself when it closes.
// Main thread only.
#include "platform/core/TDateTime.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class TSchedulerEvent;

class IOpenEntryEditor
{
public:
    virtual ~IOpenEntryEditor() = default;

    // The row ID of the entry (for an occurrence, of its series or of its
    // exception row) as text; empty for an entry not yet saved.
    virtual QString EventID() const = 0;
    // The row ID of the series when the editor shows one occurrence; else empty.
    virtual QString SeriesID() const = 0;
    virtual int OccurrenceIndex() const = 0;
    // The entry has no row of its own yet (a new entry or a generated occurrence).
    virtual bool IsNewEntry() const = 0;
    // The start box is disabled: the editor is turning its entry into a
    // recurring one, and the dates follow the recurrence choice.
    virtual bool DatesFollowRecurrence() const = 0;

    // Restores the window from minimised and raises it.
    virtual void BringToFront() = 0;
    // Closes as its Cancel button does with nothing to apply: no question,
    // nothing saved. The editor leaves the list as it closes.
    virtual void CloseWithoutSaving() = 0;
    // The subject box shows the caption.
    virtual void ShowSubject(const QString& caption) = 0;
    // The entry's dates as the editor keeps and shows them (LastStart,
    // LastEnd and the two date boxes); an all-day entry's end is its last day.
    virtual void TakeDates(TDateTime start, TDateTime end) = 0;
    // The reminder box.
    virtual void ShowReminder(bool on) = 0;
    // The entry got its row: the editor no longer shows a new entry, and its
    // EventID becomes the row's ID.
    virtual void BecomeStored(const QString& eventID) = 0;
    // The "Completed" box.
    virtual void ShowCompletion(bool /*completed*/) {}

    // Exit requests from outside (window life): the editor has changes not
    // yet saved (its Apply button is enabled).
    virtual bool HasUnsavedChanges() const { return false; }
    // Asks "The record was modified. Save changes?" and saves on Yes; false
    // when the user chose Cancel and the editor stays open.
    virtual bool AskToSaveChanges() { return true; }
    // Saves without asking, as at the end of the session.
    virtual void SaveChanges() {}
};

// The open editors in the order they opened.
class TOpenEditors
{
public:
    void Add(IOpenEntryEditor* editor)
    {
        if (std::find(m_editors.begin(), m_editors.end(), editor) == m_editors.end()) m_editors.push_back(editor);
    }
    void Remove(IOpenEntryEditor* editor) { std::erase(m_editors, editor); }
    int Count() const { return int(m_editors.size()); }
    // A copy: closing an editor changes the list.
    std::vector<IOpenEntryEditor*> Editors() const { return m_editors; }
    bool Contains(const IOpenEntryEditor* editor) const
    {
        return std::find(m_editors.begin(), m_editors.end(), editor) != m_editors.end();
    }

private:
    std::vector<IOpenEntryEditor*> m_editors;
};

// The list of open editors the entry commands keep in step (the main
// window's OpenEditors); null while there is none.
TOpenEditors* OpenEditorsList();
void SetOpenEditorsList(TOpenEditors* editors);

// What the entry commands need of the entry editor window: opening one for a
// new entry or for an entry of a grid. The editor window registers it; until
// then nothing opens and nothing is said.
class IEntryEditorService
{
public:
    virtual ~IEntryEditorService() = default;
    virtual void NewEntryForDate(TDateTime date) = 0;
    // The event may be a generated occurrence that lives only for the call.
    virtual void OpenEntryEditor(TSchedulerEvent& event) = 0;
};
IEntryEditorService* EntryEditorService();
void SetEntryEditorService(IEntryEditorService* service);

// The question whether one occurrence or the whole series of a recurring
// entry is meant (the occurrence-or-series dialog, which the main window
// registers): true only this occurrence, false the series, none cancelled.
using TOccurrenceQuestion = std::function<std::optional<bool>(const TSchedulerEvent& event, bool deleteMode)>;
void SetOccurrenceQuestion(TOccurrenceQuestion question);

// Through the service; nothing without one.
void NewEntryForDate(TDateTime date);
void OpenEntryEditor(TSchedulerEvent& event);

// An open editor shows an occurrence of the recurring entry with this row ID
// (its EventID is set and its SeriesID is that ID).
bool IsEntryOpenInEditor(const QString& seriesID);
// Closes every such editor as its Cancel button does: nothing is saved and
// nothing asked. The editors are collected first, since each leaves the list.
void CloseEntryEditors(const QString& seriesID);

// After an editor saved its entry: the entry's row of the main records grid
// is selected and focused (nothing when the row is hidden or not there). The
// main window registers the handler; without one nothing happens.
void SetFocusEntryRowHandler(std::function<void(const TSchedulerEvent&)> handler);
void FocusEntryRow(const TSchedulerEvent& event);
