#pragma once
// The live option values of the program. Every option has one field here,
// named after what it means (its registry value where it has one); the
// options window's controls edit these fields directly and every other window
// reads the options from here. Which control, registry value, first-run value
// and limits belong to a field is written once, in the option catalogue
// (OptionCatalogue.h); loading, saving, caching and the first-run defaults
// all work from it. A second layer holds the cached desktop calendar values
// (CalendarSettings) and the values that have no control.
//
// LoadOptions moves the registry values (keys Options and Options\Calendar)
// into the fields, SaveOptions writes them back, CacheOptionValues refreshes
// CalendarSettings from the fields. Main thread only.
#include "platform/core/TColor.h"
#include "platform/core/SystemLocale.h"
#include "platform/core/TDateTime.h"
#include "platform/core/TFont.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// A spin box's value: it never leaves its limits; a value outside them is
// clamped, as the box does when it is set from code. The limits come from the
// option catalogue.
class TSpinValue
{
public:
    TSpinValue() = default;
    TSpinValue(int minValue, int maxValue, int value) : m_min(minValue), m_max(maxValue) { *this = value; }
    TSpinValue& operator=(int value);
    operator int() const { return m_value; }
    int Value() const { return m_value; }
    int MinValue() const { return m_min; }
    int MaxValue() const { return m_max; }
    // New limits; the value is held within them.
    void SetLimits(int minValue, int maxValue);

private:
    int m_min = 0, m_max = 0, m_value = 0;
};

// A fixed list's selection: an index into its items, or -1 for no selection.
// An index outside the items selects nothing, as the list does, unless the
// list keeps any index: a list whose items are found at run time (the skins)
// keeps a stored choice that this run does not offer, so it is never lost.
class TListIndex
{
public:
    enum class TRange { ItemsOnly, AnyIndex };
    TListIndex() = default;
    TListIndex(QStringList items, int index, TRange range = TRange::ItemsOnly)
        : m_items(std::move(items)), m_range(range)
    {
        *this = index;
    }
    TListIndex& operator=(int index);
    operator int() const { return m_index; }
    int ItemIndex() const { return m_index; }
    const QStringList& Items() const { return m_items; }
    // Replaces the items; the selection stays when it is still one of them.
    void SetItems(const QStringList& items);
    void SetRange(TRange range) { m_range = range; }
    // The selected item's text; empty for no selection or an index beyond the items.
    QString Text() const { return m_items.value(m_index); }

private:
    QStringList m_items;
    TRange m_range = TRange::ItemsOnly;
    int m_index = -1;
};

// The calendar rectangle over the options preview, in preview pixels; it is
// never smaller than 40 by 40.
struct TAreaBox
{
    static constexpr int MinSize = 40;
    int Left = 0, Top = 0, Width = MinSize, Height = MinSize;
    void SetBounds(int left, int top, int width, int height);
};

// A desktop calendar font as its group of controls holds it: the font-name
// box, the size box (a text; one that is no whole number counts as 10), the
// colour box and the three style boxes.
struct TDesktopFontBoxes
{
    QString Name;
    QString SizeText;
    TColor Color = clWindowText;
    bool Bold = false, Italic = false, Underline = false;
    // SizeText as a number; 10 when it is no whole number.
    int Size() const;
    bool operator==(const TDesktopFontBoxes&) const = default;
};

// The numbers of the two choice groups, as stored.
enum TBackgroundMode : int { bmNone = 0, bmPicture = 1, bmPicturesFolder = 2 };
enum TCellMode : int { cmCellSkin = 0, cmCellImage = 1, cmCellColor = 2 };

// The desktop calendar values as the wallpaper renderer, the desktop calendar
// and the calendar printing read them, named after their registry values.
// CacheOptionValues fills it from the option fields.
struct TCalendarSettings
{
    static constexpr double ChangerTimeNotSet = -700000.0;

    QString WorkDays; // seven "1"/"0", Sunday first
    int BackgroundMode = bmNone;
    QString BackgroundPicturePath, BackgroundFolderPath, FolderPictureName;
    TColor BackgroundColor = clNone;
    int BackgroundPicturePosition = 0;
    bool EnableRotation = false;
    int RotationValue = 0, RotationValueType = 0;
    double ChangerTime = ChangerTimeNotSet; // when the next folder picture is due
    bool ShowOnPrimaryMonitor = false;
    int CalendarLeft = 0, CalendarTop = 0, CalendarWidth = 0, CalendarHeight = 0;
    int CellMode = cmCellSkin;
    int CellSkin = 0;
    QString CellPicturePath;
    TColor CellColor = clNone;
    bool ShowWeekNumbers = false;
    int CellSpacing = 0, CellBorder = 0, CellTransparency = 0, CellBorderTransparency = 0;
    bool DrawShadows = false;
    TColor ShadowColor = clBlack;
    int ShadowHorOffset = 0, ShadowVertOffset = 0, ShadowTransparency = 0;
    QString CaptionFontName;
    int CaptionFontSize = 0;
    TColor CaptionFontColor = clNone, CaptionHolidayColor = clNone;
    bool CaptionShadowed = false, CaptionBold = false, CaptionItalic = false, CaptionUnderline = false;
    QString RecordFontName;
    int RecordFontSize = 0;
    TColor RecordFontColor = clNone;
    bool RecordShadowed = false, RecordBold = false, RecordItalic = false, RecordUnderline = false;
};

