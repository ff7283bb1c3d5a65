#include "options/OptionValues.h"

#include "app/settings/Registry_functions.h"
#include "options/OptionSettings.h"
#include "platform/core/FontText.h"
#include "platform/core/ProgramFolder.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <optional>

TSpinValue& TSpinValue::operator=(int value)
{
    m_value = std::clamp(value, m_min, m_max);
    return *this;
}

TListIndex& TListIndex::operator=(int index)
{
    m_index = index >= 0 && index < m_items.size() ? index : -1;
    return *this;
}

void TListIndex::SetItems(const QStringList& items)
{
    m_items = items;
    *this = m_index;
}

void TAreaBox::SetBounds(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    Width = std::max(width, MinSize);
    Height = std::max(height, MinSize);
}

TOptionHooks& OptionHooks()
{
    static TOptionHooks hooks;
    return hooks;
}

namespace {

constexpr double ChangerTimeNotSet = -700000.0;
// The last moment a date can hold (9999-12-31 23:59:59.999).
constexpr double LastDate = 2958465.99999999;

// Reads one key's values; a value that is missing, or stored with another
// type than the one asked for, gives the default.
class KeyReader
{
public:
    explicit KeyReader(const QString& relative) : m_open(m_reg.OpenKey(ProductSubKey(relative), true)) {}

    bool Has(const QString& name, TRegDataType type)
    {
        if (!m_open) return false;
        const TRegDataType stored = m_reg.GetDataType(name);
        return stored == type || (type == rdString && stored == rdExpandString);
    }
    bool Bool(const QString& name, bool def) { return Int(name, def ? 1 : 0) != 0; }
    int Int(const QString& name, int def)
    {
        return read<int>(name, rdInteger, def, [&] { return m_reg.ReadInteger(name); });
    }
    QString Text(const QString& name)
    {
        return read<QString>(name, rdString, QString(), [&] { return m_reg.ReadString(name); });
    }
    // An 8-byte double; a damaged one (not a finite date) counts as missing.
    std::optional<double> Time(const QString& name)
    {
        const double value = read<double>(name, rdBinary, NAN, [&] { return m_reg.ReadFloat(name); });
        if (!std::isfinite(value) || value < ChangerTimeNotSet || value > LastDate) return std::nullopt;
        return value;
    }

private:
    template <typename T, typename F>
    T read(const QString& name, TRegDataType type, T def, F reader)
    {
        if (!Has(name, type)) return def;
        try {
            return reader();
        } catch (const ERegistryException&) {
            return def; // changed by another process in between, or of another size
        }
    }

    TRegistry m_reg;
    bool m_open;
};

int fontSize(const QString& text)
{
    bool ok = false;
    const int size = text.toInt(&ok, 10);
    return ok ? size : 10;
}

int monitorCount()
{
    if (const auto& count = OptionHooks().MonitorCount) return count();
    return qGuiApp ? int(QGuiApplication::screens().size()) : 1;
}

// The new font object that carries a desktop calendar font into its text.
QString desktopFontText(const QString& name, int size, bool bold, bool italic, bool underline, TColor color)
{
    TFont font;
    font.Name = name;
    font.Size = size;
    font.Bold = bold;
    font.Italic = italic;
    font.Underline = underline;
    font.Color = color;
    return FontToString(font);
}

} // namespace

TOptionValues::TOptionValues() = default;

const QStringList& TOptionValues::FontSizeItems()
{
    static const QStringList items{"8", "9", "10", "11", "12", "14", "16", "18",
                                   "20", "22", "24", "26", "28", "36", "48", "72"};
    return items;
}

const QStringList& TOptionValues::DesignSkinNames()
{
    static const QStringList names{"Caramel", "iMaginary", "Lilian", "MoneyTwins", "Blue", "Silver",
                                   "Black", "Office2007Blue", "Office2007Silver", "Office2007Black",
                                   "Xmas2008Blue"};
    return names;
}

QString TOptionValues::FontBoxText(const TFont& font)
{
    return font.Name + QLatin1String(", ") + QString::number(font.Size);
}

void TOptionValues::ChooseBackgroundMode(int mode)
{
    cxRadioButton1 = mode != 1 && mode != 2;
    cxRadioButton2 = mode == 1;
    cxRadioButton3 = mode == 2;
}

