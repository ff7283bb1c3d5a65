#pragma once
// The desktop wallpaper pipeline: the chosen background with the month
// calendar drawn on it, saved as "Morvanta.bmp" in the program folder and
// installed as the wallpaper; at start-up the wallpaper the user had is
// adopted as the background, and at exit the background goes back without
// the calendar. Also the record of what the wallpaper, its style, the desktop
// colour and the monitors looked like when the program last touched them,
// which the settings-change handler compares. Main thread only.
#include "platform/core/TColor.h"
#include "platform/desktop/Monitors.h"
#include "platform/desktop/WallpaperBackend.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the program last read from or set on the desktop. Monitor positions
// are relative to the primary monitor's top-left corner.
struct TWallpaperState
{
    // With exactly two monitors the first and second of the system's list;
    // otherwise the primary screen's size and zeros.
    int FirstMonitorWidth = 0, FirstMonitorHeight = 0;
    int SecondMonitorWidth = 0, SecondMonitorHeight = 0;
    // With two monitors the position of the one that is not the primary.
    int SecondaryMonitorLeft = 0, SecondaryMonitorTop = 0;
    // With two monitors the primary monitor's name; otherwise empty.
    QString PrimaryMonitorHandle;
    // The desktop colour as last read or set; clNone before the first.
    TColor AppliedDesktopColor = clNone;
    // The wallpaper file last adopted from the desktop or installed by us.
    QString InstalledWallpaperPath;
    // The wallpaper style as last read or set; exactly one is on.
    bool WallpaperStyleTile = false, WallpaperStyleStretch = true, WallpaperStyleCenter = false,
         WallpaperStyleFit = false, WallpaperStyleFill = false;
    // On while a rebuild talks to the desktop (and lets pending events run),
    // so the settings-change handler ignores what the rebuild itself caused.
    bool WallpaperBusy = false;
    // On once SetUpDesktopCalendar has run: a start that failed before it
    // never put anything up, so its exit has nothing to put back.
    bool CalendarSetUp = false;

    void SetWallpaperStyle(WallpaperStyle style);
    WallpaperStyle CurrentWallpaperStyle() const;
};
TWallpaperState& WallpaperState();

// Sets WallpaperBusy for its lifetime and then puts back what it found, so a
// rebuild that runs inside another's event processing leaves the outer one
// still busy.
class TWallpaperBusyGuard
{
public:
    TWallpaperBusyGuard();
    ~TWallpaperBusyGuard();
    TWallpaperBusyGuard(const TWallpaperBusyGuard&) = delete;
    TWallpaperBusyGuard& operator=(const TWallpaperBusyGuard&) = delete;

private:
    bool m_previous;
};

// The desktop's wallpaper service, created for this session's desktop on
// first use and kept, so it recognises what it installed; while Qt does not
// run on X11 (the offscreen platform) one that reads nothing and changes
// nothing. Tests put their own in place with the choice it stands for; null
// goes back to the session's.
WallpaperBackend& DesktopWallpaperBackend();
void SetDesktopWallpaperBackend(std::unique_ptr<WallpaperBackend> backend,
                                const WallpaperBackendChoice& choice = {});
// The choice the backend in use was made by.
WallpaperBackendChoice DesktopWallpaperChoice();

// When the desktop paints its own background and no backend reaches it, says
// so to the user, once for each desktop (the desktop told about is kept in
// the calendar options as "DesktopNotReachedTold").
void TellWhenDesktopNotReached();

// "Morvanta.bmp" (the composed wallpaper) and "Calendar.bmp" (the last
// composed wallpaper kept as a background picture) in the program folder.
QString ProgramWallpaperPath();
QString CalendarPicturePath();
// "Wallpaper.bmp": the picture kept of the whole desktop where no one picture
// says what it showed (WallpaperBackend::WholeDesktopPicture), so that it
// comes back at exit and "/uninstall".
QString KeptWallpaperPicturePath();
// True when the background at path and position is that kept picture,
// stretched, and still as large as the rectangle around the monitors: each
// monitor then shows its own part of it, and it goes back spanned over all.
bool IsWholeDesktopBackground(const QString& path, int position);

// True when the desktop's wallpaper is our "Morvanta.bmp", also right after
// a rebuild of ours rewrote it.
bool ProgramWallpaperInstalled();

// Whether the wallpaper we installed last carries the calendar: set before a
// calendar goes up and cleared when the background goes up alone, as the
// file "WallpaperHasCalendar" in the program folder (older runs kept it in
// the calendar options under that name). Still set at start-up, it tells
// that the last run ended without putting the background back (it was killed
// or crashed), so its bitmap is never taken for a background.
bool WallpaperCalendarLeftUp();