// What the option load needs from the desktop calendar and the screen. The
// desktop calendar installs its picture-folder list here; a hook left empty
// has the behaviour given with it.
struct TOptionHooks
{
    // Loads the folder's picture list (and its thumbnails). Empty: nothing.
    std::function<void(const QString& folder)> LoadFolderPictures;
    // The index of a picture in the loaded list, or -1, and its list text.
    // Empty: the stored name counts as found at index -1, so no fallback
    // replaces a folder choice while no list exists.
    std::function<int(const QString& name, QString& itemText)> FindFolderPicture;
    // The number of monitors. Empty: the screens Qt knows.
    std::function<int()> MonitorCount;
};
TOptionHooks& OptionHooks();
// The number of monitors: the hook's, else the screens Qt knows (1 without an
// application).
int CurrentMonitorCount();

// Whether a locale's weeks are laid out from Sunday: every first day but
// Monday (a Saturday start gets the Sunday layout), as the desktop calendar
// lays out its month.
bool LocaleWeekStartsOnSunday(const QLocale& locale = SystemLocale());

class TOptionValues
{
public:
    // Every field at its first value from the catalogue (texts empty).
    TOptionValues();

    // Registry to fields, then CacheOptionValues; writes everything back when
    // it had to correct a value (lost folder picture, missing second monitor).
    // Callers hold UpdatingControls around it.
    void LoadOptions();
    // CacheOptionValues, then every value of Options and Options\Calendar.
    // A failed write is shown (standard exception box); returns false then.
    bool SaveOptions();
    // CalendarSettings from the fields (ChangerTime stays).
    void CacheOptionValues();
    // The desktop calendar values as the fields hold them now, before any
    // OK or Apply: CalendarSettings with the fields cached into a copy.
    TCalendarSettings DialogCalendarSettings() const;

    // Choice groups: any number the group does not know picks its fallback
    // ("None" for the background, "Cell Color" for the cells).
    void ChooseBackgroundMode(int mode);
    void ChooseCellMode(int mode);
    void ChooseMonitor(bool primary) { ShowOnPrimaryMonitor = primary; }

    // WorkDays text (seven "1"/"0", Sunday first) to and from the seven boxes,
    // in the box order WeekStartsOnSunday gives.
    QString WorkDaysText() const;
    void SetWorkDays(const QString& text);

    // The text of a font box: the name, ", " and the size.
    static QString FontBoxText(const TFont& font);
    static const QStringList& FontSizeItems();
    // The cell-skin list: "Use program skin", then every skin name in the
    // skins' order. FillCellSkinList puts it on CellSkin.
    static QStringList CellSkinItems();
    void FillCellSkinList();

    // --- General ---
    bool RunAtStartup = false; // shows whether the autostart entry exists; not stored
    bool Splash = false;
    bool Open = false;
    bool DeleteConfirmation = false;
    bool MinimizeToTray2 = false;
    bool MinimizeToTray = false;
    QString Hotkey;
    bool AutoCheckUpdates = false;
    bool UseProxy = false;
    QString ProxyAddress;
    TSpinValue ProxyPort;

    // --- Calendar: work week and grid columns ---
    // Sunday to Saturday when WeekStartsOnSunday, else Monday to Sunday.
    std::array<bool, 7> WorkDayBoxes{};
    bool WeekStartsOnSunday = true; // set from the locale by the options window
    bool TitleColumn = false; // the title column: always ticked
    bool Column1 = false;
    TListIndex Column1Mode;
    bool Column2 = false;
    TListIndex Column2Mode;
    bool Column3 = false;

    // --- Text editor: defaults of new notes ---
    TFont TextEditorFont;
    bool AddBackground = false;
    bool AddBackgroundColor = false;
    TColor NoteBackgroundColor = clNone; // "BackgroundColor" of Options
    bool AddBackgroundPicture = false;
    QString BackgroundPicture;
    TListIndex PicturePosition;
    TSpinValue PTop, PBottom, PLeft, PRight;

    // --- Fonts of the main window's lists ---
    TFont CalendarFont;    // the date navigator's font
    TFont RecordsListFont; // the records grid's font

    // --- Desktop ---
    int BackgroundMode = bmNone;
    QString BackgroundPicturePath;
    QString BackgroundFolderPath;
    QString FolderPictureName; // the current picture's list text
    TColor BackgroundColor = clNone; // "BackgroundColor" of Options\Calendar
    TListIndex BackgroundPicturePosition;
    bool EnableRotation = false;
    TSpinValue RotationValue;
    TListIndex RotationValueType;
    bool ShowOnPrimaryMonitor = false;
    TAreaBox CalendarAreaPB;

    // --- Calendar cells and shadows ---
    int CellMode = cmCellSkin;
    TListIndex CellSkin;
    QString CellPicturePath;
    TColor CellColor = clNone;
    bool ShowWeekNumbers = false;
    TSpinValue CellSpacing, CellBorder, CellTransparency, CellBorderTransparency;
    bool DrawShadows = false;
    TSpinValue ShadowHorOffset, ShadowVertOffset;
    TColor ShadowColor = clBlack;
    TSpinValue ShadowTransparency;

    // --- Desktop calendar fonts ---
    TDesktopFontBoxes CaptionFont;
    TColor CaptionHolidayColor = clNone;
    bool CaptionShadowed = false;
    TDesktopFontBoxes RecordFont;
    bool RecordShadowed = false;

    // --- Cached values and values without a control ---
    TCalendarSettings CalendarSettings;
    bool ShowTips = false;
    TDateTime UpdateChecked; // day of the last successful update check; zero for never
    int NotRemindVersion = 0;

    bool FirstRun = false;
    bool UpdatingControls = false; // set while code fills the fields in bulk
    quint16 HotKeyAtom = 0;        // our hot key's identifier; 0 until a registration was tried
    QString HeldHotkey;            // the text of the key registered now; empty for none
    int FolderPictureIndex = -1;

private:
    // The box of a day, counted from Sunday.
    bool& WorkDayBox(int sundayFirstIndex);
    bool WorkDayBox(int sundayFirstIndex) const;
};