int TOptionValues::BackgroundMode() const
{
    return cxRadioButton2 ? 1 : cxRadioButton3 ? 2 : 0;
}

void TOptionValues::ChooseCellMode(int mode)
{
    cxRadioButton7 = mode == 0;
    cxRadioButton8 = mode == 1;
    cxRadioButton9 = mode != 0 && mode != 1;
}

int TOptionValues::CellMode() const
{
    return cxRadioButton7 ? 0 : cxRadioButton8 ? 1 : 2;
}

void TOptionValues::ChooseMonitor(bool primary)
{
    cxRadioButton4 = primary;
    cxRadioButton5 = !primary;
}

bool TOptionValues::*TOptionValues::WorkDayBox(int sundayFirstIndex) const
{
    static bool TOptionValues::*const boxes[7] = {
        &TOptionValues::cxCheckBox19, &TOptionValues::cxCheckBox20, &TOptionValues::cxCheckBox21,
        &TOptionValues::cxCheckBox22, &TOptionValues::cxCheckBox23, &TOptionValues::cxCheckBox24,
        &TOptionValues::cxCheckBox25};
    if (WeekStartsOnSunday) return boxes[sundayFirstIndex];
    // Monday first: Sunday is the last box.
    return sundayFirstIndex == 0 ? boxes[6] : boxes[sundayFirstIndex - 1];
}

QString TOptionValues::WorkDaysText() const
{
    QString text;
    for (int day = 0; day < 7; ++day) text += this->*WorkDayBox(day) ? u'1' : u'0';
    return text;
}

void TOptionValues::SetWorkDays(const QString& text)
{
    for (int day = 0; day < 7; ++day) this->*WorkDayBox(day) = day < text.size() && text[day] == u'1';
}

