/*
 * Stores the program's settings under its registry key and sets up the global hot key and the
 * autostart entry. Writers open their key through OpenSettingsKey, which throws on failure, inside
 * RunSettingsSaver, which turns that into a false result. Other code hands in callbacks that
 * SaveAllSettings and the toolbar functions call later. ApplyFirstRunDefaults has to run before
 * LoadToolbarSettings, since the latter can create the MainForm key whose absence marks a first
 * run.
 */
#include "app/Registry_functions.h"

#include "app/StandardException.h"
#include "options/OptionValues.h"
#include "platform/core/ProgramFolder.h"
#include "platform/desktop/GlobalHotKey.h"
#include "platform/registry/Registry.h"
#include "platform/shell/AutostartEntry.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>

namespace {

const QString AutostartName = QStringLiteral("Morvanta");
const QString HotKeyAtomName = QStringLiteral("MorvantaHotkey");

// Built on first call, so a saver can be registered even during static initialisation. The
// TSettingsSaver value is the index and must stay below 4.
std::array<std::function<void()>, 4>& settingsSavers()
{
    static std::array<std::function<void()>, 4> savers;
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

// Throws rather than returning false, so the writes that follow in a saver are not reached without
// an open key.
void OpenSettingsKey(TRegistry& reg, const QString& relative)
{
    const QString key = ProductSubKey(relative);
    if (!reg.OpenKey(key, true)) throw ESettingsKeyUnavailable{key};
}

// Catches just the two registry exception types; others pass to the caller. Values written before
// a failure are not rolled back, so false can mean a partly saved group.
bool RunSettingsSaver(const std::function<void()>& writes)
{
    try {
        writes();
        return true;
    } catch (const ESettingsKeyUnavailable&) {
        return false; // the settings store has reported why the key cannot be made
    } catch (const ERegistryException& e) {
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

bool ApplyFirstRunDefaults(TOptionValues& values)
{
    // An existing MainForm subkey marks an earlier run, and the user's values are then left alone.
    if (TRegistry().KeyExists(ProductSubKey("MainForm"))) return false;

    values.cxFontNameComboBox1 = "Arial";
    values.cxComboBox4 = "10";
    values.cxFontNameComboBox2 = "Arial";
    values.cxComboBox6 = "10";
    values.cxColorComboBox3 = 0x00FAFA;
    values.cxColorComboBox4 = 0x0066FF;
    values.cxColorComboBox5 = 0xFFFFFF;
    values.cxColorComboBox1 = 0x999999;
    values.cxColorComboBox2 = 0x000000;
    values.ChooseCellMode(0);
    const QString cellPicture = ProgramFolder::FilePath("SkinImages/Yellow.bmp");
    if (QFileInfo(cellPicture).isFile()) values.cxButtonEdit3 = cellPicture;
    values.cxColorComboBox7 = clNone;
    values.SetWorkDays("0111110"); // Monday to Friday
    values.ShowTips = true;
    values.SaveOptions();
    return true;
}

bool SaveDesktopBackgroundSettings(TOptionValues& values)
{
    // Runs before the writes so that any change it makes to CalendarSettings is what gets stored;
    // s is a reference, not a copy.
    values.CacheBackgroundValues();
    const TCalendarSettings& s = values.CalendarSettings;
    return RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, CalendarOptionsSubKey);
        reg.WriteInteger("BackgroundMode", s.BackgroundMode);
        reg.WriteString("BackgroundPicturePath", s.BackgroundPicturePath);
        reg.WriteString("BackgroundFolderPath", s.BackgroundFolderPath);
        reg.WriteString("FolderPictureName", s.FolderPictureName);
        reg.WriteInteger("BackgroundColor", s.BackgroundColor);
        reg.WriteInteger("BackgroundPicturePosition", s.BackgroundPicturePosition);
        reg.WriteBool("EnableRotation", s.EnableRotation);
        reg.WriteInteger("RotationValue", s.RotationValue);
        reg.WriteInteger("RotationValueType", s.RotationValueType);
        reg.WriteFloat("ChangerTime", s.ChangerTime);
        reg.WriteBool("ShowOnPrimaryMonitor", s.ShowOnPrimaryMonitor);
    });
}

bool SaveCalendarArea(TOptionValues& values)
{
    TCalendarSettings& s = values.CalendarSettings;
    // The in-memory settings take the new area first, so they hold it even when the registry write
    // fails.
    s.CalendarLeft = values.CalendarAreaPB.Left;
    s.CalendarTop = values.CalendarAreaPB.Top;
    s.CalendarWidth = values.CalendarAreaPB.Width;
    s.CalendarHeight = values.CalendarAreaPB.Height;
    return RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, CalendarOptionsSubKey);
        reg.WriteInteger("CalendarLeft", s.CalendarLeft);
        reg.WriteInteger("CalendarTop", s.CalendarTop);
        reg.WriteInteger("CalendarWidth", s.CalendarWidth);
        reg.WriteInteger("CalendarHeight", s.CalendarHeight);
    });
}

