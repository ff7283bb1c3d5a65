#pragma once
// The live option values of the program. Every option is held by one control
// of the options window; this object holds one field per such control, named
// after it and shaped like it (a spin box keeps its limits, a fixed list its
// items), so the dialog's controls can edit it directly and every other window
// reads the options from here. A second layer holds the cached copies and the
// values that have no control (CalendarSettings, the three list fonts, ...).
//
// LoadOptions moves the registry values (keys Options and Options\Calendar)
// into the fields, SaveOptions writes them back, CacheOptionValues refreshes
// CalendarSettings from the fields. Main thread only.
#include "platform/core/TColor.h"
#include "platform/core/TDateTime.h"
#include "platform/core/TFont.h"

#include <QString>
#include <QStringList>
#include <functional>

// A spin box's value: it never leaves its limits; a value outside them is
// clamped, as the box does when it is set from code.
class TSpinValue
{
public:
    TSpinValue(int minValue, int maxValue, int value) : m_min(minValue), m_max(maxValue) { *this = value; }
    TSpinValue& operator=(int value);
    operator int() const { return m_value; }
    int Value() const { return m_value; }
    int MinValue() const { return m_min; }
    int MaxValue() const { return m_max; }

private:
    int m_min, m_max, m_value = 0;
};

// A fixed list's selection: an index into its items, or -1 for no selection.
// An index outside the items selects nothing, as the list does.
class TListIndex
{
public:
    TListIndex(QStringList items, int index) : m_items(std::move(items)) { *this = index; }
    TListIndex& operator=(int index);
    operator int() const { return m_index; }
    int ItemIndex() const { return m_index; }
    const QStringList& Items() const { return m_items; }
    // Replaces the items; the selection stays when it is still one of them.
    void SetItems(const QStringList& items);
    QString Text() const { return m_index >= 0 ? m_items[m_index] : QString(); }

private:
    QStringList m_items;
    int m_index = -1;
};

// The calendar rectangle over the options preview, in preview pixels; it is
// never smaller than 40 by 40.
struct TAreaBox
{
    static constexpr int MinSize = 40;
    int Left = 110, Top = 21, Width = 169, Height = 193;
    void SetBounds(int left, int top, int width, int height);
};

// The desktop calendar values as the wallpaper renderer, the desktop calendar
// and the calendar printing read them, named after their registry values.
struct TCalendarSettings
{
    QString WorkDays; // seven "1"/"0", Sunday first
    int BackgroundMode = 0; // 0 none, 1 picture, 2 picture folder
    QString BackgroundPicturePath, BackgroundFolderPath, FolderPictureName;
    TColor BackgroundColor = clWhite;
    int BackgroundPicturePosition = 0;
    bool EnableRotation = false;
    int RotationValue = 5, RotationValueType = 1;
    double ChangerTime = -700000.0; // when the next folder picture is due; -700000.0 is "not set"
    bool ShowOnPrimaryMonitor = true;
    int CalendarLeft = 0, CalendarTop = 0, CalendarWidth = 0, CalendarHeight = 0;
    int CellMode = 0; // 0 skin, 1 picture, 2 colour
    int CellSkin = 0;
    QString CellPicturePath;
    TColor CellColor = 0x999999;
    bool ShowWeekNumbers = true;
    int CellSpacing = 0, CellBorder = 0, CellTransparency = 0, CellBorderTransparency = 0;
    bool DrawShadows = true;
    TColor ShadowColor = clBlack;
    int ShadowHorOffset = 0, ShadowVertOffset = 0, ShadowTransparency = 0;
    QString CaptionFontName;
    int CaptionFontSize = 10;
    TColor CaptionFontColor = clWindowText, CaptionHolidayColor = clWindowText;
    bool CaptionShadowed = false, CaptionBold = false, CaptionItalic = false, CaptionUnderline = false;
    QString RecordFontName;
    int RecordFontSize = 10;
    TColor RecordFontColor = clWindowText;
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

class TOptionValues
{
public:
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
    // The background group of CalendarSettings from the fields.
    void CacheBackgroundValues();

