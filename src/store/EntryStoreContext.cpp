/*
 * Keeps the entry store's shared state in file-level variables and hands the storage, views and
 * date range out by reference, so callers read and change the same objects. ConnectEntryStore
 * installs two reload callbacks on the database module; each loads the storage first and then
 * refills the grid, which takes its rows from that storage.
 */
#include "store/EntryStoreContext.h"

#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStore.h"
#include "store/Databases.h"

#include <memory>

namespace {

TSchedulerStorage* g_storage = nullptr;
std::unique_ptr<TSchedulerStorage> g_ownStorage;
TEntryViews g_views;
bool g_storageUpdating = false;
TGridDateRange g_gridDateRange;
std::function<QString()> g_untitledText;

} // namespace

TSchedulerStorage& EntryStorage()
{
    if (g_storage) return *g_storage;
    // Built on the first request made while no storage is set, then kept, so references to it
    // outlast later SetEntryStorage calls.
    if (!g_ownStorage) g_ownStorage = std::make_unique<TSchedulerStorage>();
    return *g_ownStorage;
}

void SetEntryStorage(TSchedulerStorage* storage) { g_storage = storage; }

Database& EntryDatabase()
{
    if (!DatabasesDM) throw DatabaseError(QStringLiteral("The database module does not exist."));
    return DatabasesDM->CalendarEntries();
}

TEntryViews& EntryViews() { return g_views; }

bool StorageUpdating() { return g_storageUpdating; }

TStorageUpdatingGuard::TStorageUpdatingGuard(bool value) : m_previous(g_storageUpdating) { g_storageUpdating = value; }

TStorageUpdatingGuard::~TStorageUpdatingGuard() { g_storageUpdating = m_previous; }

TGridDateRange& GridDateRange() { return g_gridDateRange; }

QString EntryUntitledText()
{
    if (g_untitledText) {
        const QString text = g_untitledText();
        // An empty answer from the provider falls through to the fixed word.
        if (!text.isEmpty()) return text;
    }
    return QStringLiteral("Untitled");
}

void SetUntitledTextProvider(std::function<QString()> provider) { g_untitledText = std::move(provider); }

void ConnectEntryStore(TDatabasesDM& module)
{
    module.OnReloadEntries = [] {
        LoadEntriesIntoStorage();
        RefreshEntriesGrid(true);
    };
    module.OnReloadAppendedEntries = [](const TAppendedEntries& appended) {
        LoadEntriesIntoStorage(appended);
        RefreshEntriesGrid(true);
    };
}