bool SaveUpdateChecked(const TOptionValues& values)
{
    return RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, OptionsSubKey);
        reg.WriteInteger("UpdateChecked", values.UpdateChecked.ToDayNumber());
    });
}

bool SaveNotRemindVersion(const TOptionValues& values)
{
    return RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, OptionsSubKey);
        reg.WriteInteger("NotRemindVersion", values.NotRemindVersion);
    });
}

bool SaveDeleteConfirmation(const TOptionValues& values)
{
    return RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, OptionsSubKey);
        reg.WriteBool("DeleteConfirmation", values.cxCheckBox6);
    });
}

void RegisterSettingsSaver(TSettingsSaver which, std::function<void()> saver)
{
    settingsSavers()[size_t(which)] = std::move(saver);
}

// Runs the savers in TSettingsSaver order. Results are dropped, so a registry failure in one does
// not keep the later ones from running.
void SaveAllSettings()
{
    for (const std::function<void()>& saver : settingsSavers()) {
        if (!saver) continue;
        const std::function<void()> run = saver; // a saver may re-register itself
        RunSettingsSaver(run);
    }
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
    // Stays 0 when the key or value is missing or the value is not an integer.
    int version = 0;
    {
        // The block ends reg's lifetime before WriteToolbarsVersion opens the same key for
        // writing.
        TRegistry reg;
        if (reg.OpenKeyReadOnly(ProductSubKey("MainForm")) && reg.GetDataType("ToolbarsVersion") == rdInteger) {
            try {
                version = reg.ReadInteger("ToolbarsVersion");
            } catch (const ERegistryException&) {
                version = 0; // changed by another process in between
            }
        }
    }
    // version keeps the number that was read, so the check below still sees the mismatch after the
    // new stamp is written.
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

// Takes a bare F1 to F12, or Ctrl+Alt+ plus one key. The atom serves as the hot key's id and is
// kept in values so that UnregisterProgramHotKey can pass the same one.
bool RegisterHotKeyFromText(const QString& text, TOptionValues& values)
{
    // The bare prefix names no key yet; turning it away here also guarantees that text[9] below
    // exists.
    if (text.isEmpty() || text == QLatin1String("Ctrl+Alt+")) return false;
    GlobalHotKeys& hotKeys = GlobalHotKeys::Instance();
    bool registered = false;
    // For "F10" the loop matches at n = 10 and registers VK_F1 + 9, which is VK_F10, without a
    // modifier.
    if (text.startsWith(u'F')) {
        values.HotKeyAtom = GlobalAddAtom(HotKeyAtomName);
        // Compared whole: "F10" is F10, never F1.
        for (int n = 1; n <= 12; ++n)
            if (text == u'F' + QString::number(n))
                registered = hotKeys.Register(values.HotKeyAtom, 0, VK_F1 + n - 1) == THotKeyResult::Registered;
    }
    // In "Ctrl+Alt+K" the prefix fills indexes 0 to 8, so text[9] is K, 0x4B, the same number as
    // its virtual-key code.
    if (text.startsWith(QLatin1String("Ctrl+Alt+"))) {
        values.HotKeyAtom = GlobalAddAtom(HotKeyAtomName);
        // The key is the code of the tenth character; anything after it is ignored.
        const unsigned key = text[9].unicode() & 0xFF;
        registered = hotKeys.Register(values.HotKeyAtom, MOD_CONTROL | MOD_ALT, key) == THotKeyResult::Registered;
    }
    return registered;
}

void UnregisterProgramHotKey(const TOptionValues& values)
{
    if (values.HotKeyAtom != 0) GlobalHotKeys::Instance().Unregister(values.HotKeyAtom);
}

// The caller gets no result: a failure shows up just as a warning box with the text put in error.
void SetStartupShortcut(bool create)
{
    QString error;
    const bool done = create ? Autostart::WriteEntry(AutostartName, QCoreApplication::applicationFilePath(),
                                                     ProgramFolder::Path(), &error)
                             : Autostart::RemoveEntry(AutostartName, &error);
    if (!done) ShowMessage(error, QString(), TMsgIcon::Warning);
}

bool StartupShortcutExists()
{
    return Autostart::EntryExists(AutostartName);
}
