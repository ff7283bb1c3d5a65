#include "options/OptionSettings.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/RegistryFunctions.h"
#include "platform/desktop/GlobalHotKey.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"

namespace {

const QString HotKeyAtomName = QStringLiteral("MorvantaHotkey");
const QString IncompleteHotKey = QStringLiteral("Ctrl+Alt+");

bool saveRows(const TOptionValues& values, TOptionKey key, const std::function<bool(const TOptionRow&)>& take)
{
    return RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, OptionKeyPath(key));
        for (const TOptionRow& row : OptionCatalogue())
            if (row.Key == key && row.Stored() && take(row)) WriteOptionRow(reg, values, row);
    });
}

bool saveRow(const TOptionValues& values, const TOptionRow& row)
{
    return saveRows(values, row.Key, [&](const TOptionRow& r) { return &r == &row; });
}

} // namespace

bool ApplyFirstRunDefaults(TOptionValues& values)
{
    if (TRegistry().KeyExists(ProductSubKey("MainForm"))) return false;
    for (const TOptionRow& row : OptionCatalogue()) SetFirstRunValue(values, row);
    values.SaveOptions();
    return true;
}

bool SaveOptionGroup(const TOptionValues& values, TOptionKey key, TOptionGroup group)
{
    return saveRows(values, key, [&](const TOptionRow& row) { return row.Group == group; });
}

bool SaveDesktopBackgroundSettings(TOptionValues& values)
{
    // The monitor choice is written as it was cached last: a choice the dialog
    // shows but OK or Apply has not confirmed stays unsaved.
    for (const TOptionRow& row : OptionCatalogue())
        if (row.Group == TOptionGroup::DesktopBackground && row.Rule != TLoadRule::Monitor)
            CacheOptionRow(values, values.CalendarSettings, row);
    return SaveOptionGroup(values, TOptionKey::Calendar, TOptionGroup::DesktopBackground);
}

bool SaveCalendarArea(TOptionValues& values)
{
    for (const TOptionRow& row : OptionCatalogue())
        if (row.Group == TOptionGroup::CalendarArea) CacheOptionRow(values, values.CalendarSettings, row);
    return SaveOptionGroup(values, TOptionKey::Calendar, TOptionGroup::CalendarArea);
}

bool SaveUpdateChecked(const TOptionValues& values)
{
    return saveRow(values, FindOptionRow(&TOptionValues::UpdateChecked));
}

bool SaveNotRemindVersion(const TOptionValues& values)
{
    return saveRow(values, FindOptionRow(&TOptionValues::NotRemindVersion));
}

bool SaveDeleteConfirmation(const TOptionValues& values)
{
    return saveRow(values, FindOptionRow(&TOptionValues::DeleteConfirmation));
}

std::optional<THotKeyResult> RegisterHotKeyFromText(const QString& text, TOptionValues& values)
{
    if (text.isEmpty() || text == IncompleteHotKey) return std::nullopt;
    GlobalHotKeys& hotKeys = GlobalHotKeys::Instance();
    std::optional<THotKeyResult> result;
    if (text.startsWith(u'F')) {
        values.HotKeyAtom = GlobalAddAtom(HotKeyAtomName);
        // Compared whole: "F10" is F10, never F1.
        for (int n = 1; n <= 12; ++n)
            if (text == u'F' + QString::number(n)) result = hotKeys.Replace(values.HotKeyAtom, 0, VK_F1 + n - 1);
    }
    if (text.startsWith(IncompleteHotKey)) {
        values.HotKeyAtom = GlobalAddAtom(HotKeyAtomName);
        // The key is the code of the tenth character; anything after it is ignored.
        const unsigned key = text[9].unicode() & 0xFF;
        result = hotKeys.Replace(values.HotKeyAtom, MOD_CONTROL | MOD_ALT, key);
    }
    if (result == THotKeyResult::Registered) values.HeldHotkey = text;
    return result;
}

void UnregisterProgramHotKey(TOptionValues& values)
{
    if (values.HotKeyAtom != 0) GlobalHotKeys::Instance().Unregister(values.HotKeyAtom);
    values.HeldHotkey.clear();
}

bool SetHotKeyFromOptions(TOptionValues& values, bool* refused)
{
    // The new key takes the old one's place only once it is held: a key
    // another program holds leaves the old one working.
    const std::optional<THotKeyResult> result = RegisterHotKeyFromText(values.Hotkey, values);
    if (!result) UnregisterProgramHotKey(values);
    if (result == THotKeyResult::Taken) {
        QString text = MessageText(TText::HotKeyTaken, values.Hotkey);
        if (!values.HeldHotkey.isEmpty()) text += u' ' + MessageText(TText::HotKeyKept, values.HeldHotkey);
        GuardedModal modal;
        ShowMessage(text, ProductName, TMsgIcon::Warning, mbOK);
    }
    if (refused) *refused = result == THotKeyResult::Taken;
    return result == THotKeyResult::Registered;
}