void TOptionValues::LoadOptions()
{
    bool mustSave = false;
    {
        KeyReader r(OptionsSubKey);
        cxCheckBox2 = r.Bool("Splash", true);
        cxCheckBox3 = r.Bool("Open", true);
        cxCheckBox4 = r.Bool("MinimizeToTray", true);
        cxCheckBox29 = r.Bool("MinimizeToTray2", false);
        cxCheckBox6 = r.Bool("DeleteConfirmation", true);
        cxTextEdit1 = r.Text("Hotkey");
        ShowTips = r.Bool("ShowTips", true);
        cxCheckBox31 = r.Bool("AutoCheckUpdates", true);
        cxCheckBox32 = r.Bool("UseProxy", false);
        cxTextEdit2 = r.Text("ProxyAddress");
        cxSpinEdit13 = r.Int("ProxyPort", 0);
        UpdateChecked = TDateTime::FromDays(r.Int("UpdateChecked", 0));
        NotRemindVersion = r.Int("NotRemindVersion", 0);

        StringToFont(r.Text("TextEditorFont"), TextEditorFont, true);
        cxButtonEdit6 = FontBoxText(TextEditorFont);

        cxCheckBox15 = r.Bool("AddBackground", false);
        cxColorComboBox7 = r.Int("BackgroundColor", clNone);
        cxCheckBox17 = r.Bool("AddBackgroundColor", false);
        cxButtonEdit7 = r.Text("BackgroundPicture");
        cxCheckBox18 = r.Bool("AddBackgroundPicture", false);
        cxComboBox8 = r.Int("PicturePosition", 0);
        cxSpinEdit9 = r.Int("PTop", 5);
        cxSpinEdit10 = r.Int("PBottom", 5);
        cxSpinEdit11 = r.Int("PLeft", 5);
        cxSpinEdit12 = r.Int("PRight", 5);

        // The list fonts follow the system's text colour, whatever was stored.
        StringToFont(r.Text("CalendarFont"), CalendarFont, false);
        StringToFont(r.Text("RecordsListFont"), RecordsListFont, false);
        cxButtonEdit8 = FontBoxText(CalendarFont);
        cxButtonEdit11 = FontBoxText(RecordsListFont);

        SetWorkDays(r.Text("WorkDays"));

        cxCheckBox27 = r.Bool("Column1", true);
        cxCheckBox28 = r.Bool("Column2", true);
        cxComboBox5 = r.Int("Column1Mode", 0);
        cxComboBox7 = r.Int("Column2Mode", 0);
        cxCheckBox33 = r.Bool("Column3", true);
    }

    KeyReader r(CalendarOptionsSubKey);
    ChooseBackgroundMode(r.Int("BackgroundMode", 1));
    cxButtonEdit1 = r.Text("BackgroundPicturePath");
    cxButtonEdit2 = r.Text("BackgroundFolderPath");
    const TOptionHooks& hooks = OptionHooks();
    if (!cxButtonEdit2.isEmpty() && hooks.LoadFolderPictures) hooks.LoadFolderPictures(cxButtonEdit2);

    const QString storedPicture = r.Text("FolderPictureName");
    if (!storedPicture.isEmpty()) {
        if (hooks.FindFolderPicture) {
            QString itemText;
            const int index = hooks.FindFolderPicture(storedPicture, itemText);
            if (index >= 0) {
                cxPopupEdit1 = itemText;
                FolderPictureIndex = index;
            }
        } else {
            cxPopupEdit1 = storedPicture;
        }
    }
    // The folder's current picture is gone: show the last composed wallpaper,
    // kept as "Calendar.bmp", as a plain stretched picture instead.
    const bool lostFolderPicture = cxRadioButton3 && cxPopupEdit1 != storedPicture;
    if (lostFolderPicture) {
        const QString calendarPicture = ProgramFolder::FilePath("Calendar.bmp");
        const QFileInfo old(calendarPicture);
        if ((old.exists() || old.isSymLink()) && !(old.isDir() && !old.isSymLink())) QFile::remove(calendarPicture);
        const QString composed = ProgramFolder::FilePath("Morvanta.bmp");
        const QFileInfo source(composed);
        if (source.isFile() && !source.isSymLink()) QFile::copy(composed, calendarPicture);
        ChooseBackgroundMode(1);
        cxButtonEdit1 = calendarPicture;
        mustSave = true;
    }

    cxColorComboBox6 = r.Int("BackgroundColor", clWhite);
    cxComboBox3 = r.Int("BackgroundPicturePosition", 0);
    if (lostFolderPicture) cxComboBox3 = 0; // "Stretch"

    if (r.Has("EnableRotation", rdInteger)) {
        cxCheckBox5 = r.Bool("EnableRotation", false) && cxRadioButton3;
        cxSpinEdit1 = r.Int("RotationValue", 5);
        cxComboBox2 = r.Int("RotationValueType", 1);
        const std::optional<double> due = r.Time("ChangerTime");
        CalendarSettings.ChangerTime = due && cxCheckBox5 ? *due : ChangerTimeNotSet;
    } else {
        cxCheckBox5 = false;
        CalendarSettings.ChangerTime = ChangerTimeNotSet;
    }

    if (r.Bool("ShowOnPrimaryMonitor", true)) {
        ChooseMonitor(true);
    } else if (monitorCount() == 2) {
        ChooseMonitor(false);
    } else {
        ChooseMonitor(true); // the second monitor is gone
        mustSave = true;
    }

    CalendarAreaPB.SetBounds(r.Int("CalendarLeft", 110), r.Int("CalendarTop", 21), r.Int("CalendarWidth", 169),
                             r.Int("CalendarHeight", 193));

    ChooseCellMode(r.Int("CellMode", 0));
    cxComboBox9 = r.Int("CellSkin", 0);
    cxButtonEdit3 = r.Text("CellPicturePath");
    cxColorComboBox1 = r.Int("CellColor", 0x999999);
    cxCheckBox30 = r.Bool("ShowWeekNumbers", true);
    cxSpinEdit2 = r.Int("CellSpacing", 1);
    cxSpinEdit3 = r.Int("CellBorder", 1);
    cxSpinEdit4 = r.Int("CellTransparency", 64);
    cxSpinEdit5 = r.Int("CellBorderTransparency", 50);
    cxCheckBox16 = r.Bool("DrawShadows", true);
    cxColorComboBox2 = r.Int("ShadowColor", clBlack);
    cxSpinEdit6 = r.Int("ShadowHorOffset", 8);
    cxSpinEdit7 = r.Int("ShadowVertOffset", 8);
    cxSpinEdit8 = r.Int("ShadowTransparency", 80);

    // Only name, size, colour and the three styles of these fonts are used.
    TFont caption;
    StringToFont(r.Text("CaptionFont"), caption, true);
    cxFontNameComboBox1 = caption.Name;
    cxComboBox4 = QString::number(caption.Size);
    cxColorComboBox3 = caption.Color;
    cxColorComboBox4 = r.Int("CaptionHolidayColor", 0x0066FF);
    cxCheckBox7 = r.Bool("CaptionShadowed", true);
    cxCheckBox8 = caption.Bold;
    cxCheckBox9 = caption.Italic;
    cxCheckBox10 = caption.Underline;

    TFont record;
    StringToFont(r.Text("RecordFont"), record, true);
    cxFontNameComboBox2 = record.Name;
    cxComboBox6 = QString::number(record.Size);
    cxColorComboBox5 = record.Color;
    cxCheckBox11 = r.Bool("RecordShadowed", true);
    cxCheckBox12 = record.Bold;
    cxCheckBox13 = record.Italic;
    cxCheckBox14 = record.Underline;

    CacheOptionValues();
    if (mustSave) SaveOptions();
}