// The user's own desktop settings that our picture overwrites beyond the
// background the program adopts (WallpaperBackend::KeepUserSettings), as kept
// in the calendar options ("KeptDesktopSettings"), so that a run that was
// killed still knows them; empty when none are kept.
QString KeptDesktopSettings();

// Writes the picture as a 24-bit BMP file, atomically: a failed write leaves
// the old file as it was. False on failure, with the reason in `error` when given.
bool SaveWallpaperBitmap(const QImage& picture, const QString& path, QString* error = nullptr);
// Copies a regular file atomically; false when the source is not a regular
// file or the copy cannot be written.
bool CopyFileAtomically(const QString& from, const QString& to);

// The background picture's path from the saved options (or, fromDialog, the
// options dialog): mode 1 the picture file, mode 2 the folder, "/" and the
// folder's current picture when both are set, else empty.
QString GetBackgroundPicturePath(bool fromDialog);

// The desktop's current wallpaper file, as the desktop names it (also a
// name without an extension, or GNOME's background XML: the pictures are
// read by their content); empty when there is none or it is unknown.
QString GetCurrentWallpaper();

// Records the monitors (see TWallpaperState).
void RecordMonitors();

// Re-reads monitors, wallpaper, style and desktop colour into the state and
// the options dialog's background values: a wallpaper that is not ours
// becomes the background picture (or "None" when there is no file) with the
// position of its style; the dialog takes the desktop colour; the background
// settings are saved.
void ReadCurrentWallpaperSettings();

// Where the desktop keeps settings of the user's behind our picture (Xfce's
// backdrops of each monitor) and the user has changed those of the part the
// background was adopted from: the background they show now is adopted as
// ReadCurrentWallpaperSettings adopts a foreign wallpaper. True when it was.
bool AdoptChangedUserBackground();

// Where the desktop shows one of the user's pictures per look (GNOME's light
// and dark styles) and the background is the user's picture of a look not
// shown: the user's picture of the look shown becomes the background, in the
// user's style, and is saved. True when it did.
bool FollowShownUserPicture();

// Renders the background of the monitors from the saved options and path
// (empty for none), draws the calendar (drawCalendar) on the primary monitor
// or, with two monitors and the calendar on the other, on that one, writes
// "Morvanta.bmp" and installs it: stretched on one monitor (or more than
// two), tiled from the primary's corner over the virtual desktop on two.
// Before that the desktop settings it overwrites are kept; without the
// calendar (at exit) they are given back. With the calendar, each part of the
// desktop that keeps a background of its own (WallpaperBackend::
// OwnBackgrounds, Xfce's other workspaces) gets the calendar over that
// background in a bitmap of its own, composed the same way. The
// desktop colour is set when it differs from the saved one. With an empty
// path and repeatWhenNoPicture the installation runs twice. Never reports a
// failure: a wallpaper that could not be written or installed leaves the
// state as it was. When "Morvanta.bmp" cannot be written, `unwritten` (when
// given) receives the message to tell: the file, the reason and that the
// calendar stays on the desktop.
void BuildDesktopWallpaper(const QString& path, bool drawCalendar, bool repeatWhenNoPicture,
                           QString* unwritten = nullptr);

// Paints one monitor's background into the bitmap; without a monitor leaves
// it alone.
using MonitorBackground = std::function<void(QImage& bitmap, const std::optional<MonitorInfo>& monitor)>;
// The wallpaper bitmap as BuildDesktopWallpaper composes it: each monitor's
// background by `paint`, the calendar (drawCalendar) on the monitor the
// saved options choose, two monitors' bitmaps laid out as the desktop's
// backend lays out one picture over both. Null without the options window or
// when nothing was painted.
QImage ComposeCalendarWallpaper(const MonitorBackground& paint, bool drawCalendar);

// Start-up: adopts the user's wallpaper as the background and installs the
// first composed wallpaper. A wallpaper of ours (our "Morvanta.bmp", or one of
// that name another program folder holds, or another bitmap of ours or an
// older run's ".jpg" copy in this program folder) is never adopted: the saved
// background goes under the calendar. When our bitmap is still the wallpaper
// and the saved picture is unusable, a copy of it ("Calendar.bmp") becomes the
// background picture, stretched, but only when the last run put the
// background back without the calendar; after a run that was killed the
// saved background stays (the colour, when its picture is gone), so two
// months never mix.
void SetUpDesktopCalendar();
