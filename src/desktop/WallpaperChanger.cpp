#include "desktop/WallpaperChanger.h"

#include "app/settings/RegistryFunctions.h"
#include "options/OptionSettings.h"
#include "desktop/DesktopMonth.h"
#include "desktop/FolderPictures.h"
#include "options/OptionValues.h"
#include "platform/core/TDateTime.h"

#include <QFileInfo>

bool WallpaperChangerBusy = false;

namespace {
IChangerOptionsView* changerOptionsView = nullptr;
}

IChangerOptionsView* ChangerOptionsView() { return changerOptionsView; }

void SetChangerOptionsView(IChangerOptionsView* view) { changerOptionsView = view; }

void ClearChangerOptionsView(const IChangerOptionsView* view)
{
    if (changerOptionsView == view) changerOptionsView = nullptr;
}

namespace {

enum TRotationUnit { ruSeconds = 0, ruMinutes = 1, ruHours = 2, ruDays = 3 };

QString picturePath(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

// The list entry the step moves to: the entries after the current one in
// order, wrapping round up to and including the current one (every entry
// from the first when there is no current one); an entry that failed to
// load is passed over unless it is the current one. -1 when no entry's file
// exists.
int nextUsablePicture(const TFolderPictureList& list, const QString& folder)
{
    const int n = int(list.cxTreeViewFolderImages.size());
    int current = list.Values.FolderPictureIndex;
    if (current < 0 || current >= n) current = -1;
    for (int step = 1; step <= n; ++step) {
        const int i = current < 0 ? step - 1 : (current + step) % n;
        const TFolderPictureItem& item = list.cxTreeViewFolderImages[i];
        if (item.Data == 1 && i != current) continue;
        if (QFileInfo(picturePath(folder, item.Text)).isFile()) return i;
    }
    return -1;
}

template <typename T>
class TScopedSet
{
public:
    TScopedSet(T& flag, T value, T after) : m_flag(flag), m_after(after) { m_flag = value; }
    ~TScopedSet() { m_flag = m_after; }
    TScopedSet(const TScopedSet&) = delete;
    TScopedSet& operator=(const TScopedSet&) = delete;

private:
    T& m_flag;
    T m_after;
};

// The time of day cut down to the unit, and the period in milliseconds.
int64_t cutTimeOfDay(int64_t ms, int unit)
{
    switch (unit) {
    case ruSeconds: return ms - ms % TDateTime::MsPerSecond;
    case ruHours: return ms - ms % TDateTime::MsPerHour;
    case ruDays: return 0;
    default: return ms - ms % TDateTime::MsPerMinute;
    }
}

int64_t periodMs(int value, int unit)
{
    switch (unit) {
    case ruSeconds: return value * TDateTime::MsPerSecond;
    case ruHours: return value * TDateTime::MsPerHour;
    case ruDays: return value * TDateTime::MsPerDay;
    default: return value * TDateTime::MsPerMinute;
    }
}

} // namespace

void ComputeNextPictureChangeTime(TOptionValues& values)
{
    const TDateTime now = Now();
    const double stored = values.CalendarSettings.ChangerTime;
    const TDateTime base = stored == ChangerTimeNotSet ? now : TDateTime::FromOle(stored);
    const int value = values.RotationValue;
    // A unit the list does not hold counts as its default, minutes.
    const int unit = values.RotationValueType;
    const auto nextFrom = [&](TDateTime from) {
        return from.DateOnly().AddMs(cutTimeOfDay(from.TimeOfDayMs(), unit) + periodMs(value, unit));
    };
    TDateTime next = nextFrom(base);
    // Missed steps (the computer was off) are not made up for: one step,
    // then the next one period on from now.
    if (next <= now) next = nextFrom(now);
    values.CalendarSettings.ChangerTime = next.ToOle();
}

void ComputeNextPictureChangeTime()
{
    if (FolderPictureList) ComputeNextPictureChangeTime(FolderPictureList->Values);
}

void ChangeToNextFolderPicture(TFolderPictureList& list)
{
    TScopedSet<bool> busy(WallpaperChangerBusy, true, false);
    TOptionValues& values = list.Values;

    const QString folder = values.BackgroundFolderPath;
    const QString current = values.FolderPictureName;
    int next = -1;
    if (!current.isEmpty() && list.FolderPictureCount > 1) {
        const QString oldPath = picturePath(folder, current);
        next = nextUsablePicture(list, folder);
        if (next >= 0 && picturePath(folder, list.cxTreeViewFolderImages[next].Text) == oldPath) next = -1;
    }

    if (next < 0) {
        // Nothing else to show: the changer stops until the user turns it on again.
        values.EnableRotation = false;
        SaveDesktopBackgroundSettings(values);
        return;
    }

    TScopedSet<bool> updating(values.UpdatingControls, true, false);
    list.Select(next);
    values.FolderPictureName = list.cxTreeViewFolderImages[next].Text;
    values.FolderPictureIndex = next;
    ComputeNextPictureChangeTime(values);
    IDesktopWallpaper* wallpaper = DesktopCalendar().Wallpaper;
    const QString path = wallpaper ? wallpaper->BackgroundPicturePath(true) : QString();
    if (wallpaper) wallpaper->Build(path, true, false);
    if (IChangerOptionsView* view = ChangerOptionsView()) view->RenderOptionsPreview(path);
    SaveDesktopBackgroundSettings(values);
    if (IChangerOptionsView* view = ChangerOptionsView()) view->DisableApplyButton();
}

void ChangeToNextFolderPicture()
{
    if (FolderPictureList) ChangeToNextFolderPicture(*FolderPictureList);
}