void TOptionValues::CacheBackgroundValues()
{
    TCalendarSettings& s = CalendarSettings;
    s.BackgroundMode = BackgroundMode();
    s.BackgroundPicturePath = cxButtonEdit1;
    s.BackgroundFolderPath = cxButtonEdit2;
    s.FolderPictureName = cxPopupEdit1;
    s.BackgroundColor = cxColorComboBox6;
    s.BackgroundPicturePosition = cxComboBox3;
    s.EnableRotation = cxCheckBox5;
    s.RotationValue = cxSpinEdit1;
    s.RotationValueType = cxComboBox2;
}

void TOptionValues::CacheOptionValues()
{
    TCalendarSettings& s = CalendarSettings;
    s.WorkDays = WorkDaysText();
    CacheBackgroundValues();
    s.ShowOnPrimaryMonitor = cxRadioButton4;
    s.CalendarLeft = CalendarAreaPB.Left;
    s.CalendarTop = CalendarAreaPB.Top;
    s.CalendarWidth = CalendarAreaPB.Width;
    s.CalendarHeight = CalendarAreaPB.Height;
    s.CellMode = CellMode();
    s.CellSkin = cxComboBox9;
    s.CellPicturePath = cxButtonEdit3;
    s.CellColor = cxColorComboBox1;
    s.ShowWeekNumbers = cxCheckBox30;
    s.CellSpacing = cxSpinEdit2;
    s.CellBorder = cxSpinEdit3;
    s.CellTransparency = cxSpinEdit4;
    s.CellBorderTransparency = cxSpinEdit5;
    s.DrawShadows = cxCheckBox16;
    s.ShadowColor = cxColorComboBox2;
    s.ShadowHorOffset = cxSpinEdit6;
    s.ShadowVertOffset = cxSpinEdit7;
    s.ShadowTransparency = cxSpinEdit8;
    s.CaptionFontName = cxFontNameComboBox1;
    s.CaptionFontSize = fontSize(cxComboBox4);
    s.CaptionFontColor = cxColorComboBox3;
    s.CaptionHolidayColor = cxColorComboBox4;
    s.CaptionShadowed = cxCheckBox7;
    s.CaptionBold = cxCheckBox8;
    s.CaptionItalic = cxCheckBox9;
    s.CaptionUnderline = cxCheckBox10;
    s.RecordFontName = cxFontNameComboBox2;
    s.RecordFontSize = fontSize(cxComboBox6);
    s.RecordFontColor = cxColorComboBox5;
    s.RecordShadowed = cxCheckBox11;
    s.RecordBold = cxCheckBox12;
    s.RecordItalic = cxCheckBox13;
    s.RecordUnderline = cxCheckBox14;
}

