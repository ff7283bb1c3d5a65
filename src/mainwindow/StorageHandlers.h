#pragma once
// The scheduler storage's inserted, modified and deleted notifications, which
// carry to table Calendar every change of the storage that the program's own
// writers do not write themselves: chiefly deletions (an entry or a series
// deleted outright, the deleted occurrence the storage makes when one
// occurrence is deleted) and the exceptions an entry editor drops.
//
// Each handler returns at once while StorageUpdating is set. A database write
// that fails refuses the storage change, so storage, grids and file stay
// alike; the store has told the user once. After a change the open editors
// of the entry are kept consistent, the records grids follow, and the desktop
// calendar is redrawn when the entry is in its six weeks.
//
// The main window owns one for its storage and its open editors, and destroys
// it before either of them (its destructor disconnects it from the storage).
#include "store/OpenEntryEditors.h"

#include <QObject>
#include <functional>

class Database;
class TSchedulerEvent;
class TSchedulerStorage;

class TStorageHandlers : public QObject
{
    Q_OBJECT
public:
    // The connection of table Calendar; by default the database module's.
    using DatabaseAccess = std::function<Database&()>;

    // Connects the storage's three notifications to the handlers below.
    TStorageHandlers(TSchedulerStorage& storage, TOpenEditors& editors, DatabaseAccess database = {},
                     QObject* parent = nullptr);
    // Disconnects them.
    ~TStorageHandlers() override;
    TStorageHandlers(const TStorageHandlers&) = delete;
    TStorageHandlers& operator=(const TStorageHandlers&) = delete;

    // Set when an event entered the storage from outside the program's
    // writers, until the modified notification that follows has been handled.
    bool EntryInserted() const { return m_entryInserted; }

    void handleInsertedEvent(TSchedulerStorage& storage, TSchedulerEvent& event, bool& handled);
    void handleModifiedEvent(TSchedulerStorage& storage, TSchedulerEvent& event, bool& handled);
    void handleDeletedEvent(TSchedulerStorage& storage, TSchedulerEvent& event, bool& handled);

private:
    IOpenEntryEditor* editorOf(const TSchedulerEvent& event) const;
    // The wallpaper is rebuilt once the storage has finished the change (a
    // deleted event is still stored while its handler runs), once for any
    // number of changes before the event loop runs again.
    void scheduleWallpaperRebuild();

    TSchedulerStorage& m_storage;
    TOpenEditors& m_editors;
    DatabaseAccess m_database;
    bool m_entryInserted = false;
    bool m_wallpaperRebuildPending = false;
};
