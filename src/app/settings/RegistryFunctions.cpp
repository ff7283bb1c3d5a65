#include "app/settings/RegistryFunctions.h"

#include "app/frame/StandardException.h"
#include "platform/core/ProgramFolder.h"
#include "platform/registry/Registry.h"
#include "platform/shell/AutostartEntry.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QTimer>
#include <QFileInfo>

#include <array>
#include <memory>

namespace {

const QString AutostartName = QStringLiteral("Morvanta");

std::array<std::function<void()>, 4>& settingsSavers()
{
    static std::array<std::function<void()>, 4> savers;
    return savers;
}

std::array<std::function<void()>, 3>& moduleSavers()
{
    static std::array<std::function<void()>, 3> savers;
    return savers;
}

TToolbarLayoutStore& toolbarStore()
{
    static TToolbarLayoutStore store;
    return store;
}

} // namespace

QString ProductSubKey(const QString& relative)
{
    return relative.isEmpty() ? ProductKey : ProductKey + u'\\' + relative;
}

void OpenSettingsKey(TRegistry& reg, const QString& relative)
{
    const QString key = ProductSubKey(relative);
    if (!reg.OpenKey(key, true)) throw ESettingsKeyUnavailable{key};
}

bool RunSettingsSaver(const std::function<void()>& writes)
{
    try {
        // One save of the settings file for all of the saver's writes.
        TRegistryBatch batch;
        writes();
        batch.Commit();
        return true;
    } catch (const ESettingsKeyUnavailable&) {
        return false; // the settings store has reported why the key cannot be made
    } catch (const ERegistryException& e) {
        ShowException(e);
        return false;
    } catch (const std::exception& e) {
        // The files a saver writes besides the settings (the auto-correct
        // lists): the error names each file that could not be written and why.
        // Told here, so that no saver's failure ends the program, at exit least of all.
        ShowException(e);
        return false;
    }
}

void WriteProgramStamp()
{
    RunSettingsSaver([] {
        TRegistry reg;
        OpenSettingsKey(reg, QString());
        reg.WriteString("Program", "Morvanta");
        reg.WriteString("Version", "2.1");
        reg.WriteString("File", QCoreApplication::applicationFilePath());
    });
}

void RegisterSettingsSaver(TSettingsSaver which, std::function<void()> saver)
{
    settingsSavers()[size_t(which)] = std::move(saver);
}

void SaveAllSettings()
{
    // The savers' batches join this one: the file is saved once, at the end.
    RunSettingsSaver([] {
        for (const std::function<void()>& saver : settingsSavers()) {
            if (!saver) continue;
            const std::function<void()> run = saver; // a saver may re-register itself
            RunSettingsSaver(run);
        }
    });
}

namespace {
std::unique_ptr<TRegistryBatch>& exitBatch()
{
    static std::unique_ptr<TRegistryBatch> batch;
    return batch;
}
} // namespace

void HoldSettingsSavesForExit()
{
    if (exitBatch()) return;
    exitBatch() = std::make_unique<TRegistryBatch>();
    QTimer::singleShot(0, QCoreApplication::instance(), &ReleaseSettingsSavesForExit);
}

void ReleaseSettingsSavesForExit()
{
    // The batch's end saves; a failure is told, not thrown.
    exitBatch().reset();
}

void RegisterModuleSettingsSaver(TModuleSettingsSaver which, std::function<void()> saver)
{
    moduleSavers()[size_t(which)] = std::move(saver);
}

void SaveModuleSettings()
{
    RunSettingsSaver([] {
        for (const std::function<void()>& saver : moduleSavers()) {
            if (!saver) continue;
            const std::function<void()> run = saver;
            RunSettingsSaver(run);
        }
    });
}

void SetToolbarLayoutStore(TToolbarLayoutStore store)
{
    toolbarStore() = std::move(store);
}

QString ToolbarsRegistryPath()
{
    return ProductSubKey("MainForm\\Toolbars");
}

void LoadToolbarSettings()
{
    int version = 0;
    {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(ProductSubKey("MainForm")) && reg.GetDataType("ToolbarsVersion") == rdInteger) {
            try {
                version = reg.ReadInteger("ToolbarsVersion");
            } catch (const ERegistryException&) {
                version = 0; // changed by another process in between
            }
        }
    }
    if (version != CurrentToolbarsVersion) WriteToolbarsVersion();
    // A layout of another version is not loaded: the built-in one stays until
    // the next save stores it.
    const TToolbarLayoutStore& store = toolbarStore();
    if (version == CurrentToolbarsVersion && store.Load) store.Load(ToolbarsRegistryPath());
    if (store.RepairRibbon) store.RepairRibbon();
}

void SaveToolbarSettings()
{
    const TToolbarLayoutStore& store = toolbarStore();
    if (store.Save) RunSettingsSaver([&] { store.Save(ToolbarsRegistryPath()); });
}

void WriteToolbarsVersion()
{
    RunSettingsSaver([] {
        TRegistry reg;
        OpenSettingsKey(reg, "MainForm");
        reg.WriteInteger("ToolbarsVersion", CurrentToolbarsVersion);
    });
}

void SetStartupShortcut(bool create)
{
    TPlatformMessage error;
    const bool done = create ? Autostart::WriteEntry(AutostartName, QCoreApplication::applicationFilePath(),
                                                     ProgramFolder::Path(), &error)
                             : Autostart::RemoveEntry(AutostartName, &error);
    if (!done) ShowMessage(error, QString(), TMsgIcon::Warning);
}

bool StartupShortcutExists()
{
    return Autostart::EntryExists(AutostartName);
}
