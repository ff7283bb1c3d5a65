#include "options/OptionSettings.h"

#include "app/settings/Registry_functions.h"
#include "options/OptionValues.h"
#include "platform/core/ProgramFolder.h"
#include "platform/desktop/GlobalHotKey.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>

namespace {

const QString HotKeyAtomName = QStringLiteral("MorvantaHotkey");

} // namespace

bool ApplyFirstRunDefaults(TOptionValues& values)
{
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

bool RegisterHotKeyFromText(const QString& text, TOptionValues& values)
{
    if (text.isEmpty() || text == QLatin1String("Ctrl+Alt+")) return false;
    GlobalHotKeys& hotKeys = GlobalHotKeys::Instance();
    bool registered = false;
    if (text.startsWith(u'F')) {
        values.HotKeyAtom = GlobalAddAtom(HotKeyAtomName);
        // Compared whole: "F10" is F10, never F1.
        for (int n = 1; n <= 12; ++n)
            if (text == u'F' + QString::number(n))
                registered = hotKeys.Register(values.HotKeyAtom, 0, VK_F1 + n - 1) == THotKeyResult::Registered;
    }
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