    // Choice groups: the number as stored (any other number picks the
    // fallback the group has) and the number of the chosen button.
    void ChooseBackgroundMode(int mode); // 1 Picture, 2 Pictures Folder, else None
    int BackgroundMode() const;
    void ChooseCellMode(int mode); // 0 Cell Skin, 1 Cell Image, else Cell Color
    int CellMode() const;
    void ChooseMonitor(bool primary);

    // WorkDays text (seven "1"/"0", Sunday first) to and from the seven boxes,
    // in the box order WeekStartsOnSunday gives.
    QString WorkDaysText() const;
    void SetWorkDays(const QString& text);

    // The text of a font box: the name, ", " and the size.
    static QString FontBoxText(const TFont& font);
    static const QStringList& FontSizeItems();
    static const QStringList& DesignSkinNames();

    // --- General ---
    bool cxCheckBox1 = true;   // "Run Morvanta at Windows startup" (the autostart entry, not stored)
    bool cxCheckBox2 = true;   // Splash
    bool cxCheckBox3 = true;   // Open
    bool cxCheckBox6 = true;   // DeleteConfirmation
    bool cxCheckBox29 = false; // MinimizeToTray2
    bool cxCheckBox4 = true;   // MinimizeToTray
    QString cxTextEdit1;       // Hotkey
    bool cxCheckBox31 = true;  // AutoCheckUpdates
    bool cxCheckBox32 = false; // UseProxy
    QString cxTextEdit2;       // ProxyAddress
    TSpinValue cxSpinEdit13{0, 999999999, 0}; // ProxyPort

    // --- Calendar: work week and grid columns ---
    // WorkDays; Sunday to Saturday when WeekStartsOnSunday, else Monday to Sunday.
    bool cxCheckBox19 = false, cxCheckBox20 = true, cxCheckBox21 = true, cxCheckBox22 = true,
         cxCheckBox23 = true, cxCheckBox24 = true, cxCheckBox25 = false;
    bool WeekStartsOnSunday = true;
    bool cxCheckBox26 = true; // "Title": always shown
    bool cxCheckBox27 = true; // Column1
    TListIndex cxComboBox5{{"Automatic", "Date", "Time", "Date and Time"}, 0}; // Column1Mode
    bool cxCheckBox28 = true; // Column2
    TListIndex cxComboBox7{{"Automatic", "Date", "Time", "Date and Time"}, 0}; // Column2Mode
    bool cxCheckBox33 = true; // Column3

    // --- Text editor: defaults of new notes ---
    QString cxButtonEdit6;      // shows TextEditorFont
    bool cxCheckBox15 = false;  // AddBackground
    bool cxCheckBox17 = false;  // AddBackgroundColor
    TColor cxColorComboBox7 = clNone; // BackgroundColor (of Options)
    bool cxCheckBox18 = false;  // AddBackgroundPicture
    QString cxButtonEdit7;      // BackgroundPicture
    TListIndex cxComboBox8{{"Tiles", "Stretched", "Center", "Fixed Tiles", "Top Left", "Top Right",
                            "Bottom Left", "Bottom Right"},
                           0}; // PicturePosition
    TSpinValue cxSpinEdit9{0, 100, 5};  // PTop
    TSpinValue cxSpinEdit10{0, 100, 5}; // PBottom
    TSpinValue cxSpinEdit11{0, 100, 5}; // PLeft
    TSpinValue cxSpinEdit12{0, 100, 5}; // PRight

    // --- Fonts of the main window's lists ---
    QString cxButtonEdit8;  // shows CalendarFont
    QString cxButtonEdit11; // shows RecordsListFont

