#include "options/OptionValues.h"

#include "app/settings/RegistryFunctions.h"
#include "options/OptionCatalogue.h"
#include "options/OptionSettings.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/Skins.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <stdexcept>

TSpinValue& TSpinValue::operator=(int value)
{
    m_value = std::clamp(value, m_min, std::max(m_min, m_max));
    return *this;
}

void TSpinValue::SetLimits(int minValue, int maxValue)
{
    m_min = minValue;
    m_max = maxValue;
    *this = m_value;
}

TListIndex& TListIndex::operator=(int index)
{
    const bool kept = index >= 0 && (index < m_items.size() || m_range == TRange::AnyIndex);
    m_index = kept ? index : -1;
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

int TDesktopFontBoxes::Size() const
{
    bool ok = false;
    const int size = SizeText.toInt(&ok, 10);
    return ok ? size : 10;
}

TOptionHooks& OptionHooks()
{
    static TOptionHooks hooks;
    return hooks;
}

int CurrentMonitorCount()
{
    if (const auto& count = OptionHooks().MonitorCount) return count();
    return qGuiApp ? int(QGuiApplication::screens().size()) : 1;
}

bool LocaleWeekStartsOnSunday(const QLocale& locale) { return locale.firstDayOfWeek() != Qt::Monday; }

namespace {

const TOptionRow& rowWithRule(TLoadRule rule)
{
    for (const TOptionRow& row : OptionCatalogue())
        if (row.Rule == rule) return row;
    throw std::logic_error("no catalogue row with that load rule");
}

QString valueName(const TOptionRow& row) { return QLatin1String(row.ValueName); }

} // namespace

TOptionValues::TOptionValues()
{
    for (const TOptionRow& row : OptionCatalogue()) SetInitialValue(*this, row);
    CacheOptionValues();
}

const QStringList& TOptionValues::FontSizeItems()
{
    static const QStringList items{"8", "9", "10", "11", "12", "14", "16", "18",
                                   "20", "22", "24", "26", "28", "36", "48", "72"};
    return items;
}

QStringList TOptionValues::CellSkinItems()
{
    QStringList items{QStringLiteral("Use program skin")};
    for (const QString& name : SkinNames())
        if (name != QLatin1String("UserSkin")) items << name;
    return items;
}

void TOptionValues::FillCellSkinList()
{
    CellSkin.SetItems(CellSkinItems());
    CellSkin = 0;
}

QString TOptionValues::FontBoxText(const TFont& font)
{
    return font.Name + QLatin1String(", ") + QString::number(font.Size);
}

void TOptionValues::ChooseBackgroundMode(int mode)
{
    const auto& choice = std::get<TChoiceOption>(FindOptionRow(&TOptionValues::BackgroundMode).Kind);
    BackgroundMode = mode >= 0 && mode < choice.Count ? mode : choice.Fallback;
}

void TOptionValues::ChooseCellMode(int mode)
{
    const auto& choice = std::get<TChoiceOption>(FindOptionRow(&TOptionValues::CellMode).Kind);
    CellMode = mode >= 0 && mode < choice.Count ? mode : choice.Fallback;
}

bool& TOptionValues::WorkDayBox(int sundayFirstIndex)
{
    // Monday first: Sunday is the last box.
    return WorkDayBoxes[WeekStartsOnSunday ? sundayFirstIndex : (sundayFirstIndex + 6) % 7];
}

bool TOptionValues::WorkDayBox(int sundayFirstIndex) const
{
    return const_cast<TOptionValues*>(this)->WorkDayBox(sundayFirstIndex);
}

QString TOptionValues::WorkDaysText() const
{
    QString text;
    for (int day = 0; day < 7; ++day) text += WorkDayBox(day) ? u'1' : u'0';
    return text;
}

void TOptionValues::SetWorkDays(const QString& text)
{
    for (int day = 0; day < 7; ++day) WorkDayBox(day) = day < text.size() && text[day] == u'1';
}

void TOptionValues::LoadOptions()
{
    TOptionReader general(TOptionKey::Options);
    TOptionReader calendar(TOptionKey::Calendar);
    const auto reader = [&](const TOptionRow& row) -> TOptionReader& {
        return row.Key == TOptionKey::Options ? general : calendar;
    };
    for (const TOptionRow& row : OptionCatalogue())
        if (row.Rule == TLoadRule::Plain) ReadOptionRow(reader(row), *this, row);

    bool mustSave = false;
    const TOptionHooks& hooks = OptionHooks();
    if (!BackgroundFolderPath.isEmpty() && hooks.LoadFolderPictures) hooks.LoadFolderPictures(BackgroundFolderPath);

    // The current picture is taken only when the folder's list still holds it.
    const QString storedPicture = calendar.Text(valueName(rowWithRule(TLoadRule::FolderPicture)));
    if (!storedPicture.isEmpty()) {
        if (hooks.FindFolderPicture) {
            QString itemText;
            const int index = hooks.FindFolderPicture(storedPicture, itemText);
            if (index >= 0) {
                FolderPictureName = itemText;
                FolderPictureIndex = index;
            }
        } else {
            FolderPictureName = storedPicture;
        }
    }
    // The folder's current picture is gone: show the last composed wallpaper,
    // kept as "Calendar.bmp", as a plain stretched picture instead.
    if (BackgroundMode == bmPicturesFolder && FolderPictureName != storedPicture) {
        const QString calendarPicture = ProgramFolder::FilePath("Calendar.bmp");
        const QFileInfo old(calendarPicture);
        if ((old.exists() || old.isSymLink()) && !(old.isDir() && !old.isSymLink())) QFile::remove(calendarPicture);
        const QString composed = ProgramFolder::FilePath("Morvanta.bmp");
        const QFileInfo source(composed);
        if (source.isFile() && !source.isSymLink()) QFile::copy(composed, calendarPicture);
        BackgroundMode = bmPicture;
        BackgroundPicturePath = calendarPicture;
        BackgroundPicturePosition = 0; // "Stretch"
        mustSave = true;
    }

    // The changer runs only on a picture folder; its period is read only when
    // its switch is stored, and its due time only while it runs.
    const TOptionRow& rotation = rowWithRule(TLoadRule::RotationSwitch);
    const TOptionRow& changerTime = rowWithRule(TLoadRule::ChangerTime);
    if (calendar.HasInteger(valueName(rotation))) {
        EnableRotation = calendar.Bool(valueName(rotation), false) && BackgroundMode == bmPicturesFolder;
        for (const TOptionRow& row : OptionCatalogue())
            if (row.Rule == TLoadRule::WithRotationSwitch) ReadOptionRow(calendar, *this, row);
        if (EnableRotation)
            ReadOptionRow(calendar, *this, changerTime);
        else
            SetInitialValue(*this, changerTime);
    } else {
        EnableRotation = false;
        SetInitialValue(*this, changerTime);
    }

    // "Show on secondary monitor" needs exactly two monitors.
    const TOptionRow& monitor = rowWithRule(TLoadRule::Monitor);
    ReadOptionRow(calendar, *this, monitor);
    if (!ShowOnPrimaryMonitor && CurrentMonitorCount() != 2) {
        ChooseMonitor(true); // the second monitor is gone
        mustSave = true;
    }

    CacheOptionValues();
    if (mustSave) SaveOptions();
}

void TOptionValues::CacheOptionValues()
{
    for (const TOptionRow& row : OptionCatalogue()) CacheOptionRow(*this, CalendarSettings, row);
}

TCalendarSettings TOptionValues::DialogCalendarSettings() const
{
    TCalendarSettings settings = CalendarSettings;
    for (const TOptionRow& row : OptionCatalogue()) CacheOptionRow(*this, settings, row);
    return settings;
}

bool TOptionValues::SaveOptions()
{
    CacheOptionValues();
    // Options first, then Options\Calendar group by group through the savers
    // of those groups; the first part that fails stops the rest, so one
    // failure is shown once. Their batches join this one: one save in all.
    bool written = false;
    const bool saved = RunSettingsSaver([&] {
        written = SaveOptionGroup(*this, TOptionKey::Options, TOptionGroup::General) &&
                  SaveDesktopBackgroundSettings(*this) && SaveCalendarArea(*this) &&
                  SaveOptionGroup(*this, TOptionKey::Calendar, TOptionGroup::Cells);
    });
    return saved && written;
}