bool TOptionValues::SaveOptions()
{
    CacheOptionValues();
    const TCalendarSettings& s = CalendarSettings;
    const QString captionFont = desktopFontText(s.CaptionFontName, s.CaptionFontSize, s.CaptionBold, s.CaptionItalic,
                                                s.CaptionUnderline, s.CaptionFontColor);
    const QString recordFont = desktopFontText(s.RecordFontName, s.RecordFontSize, s.RecordBold, s.RecordItalic,
                                               s.RecordUnderline, s.RecordFontColor);

    // Options\Calendar takes the background and area groups through their own
    // savers; the first part that fails stops the rest, so one failure is shown once.
    const bool optionsSaved = RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, OptionsSubKey);
        reg.WriteBool("Splash", cxCheckBox2);
        reg.WriteBool("Open", cxCheckBox3);
        reg.WriteBool("MinimizeToTray", cxCheckBox4);
        reg.WriteBool("MinimizeToTray2", cxCheckBox29);
        reg.WriteBool("DeleteConfirmation", cxCheckBox6);
        reg.WriteString("Hotkey", cxTextEdit1);
        reg.WriteBool("ShowTips", ShowTips);
        reg.WriteBool("AutoCheckUpdates", cxCheckBox31);
        reg.WriteBool("UseProxy", cxCheckBox32);
        reg.WriteString("ProxyAddress", cxTextEdit2);
        reg.WriteInteger("ProxyPort", cxSpinEdit13);
        reg.WriteInteger("UpdateChecked", UpdateChecked.ToDayNumber());
        reg.WriteInteger("NotRemindVersion", NotRemindVersion);
        reg.WriteString("TextEditorFont", FontToString(TextEditorFont));
        reg.WriteBool("AddBackground", cxCheckBox15);
        reg.WriteInteger("BackgroundColor", cxColorComboBox7);
        reg.WriteBool("AddBackgroundColor", cxCheckBox17);
        reg.WriteString("BackgroundPicture", cxButtonEdit7);
        reg.WriteBool("AddBackgroundPicture", cxCheckBox18);
        reg.WriteInteger("PicturePosition", cxComboBox8);
        reg.WriteInteger("PTop", cxSpinEdit9);
        reg.WriteInteger("PBottom", cxSpinEdit10);
        reg.WriteInteger("PLeft", cxSpinEdit11);
        reg.WriteInteger("PRight", cxSpinEdit12);
        reg.WriteString("CalendarFont", FontToString(CalendarFont));
        reg.WriteString("RecordsListFont", FontToString(RecordsListFont));
        reg.WriteString("WorkDays", WorkDaysText());
        reg.WriteBool("Column1", cxCheckBox27);
        reg.WriteBool("Column2", cxCheckBox28);
        reg.WriteInteger("Column1Mode", cxComboBox5);
        reg.WriteInteger("Column2Mode", cxComboBox7);
        reg.WriteBool("Column3", cxCheckBox33);
    });
    return optionsSaved && SaveDesktopBackgroundSettings(*this) && SaveCalendarArea(*this) && RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, CalendarOptionsSubKey);
        reg.WriteInteger("CellMode", s.CellMode);
        reg.WriteInteger("CellSkin", s.CellSkin);
        reg.WriteString("CellPicturePath", s.CellPicturePath);
        reg.WriteInteger("CellColor", s.CellColor);
        reg.WriteBool("ShowWeekNumbers", s.ShowWeekNumbers);
        reg.WriteInteger("CellSpacing", s.CellSpacing);
        reg.WriteInteger("CellBorder", s.CellBorder);
        reg.WriteInteger("CellTransparency", s.CellTransparency);
        reg.WriteInteger("CellBorderTransparency", s.CellBorderTransparency);
        reg.WriteBool("DrawShadows", s.DrawShadows);
        reg.WriteInteger("ShadowColor", s.ShadowColor);
        reg.WriteInteger("ShadowHorOffset", s.ShadowHorOffset);
        reg.WriteInteger("ShadowVertOffset", s.ShadowVertOffset);
        reg.WriteInteger("ShadowTransparency", s.ShadowTransparency);
        reg.WriteString("CaptionFont", captionFont);
        reg.WriteInteger("CaptionHolidayColor", s.CaptionHolidayColor);
        reg.WriteBool("CaptionShadowed", s.CaptionShadowed);
        reg.WriteString("RecordFont", recordFont);
        reg.WriteBool("RecordShadowed", s.RecordShadowed);
    });
}