    // --- Desktop ---
    bool cxRadioButton1 = false; // "None"
    bool cxRadioButton2 = true;  // "Picture"
    bool cxRadioButton3 = false; // "Pictures Folder"
    QString cxButtonEdit1;       // BackgroundPicturePath
    QString cxButtonEdit2;       // BackgroundFolderPath
    QString cxPopupEdit1;        // FolderPictureName
    TColor cxColorComboBox6 = clWhite; // BackgroundColor (of Options\Calendar)
    TListIndex cxComboBox3{{"Stretch", "Center", "Fit To Screen", "Fill Screen", "Tile"}, 0}; // BackgroundPicturePosition
    bool cxCheckBox5 = false;    // EnableRotation
    TSpinValue cxSpinEdit1{1, 100, 5}; // RotationValue
    TListIndex cxComboBox2{{"Seconds", "Minutes", "Hours", "Days"}, 1}; // RotationValueType
    bool cxRadioButton4 = true;  // ShowOnPrimaryMonitor yes
    bool cxRadioButton5 = false; // ShowOnPrimaryMonitor no
    TAreaBox CalendarAreaPB;     // CalendarLeft, CalendarTop, CalendarWidth, CalendarHeight

    // --- Calendar cells and shadows ---
    bool cxRadioButton7 = true;  // "Cell Skin"
    bool cxRadioButton8 = false; // "Cell Image"
    bool cxRadioButton9 = false; // "Cell Color"
    TListIndex cxComboBox9{QStringList{"Use program skin"} + DesignSkinNames(), 0}; // CellSkin
    QString cxButtonEdit3;       // CellPicturePath
    TColor cxColorComboBox1 = 0x999999; // CellColor
    bool cxCheckBox30 = true;    // ShowWeekNumbers
    TSpinValue cxSpinEdit2{0, 100, 1};   // CellSpacing
    TSpinValue cxSpinEdit3{0, 100, 1};   // CellBorder
    TSpinValue cxSpinEdit4{0, 100, 64};  // CellTransparency
    TSpinValue cxSpinEdit5{0, 100, 50};  // CellBorderTransparency
    bool cxCheckBox16 = true;    // DrawShadows
    TSpinValue cxSpinEdit6{-100, 100, 8}; // ShadowHorOffset
    TSpinValue cxSpinEdit7{-100, 100, 8}; // ShadowVertOffset
    TColor cxColorComboBox2 = clBlack;    // ShadowColor
    TSpinValue cxSpinEdit8{0, 100, 80};   // ShadowTransparency

    // --- Desktop calendar fonts ---
    QString cxFontNameComboBox1 = QStringLiteral("Arial"); // CaptionFont name
    QString cxComboBox4 = QStringLiteral("10");            // CaptionFont size, as text (items FontSizeItems)
    TColor cxColorComboBox3 = 0x00FAFA;                    // CaptionFont colour
    TColor cxColorComboBox4 = 0x0066FF;                    // CaptionHolidayColor
    bool cxCheckBox7 = true;   // CaptionShadowed
    bool cxCheckBox8 = true;   // caption bold
    bool cxCheckBox9 = false;  // caption italic
    bool cxCheckBox10 = false; // caption underline
    QString cxFontNameComboBox2 = QStringLiteral("Arial"); // RecordFont name
    QString cxComboBox6 = QStringLiteral("10");            // RecordFont size, as text
    TColor cxColorComboBox5 = clWhite;                     // RecordFont colour
    bool cxCheckBox11 = true;  // RecordShadowed
    bool cxCheckBox12 = false; // record bold
    bool cxCheckBox13 = false; // record italic
    bool cxCheckBox14 = false; // record underline

    // --- Cached values and values without a control ---
    TCalendarSettings CalendarSettings;
    TFont TextEditorFont;  // default font of new notes
    TFont CalendarFont;    // the date navigator's font
    TFont RecordsListFont; // the records grid's font
    bool ShowTips = true;
    TDateTime UpdateChecked; // day of the last successful update check; zero for never
    int NotRemindVersion = 0;

    bool FirstRun = false;
    bool UpdatingControls = false; // set while code fills the fields in bulk
    quint16 HotKeyAtom = 0;        // our hot key's identifier; 0 until a registration was tried
    int FolderPictureIndex = -1;

private:
    // The box of a day, counted from Sunday.
    bool TOptionValues::*WorkDayBox(int sundayFirstIndex) const;
};
