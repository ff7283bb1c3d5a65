/*
 * Describes options as rows of a static table and carries values between the registry, the option
 * fields and the cached calendar settings, one row at a time. Every operation visits the row's
 * kind and follows its member pointers, so a new option of an existing kind needs a row but no new
 * code here. On loading, a value goes from TOptionReader through ReadOptionRow into the field, and
 * CacheOptionRow copies it on. On saving, OptionStoredValue prefers the cached copy and
 * WriteOptionRow picks the registry type from the QVariant's type. So SetInitialValue has to run
 * before values are read, to set limits and list items, and an edited field has to be cached
 * before it is written.
 */
#include "options/OptionCatalogue.h"

#include "app/settings/RegistryFunctions.h"
#include "platform/core/FontText.h"
#include "platform/core/ProgramFolder.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryError.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

using V = TOptionValues;
using C = TCalendarSettings;
// Short names keep the table rows narrow. A row's key has to match the key its reader or writer
// was opened on, since the row functions below use the value name alone.
constexpr TOptionKey O = TOptionKey::Options;
constexpr TOptionKey K = TOptionKey::Calendar;
constexpr TOptionGroup Background = TOptionGroup::DesktopBackground;
constexpr TOptionGroup Area = TOptionGroup::CalendarArea;
constexpr TOptionGroup Cells = TOptionGroup::Cells;
// Used by the CellSkin row alone; the other list rows keep the default range, ItemsOnly.
constexpr TListIndex::TRange AnyIndex = TListIndex::TRange::AnyIndex;

// Shared by both column rows, so an index means the same in each. The index is what gets stored: 0
// is "Automatic", 2 is "Time". Reordering the items would change the meaning of values already in
// the registry.
QStringList columnModes() { return {"Automatic", "Date", "Time", "Date and Time"}; }

// The rows are filled by position, so their values follow the field order of TOptionRow and of
// each kind. In a number row the order is minimum, maximum, first-run value: RotationValue's 1,
// 100, 5 allows 1 to 100 and starts at 5. RotationValueType starts at index 1, "Minutes", which
// makes the first-run interval five minutes. The work days "0111110" start with Sunday and so tick
// Monday to Friday.
std::vector<TOptionRow> buildCatalogue()
{
    // Group and rule come last and may be left out, giving General and Plain. A rule can't be
    // given without a group before it, which is why the two unstored rows carry an empty {} in
    // that place.
    return {
        // Controls without a registry value.
        {"RunAtStartup", "cxCheckBox1", O, "", TYesNoOption{&V::RunAtStartup, true}, {}, TLoadRule::NotStored},
        {"TitleColumn", "cxCheckBox26", O, "", TYesNoOption{&V::TitleColumn, true}, {}, TLoadRule::NotStored},

        // Options, in the order they are written.
        {"Splash", "cxCheckBox2", O, "Splash", TYesNoOption{&V::Splash, true}},
        {"Open", "cxCheckBox3", O, "Open", TYesNoOption{&V::Open, true}},
        {"MinimizeToTray", "cxCheckBox4", O, "MinimizeToTray", TYesNoOption{&V::MinimizeToTray, true}},
        {"MinimizeToTray2", "cxCheckBox29", O, "MinimizeToTray2", TYesNoOption{&V::MinimizeToTray2, false}},
        {"DeleteConfirmation", "cxCheckBox6", O, "DeleteConfirmation", TYesNoOption{&V::DeleteConfirmation, true}},
        {"Hotkey", "cxTextEdit1", O, "Hotkey", TTextOption{&V::Hotkey}},
        {"ShowTips", "", O, "ShowTips", TYesNoOption{&V::ShowTips, true}},
        {"AutoCheckUpdates", "cxCheckBox31", O, "AutoCheckUpdates", TYesNoOption{&V::AutoCheckUpdates, true}},
        {"UseProxy", "cxCheckBox32", O, "UseProxy", TYesNoOption{&V::UseProxy, false}},
        {"ProxyAddress", "cxTextEdit2", O, "ProxyAddress", TTextOption{&V::ProxyAddress}},
        {"ProxyPort", "cxSpinEdit13", O, "ProxyPort", TNumberOption{&V::ProxyPort, 0, 999999999, 0}},
        {"UpdateChecked", "", O, "UpdateChecked", TDateOption{&V::UpdateChecked}},
        {"NotRemindVersion", "", O, "NotRemindVersion", TIntegerOption{&V::NotRemindVersion, 0}},
        {"TextEditorFont", "cxButtonEdit6", O, "TextEditorFont", TFontOption{&V::TextEditorFont, true}},
        {"AddBackground", "cxCheckBox15", O, "AddBackground", TYesNoOption{&V::AddBackground, false}},
        {"NoteBackgroundColor", "cxColorComboBox7", O, "BackgroundColor", TColourOption{&V::NoteBackgroundColor, clNone}},
        {"AddBackgroundColor", "cxCheckBox17", O, "AddBackgroundColor", TYesNoOption{&V::AddBackgroundColor, false}},
        {"BackgroundPicture", "cxButtonEdit7", O, "BackgroundPicture", TTextOption{&V::BackgroundPicture}},
        {"AddBackgroundPicture", "cxCheckBox18", O, "AddBackgroundPicture", TYesNoOption{&V::AddBackgroundPicture, false}},
        {"PicturePosition", "cxComboBox8", O, "PicturePosition",
         TListOption{&V::PicturePosition, [] { return QStringList{"Tiles", "Stretched", "Center", "Fixed Tiles",
                                                                  "Top Left", "Top Right", "Bottom Left",
                                                                  "Bottom Right"}; }, 0}},
        {"PTop", "cxSpinEdit9", O, "PTop", TNumberOption{&V::PTop, 0, 100, 5}},
        {"PBottom", "cxSpinEdit10", O, "PBottom", TNumberOption{&V::PBottom, 0, 100, 5}},
        {"PLeft", "cxSpinEdit11", O, "PLeft", TNumberOption{&V::PLeft, 0, 100, 5}},
        {"PRight", "cxSpinEdit12", O, "PRight", TNumberOption{&V::PRight, 0, 100, 5}},
        {"CalendarFont", "cxButtonEdit8", O, "CalendarFont", TFontOption{&V::CalendarFont, false}},
        {"RecordsListFont", "cxButtonEdit11", O, "RecordsListFont", TFontOption{&V::RecordsListFont, false}},
        {"WorkDayBoxes", "cxCheckBox19, cxCheckBox20, cxCheckBox21, cxCheckBox22, cxCheckBox23, cxCheckBox24, cxCheckBox25",
         O, "WorkDays", TWorkDaysOption{"0111110", &C::WorkDays}},
        {"Column1", "cxCheckBox27", O, "Column1", TYesNoOption{&V::Column1, true}},
        {"Column2", "cxCheckBox28", O, "Column2", TYesNoOption{&V::Column2, true}},
        {"Column1Mode", "cxComboBox5", O, "Column1Mode", TListOption{&V::Column1Mode, columnModes, 0}},
        {"Column2Mode", "cxComboBox7", O, "Column2Mode", TListOption{&V::Column2Mode, columnModes, 0}},
        {"Column3", "cxCheckBox33", O, "Column3", TYesNoOption{&V::Column3, true}},

        // Options\Calendar: the desktop background, written also by SaveDesktopBackgroundSettings.
        {"BackgroundMode", "cxRadioButton1, cxRadioButton2, cxRadioButton3", K, "BackgroundMode",
         TChoiceOption{&V::BackgroundMode, bmPicture, 3, bmNone, &C::BackgroundMode}, Background},
        {"BackgroundPicturePath", "cxButtonEdit1", K, "BackgroundPicturePath",
         TTextOption{&V::BackgroundPicturePath, &C::BackgroundPicturePath}, Background},
        {"BackgroundFolderPath", "cxButtonEdit2", K, "BackgroundFolderPath",
         TTextOption{&V::BackgroundFolderPath, &C::BackgroundFolderPath}, Background},
        {"FolderPictureName", "cxPopupEdit1", K, "FolderPictureName",
         TTextOption{&V::FolderPictureName, &C::FolderPictureName}, Background, TLoadRule::FolderPicture},
        {"BackgroundColor", "cxColorComboBox6", K, "BackgroundColor",
         TColourOption{&V::BackgroundColor, 0xFFFFFF, &C::BackgroundColor}, Background},
        {"BackgroundPicturePosition", "cxComboBox3", K, "BackgroundPicturePosition",
         TListOption{&V::BackgroundPicturePosition,
                     [] { return QStringList{"Stretch", "Center", "Fit To Screen", "Fill Screen", "Tile"}; }, 0,
                     &C::BackgroundPicturePosition}, Background},
        {"EnableRotation", "cxCheckBox5", K, "EnableRotation",
         TYesNoOption{&V::EnableRotation, false, &C::EnableRotation}, Background, TLoadRule::RotationSwitch},
        {"RotationValue", "cxSpinEdit1", K, "RotationValue",
         TNumberOption{&V::RotationValue, 1, 100, 5, &C::RotationValue}, Background, TLoadRule::WithRotationSwitch},
        {"RotationValueType", "cxComboBox2", K, "RotationValueType",
         TListOption{&V::RotationValueType, [] { return QStringList{"Seconds", "Minutes", "Hours", "Days"}; }, 1,
                     &C::RotationValueType}, Background, TLoadRule::WithRotationSwitch},
        {"ChangerTime", "", K, "ChangerTime", TMomentOption{&C::ChangerTime, C::ChangerTimeNotSet}, Background,
         TLoadRule::ChangerTime},
        {"ShowOnPrimaryMonitor", "cxRadioButton4, cxRadioButton5", K, "ShowOnPrimaryMonitor",
         TYesNoOption{&V::ShowOnPrimaryMonitor, true, &C::ShowOnPrimaryMonitor}, Background, TLoadRule::Monitor},

        // The calendar area over the preview, written also by SaveCalendarArea.
        {"CalendarAreaPB.Left", "CalendarAreaPB", K, "CalendarLeft",
         TAreaOption{&TAreaBox::Left, 110, INT_MIN, &C::CalendarLeft}, Area},
        {"CalendarAreaPB.Top", "CalendarAreaPB", K, "CalendarTop",
         TAreaOption{&TAreaBox::Top, 21, INT_MIN, &C::CalendarTop}, Area},
        {"CalendarAreaPB.Width", "CalendarAreaPB", K, "CalendarWidth",
         TAreaOption{&TAreaBox::Width, 169, TAreaBox::MinSize, &C::CalendarWidth}, Area},
        {"CalendarAreaPB.Height", "CalendarAreaPB", K, "CalendarHeight",
         TAreaOption{&TAreaBox::Height, 193, TAreaBox::MinSize, &C::CalendarHeight}, Area},

        // Cells, shadows and the desktop calendar's fonts.
        {"CellMode", "cxRadioButton7, cxRadioButton8, cxRadioButton9", K, "CellMode",
         TChoiceOption{&V::CellMode, cmCellSkin, 3, cmCellColor, &C::CellMode}, Cells},
        {"CellSkin", "cxComboBox9", K, "CellSkin",
         TListOption{&V::CellSkin, &V::CellSkinItems, 0, &C::CellSkin, AnyIndex}, Cells},
        {"CellPicturePath", "cxButtonEdit3", K, "CellPicturePath",
         TTextOption{&V::CellPicturePath, &C::CellPicturePath, "SkinImages/Yellow.bmp"}, Cells},
        {"CellColor", "cxColorComboBox1", K, "CellColor", TColourOption{&V::CellColor, 0x999999, &C::CellColor}, Cells},
        {"ShowWeekNumbers", "cxCheckBox30", K, "ShowWeekNumbers",
         TYesNoOption{&V::ShowWeekNumbers, true, &C::ShowWeekNumbers}, Cells},
        {"CellSpacing", "cxSpinEdit2", K, "CellSpacing", TNumberOption{&V::CellSpacing, 0, 100, 1, &C::CellSpacing}, Cells},
        {"CellBorder", "cxSpinEdit3", K, "CellBorder", TNumberOption{&V::CellBorder, 0, 100, 1, &C::CellBorder}, Cells},
        {"CellTransparency", "cxSpinEdit4", K, "CellTransparency",
         TNumberOption{&V::CellTransparency, 0, 100, 64, &C::CellTransparency}, Cells},
        {"CellBorderTransparency", "cxSpinEdit5", K, "CellBorderTransparency",
         TNumberOption{&V::CellBorderTransparency, 0, 100, 50, &C::CellBorderTransparency}, Cells},
        {"DrawShadows", "cxCheckBox16", K, "DrawShadows", TYesNoOption{&V::DrawShadows, true, &C::DrawShadows}, Cells},
        {"ShadowColor", "cxColorComboBox2", K, "ShadowColor",
         TColourOption{&V::ShadowColor, 0x000000, &C::ShadowColor}, Cells},
        {"ShadowHorOffset", "cxSpinEdit6", K, "ShadowHorOffset",
         TNumberOption{&V::ShadowHorOffset, -100, 100, 8, &C::ShadowHorOffset}, Cells},
        {"ShadowVertOffset", "cxSpinEdit7", K, "ShadowVertOffset",
         TNumberOption{&V::ShadowVertOffset, -100, 100, 8, &C::ShadowVertOffset}, Cells},
        {"ShadowTransparency", "cxSpinEdit8", K, "ShadowTransparency",
         TNumberOption{&V::ShadowTransparency, 0, 100, 80, &C::ShadowTransparency}, Cells},
        {"CaptionFont", "cxFontNameComboBox1, cxComboBox4, cxColorComboBox3, cxCheckBox8, cxCheckBox9, cxCheckBox10",
         K, "CaptionFont",
         TDesktopFontOption{&V::CaptionFont, {"Arial", "10", 0x00FAFA, true, false, false}, &C::CaptionFontName,
                            &C::CaptionFontSize, &C::CaptionFontColor, &C::CaptionBold, &C::CaptionItalic,
                            &C::CaptionUnderline}, Cells},
        {"CaptionHolidayColor", "cxColorComboBox4", K, "CaptionHolidayColor",
         TColourOption{&V::CaptionHolidayColor, 0x0066FF, &C::CaptionHolidayColor}, Cells},
        {"CaptionShadowed", "cxCheckBox7", K, "CaptionShadowed",
         TYesNoOption{&V::CaptionShadowed, true, &C::CaptionShadowed}, Cells},
        {"RecordFont", "cxFontNameComboBox2, cxComboBox6, cxColorComboBox5, cxCheckBox12, cxCheckBox13, cxCheckBox14",
         K, "RecordFont",
         TDesktopFontOption{&V::RecordFont, {"Arial", "10", 0xFFFFFF, false, false, false}, &C::RecordFontName,
                            &C::RecordFontSize, &C::RecordFontColor, &C::RecordBold, &C::RecordItalic,
                            &C::RecordUnderline}, Cells},
        {"RecordShadowed", "cxCheckBox11", K, "RecordShadowed",
         TYesNoOption{&V::RecordShadowed, true, &C::RecordShadowed}, Cells},
    };
}

// The font object a desktop font group stands for.
TFont desktopFont(const TDesktopFontBoxes& boxes)
{
    TFont font;
    font.Name = boxes.Name;
    // The boxes keep the size as text, as in the table's "10", while a font object needs the
    // number; desktopBoxes converts it back with QString::number.
    font.Size = boxes.Size();
    font.Color = boxes.Color;
    font.Bold = boxes.Bold;
    font.Italic = boxes.Italic;
    font.Underline = boxes.Underline;
    return font;
}

// The reverse of desktopFont for these six attributes. The order in the braces has to follow the
// fields of TDesktopFontBoxes, the same order as the first-run fonts in the table.
TDesktopFontBoxes desktopBoxes(const TFont& font)
{
    return {font.Name, QString::number(font.Size), font.Color, font.Bold, font.Italic, font.Underline};
}

// The cached fields of a desktop font as a font object: a new font object with
// the name, size, colour and three styles (no strike-out, default character set).
TFont cachedDesktopFont(const TDesktopFontOption& o, const C& s)
{
    TFont font;
    font.Name = s.*o.CachedName;
    // The cached size is a number already, because CacheOptionRow converted the box text when it
    // filled the cache.
    font.Size = s.*o.CachedSize;
    font.Color = s.*o.CachedColor;
    font.Bold = s.*o.CachedBold;
    font.Italic = s.*o.CachedItalic;
    font.Underline = s.*o.CachedUnderline;
    return font;
}

// Finds the row whose kind holds exactly this member pointer, by a linear walk that stops at the
// first match. M is the full pointer type, so a search for an int member compares TIntegerOption
// and TChoiceOption rows and passes over TNumberOption rows, whose field is a TSpinValue.
template <class M>
const TOptionRow& findByField(M member)
{
    for (const TOptionRow& row : OptionCatalogue()) {
        const bool found = std::visit(
            [&](const auto& kind) {
                // Area, work-day and moment kinds have no Field member. The test drops the
                // comparison for them at compile time; without it the visitor would not compile
                // for every kind.
                if constexpr (requires { kind.Field; }) {
                    // Member pointers of different types can't be compared, so the comparison is
                    // compiled just for kinds whose Field has the type searched for.
                    if constexpr (std::is_same_v<std::decay_t<decltype(kind.Field)>, M>) return kind.Field == member;
                }
                return false;
            },
            row.Kind);
        if (found) return row;
    }
    // The caller names a real member in code, so a missing row is a mistake in the program and not
    // in the data. The lookup by name below returns null instead, as a name can be any text.
    throw std::logic_error("option field without a catalogue row");
}

} // namespace

// Gives the path below the product's own key; TOptionReader passes it through ProductSubKey before
// opening it.
QString OptionKeyPath(TOptionKey key) { return key == TOptionKey::Options ? OptionsSubKey : CalendarOptionsSubKey; }

const std::vector<TOptionRow>& OptionCatalogue()
{
    // Built at the first call and kept until the program ends, so it doesn't depend on the
    // start-up order of other globals. The vector is const and its rows stay in place, which lets
    // callers keep the references and pointers that the lookups return.
    static const std::vector<TOptionRow> rows = buildCatalogue();
    return rows;
}

// These overloads are the way into the template, which is local to this file. Looking up a field
// of another type, such as a QString or a TColor, takes a further overload here and in the header.
const TOptionRow& FindOptionRow(bool V::*field) { return findByField(field); }
const TOptionRow& FindOptionRow(int V::*field) { return findByField(field); }
const TOptionRow& FindOptionRow(TDateTime V::*field) { return findByField(field); }

// Compares the field name, not the value name, and case matters. "BackgroundColor" finds the
// calendar row, although NoteBackgroundColor is also stored under that value name in the other
// key. Area rows are found by their full name, such as "CalendarAreaPB.Left".
const TOptionRow* FindOptionRow(const QString& field)
{
    for (const TOptionRow& row : OptionCatalogue())
        if (field == QLatin1String(row.Field)) return &row;
    return nullptr;
}

// Prepares the field itself and leaves the cached copy alone, so CacheOptionRow is still needed
// afterwards. The exception is a moment, which lives in CalendarSettings and is set there
// directly. Area sides are raised to their minimum; Left and Top use INT_MIN, which bounds
// nothing, so Left starts at 110.
void SetInitialValue(V& values, const TOptionRow& row)
{
    std::visit(Overloaded{
                   [&](const TYesNoOption& o) { values.*o.Field = o.FirstRun; },
                   [&](const TNumberOption& o) {
                       (values.*o.Field).SetLimits(o.Min, o.Max);
                       // Assigned after SetLimits, so the value meets this row's limits and not
                       // whatever the spin value held before.
                       values.*o.Field = o.FirstRun;
                   },
                   [&](const TIntegerOption& o) { values.*o.Field = o.FirstRun; },
                   [&](const TAreaOption& o) { values.CalendarAreaPB.*o.Side = std::max(o.FirstRun, o.Min); },
                   [&](const TColourOption& o) { values.*o.Field = o.FirstRun; },
                   [&](const TListOption& o) {
                       TListIndex& list = values.*o.Field;
                       list.SetRange(o.Range);
                       // The items function runs at each call, so a list is filled with what the
                       // function returns at that moment.
                       list.SetItems(o.Items());
                       // The index comes last because it refers to the items and range just set;
                       // assigned earlier it would be judged against the old list.
                       list = o.FirstRun;
                   },
                   [&](const TTextOption& o) { (values.*o.Field).clear(); },
                   [&](const TChoiceOption& o) { values.*o.Field = o.FirstRun; },
                   [&](const TFontOption& o) { values.*o.Field = TFont(); },
                   [&](const TDesktopFontOption& o) { values.*o.Field = o.FirstRun; },
                   [&](const TWorkDaysOption& o) { values.SetWorkDays(QLatin1String(o.FirstRun)); },
                   [&](const TDateOption& o) { values.*o.Field = TDateTime(); },
                   [&](const TMomentOption& o) { values.CalendarSettings.*o.Cached = o.FirstRun; },
               },
               row.Kind);
}

void SetFirstRunValue(V& values, const TOptionRow& row)
{
    // Takes the rows that name a program file, here CellPicturePath alone. get_if gives null for
    // the other kinds, so the pointer has to be tested before its file name is looked at.
    if (const auto* text = std::get_if<TTextOption>(&row.Kind); text && text->FirstRunProgramFile) {
        const QString path = ProgramFolder::FilePath(QLatin1String(text->FirstRunProgramFile));
        // A missing file, or a folder of that name, leaves the field as it was; it is not cleared
        // here. After SetInitialValue that means an empty path.
        if (QFileInfo(path).isFile()) values.*text->Field = path;
        // Leaves before SetInitialValue, which would clear the path just set.
        return;
    }
    SetInitialValue(values, row);
}

// Copies one way, from the field to the cache. The target is a parameter of its own, so
// OptionStoredValue sees the result only when s is the CalendarSettings inside the same values
// object.
void CacheOptionRow(const V& values, C& s, const TOptionRow& row)
{
    std::visit(Overloaded{
                   [&](const TYesNoOption& o) {
                       // A null member pointer marks an option without a cached copy, and
                       // following it would be undefined behaviour. Area, choice, work-day and
                       // desktop font rows go untested because their kinds have no null default
                       // and each such row in the table names its cached fields.
                       if (o.Cached) s.*o.Cached = values.*o.Field;
                   },
                   [&](const TNumberOption& o) {
                       if (o.Cached) s.*o.Cached = values.*o.Field;
                   },
                   [&](const TIntegerOption&) {},
                   [&](const TAreaOption& o) { s.*o.Cached = values.CalendarAreaPB.*o.Side; },
                   [&](const TColourOption& o) {
                       if (o.Cached) s.*o.Cached = values.*o.Field;
                   },
                   [&](const TListOption& o) {
                       if (o.Cached) s.*o.Cached = values.*o.Field;
                   },
                   [&](const TTextOption& o) {
                       if (o.Cached) s.*o.Cached = values.*o.Field;
                   },
                   [&](const TChoiceOption& o) { s.*o.Cached = values.*o.Field; },
                   [&](const TFontOption&) {},
                   [&](const TDesktopFontOption& o) {
                       // One group of boxes spreads over six separate cached fields;
                       // cachedDesktopFont gathers them again when the font is stored.
                       const TDesktopFontBoxes& boxes = values.*o.Field;
                       s.*o.CachedName = boxes.Name;
                       // Size() turns the box text into the number the cache holds, so "10"
                       // becomes 10.
                       s.*o.CachedSize = boxes.Size();
                       s.*o.CachedColor = boxes.Color;
                       s.*o.CachedBold = boxes.Bold;
                       s.*o.CachedItalic = boxes.Italic;
                       s.*o.CachedUnderline = boxes.Underline;
                   },
                   [&](const TWorkDaysOption& o) { s.*o.Cached = values.WorkDaysText(); },
                   [&](const TDateOption&) {},
                   [&](const TMomentOption&) {}, // held only in CalendarSettings
               },
               row.Kind);
}

// Reads the field even where a cached copy exists, so between an edit and CacheOptionRow it can
// differ from OptionStoredValue.
QVariant OptionFieldValue(const V& values, const TOptionRow& row)
{
    if (!row.Stored()) return {};
    // Every branch wraps its result in a QVariant, as std::visit needs one return type. The type
    // inside matters too: WriteOptionRow chooses the registry type by it, so spin values, colours
    // and list indexes are turned into plain int first.
    return std::visit(Overloaded{
                          [&](const TYesNoOption& o) { return QVariant(values.*o.Field); },
                          [&](const TNumberOption& o) { return QVariant(int(values.*o.Field)); },
                          [&](const TIntegerOption& o) { return QVariant(values.*o.Field); },
                          [&](const TAreaOption& o) { return QVariant(values.CalendarAreaPB.*o.Side); },
                          [&](const TColourOption& o) { return QVariant(int(values.*o.Field)); },
                          [&](const TListOption& o) { return QVariant(int(values.*o.Field)); },
                          [&](const TTextOption& o) { return QVariant(values.*o.Field); },
                          [&](const TChoiceOption& o) { return QVariant(values.*o.Field); },
                          [&](const TFontOption& o) { return QVariant(FontToString(values.*o.Field)); },
                          [&](const TDesktopFontOption& o) {
                              // The boxes are turned into a font object first, so that both kinds
                              // of font are stored in the same text form.
                              return QVariant(FontToString(desktopFont(values.*o.Field)));
                          },
                          [&](const TWorkDaysOption&) { return QVariant(values.WorkDaysText()); },
                          [&](const TDateOption& o) { return QVariant((values.*o.Field).ToDayNumber()); },
                          [&](const TMomentOption& o) { return QVariant(values.CalendarSettings.*o.Cached); },
                      },
                      row.Kind);
}

// Decides what is saved. If CellBorder's field goes from 1 to 3 without CacheOptionRow being run,
// the cached 1 is still what this returns.
QVariant OptionStoredValue(const V& values, const TOptionRow& row)
{
    if (!row.Stored()) return {};
    const C& s = values.CalendarSettings;
    // The cached field where the row has one, else an invalid QVariant.
    const auto cached = [&](auto member) { return member ? QVariant(s.*member) : QVariant(); };
    // The last lambda is generic and catches the kinds not named: integers, list fonts, dates and
    // moments. They give an invalid QVariant and so fall through to OptionFieldValue, which for a
    // moment reads the cached settings anyway. The colour branch converts to int itself, because
    // the helper would wrap a TColor as it stands.
    const QVariant fromCache =
        std::visit(Overloaded{
                       [&](const TYesNoOption& o) { return cached(o.Cached); },
                       [&](const TNumberOption& o) { return cached(o.Cached); },
                       [&](const TAreaOption& o) { return cached(o.Cached); },
                       [&](const TColourOption& o) { return o.Cached ? QVariant(int(s.*o.Cached)) : QVariant(); },
                       [&](const TListOption& o) { return cached(o.Cached); },
                       [&](const TTextOption& o) { return cached(o.Cached); },
                       [&](const TChoiceOption& o) { return cached(o.Cached); },
                       [&](const TDesktopFontOption& o) { return QVariant(FontToString(cachedDesktopFont(o, s))); },
                       [&](const TWorkDaysOption& o) { return cached(o.Cached); },
                       [&](const auto&) { return QVariant(); },
                   },
                   row.Kind);
    // Validity is the test, not emptiness: a cached empty path is a valid QVariant holding an
    // empty string, so it is stored as empty and the field doesn't replace it.
    return fromCache.isValid() ? fromCache : OptionFieldValue(values, row);
}

// --- Reading and writing ---

struct TOptionReader::Impl
{
    TRegistry reg;
    // Stays false when the key can't be opened; hasType looks at it before it asks the registry
    // anything.
    bool open = false;
};

TOptionReader::TOptionReader(TOptionKey key) : m(std::make_unique<Impl>())
{
    // A false result is kept and not reported. The reader then behaves as if the key were empty:
    // Int returns its default, Text an empty string and Moment no value.
    m->open = m->reg.OpenKey(ProductSubKey(OptionKeyPath(key)), true);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
TOptionReader::~TOptionReader() = default;

namespace {

// Checks the stored type before a read, so a value of the wrong type counts as missing without an
// exception being raised.
bool hasType(TRegistry& reg, bool open, const QString& name, TRegDataType type)
{
    if (!open) return false;
    const TRegDataType stored = reg.GetDataType(name);
    // An expandable string is accepted where a plain string is wanted; the other types have to
    // match exactly.
    return stored == type || (type == rdString && stored == rdExpandString);
}

// The last moment a date can hold (9999-12-31 23:59:59.999).
constexpr double LastDate = 2958465.99999999;

} // namespace

// Tells a stored number from a default, which the result of Int alone can't show.
bool TOptionReader::HasInteger(const QString& name) { return hasType(m->reg, m->open, name, rdInteger); }

// The default covers a closed key, a missing value, another type and a failed read alike. Bool in
// the header builds on this, so a stored 7 reads as yes.
int TOptionReader::Int(const QString& name, int def)
{
    if (!HasInteger(name)) return def;
    try {
        return m->reg.ReadInteger(name);
    } catch (const ERegistryException&) {
        return def; // changed by another process in between, or of another size
    }
}

// A stored empty text and a missing one give the same result.
QString TOptionReader::Text(const QString& name)
{
    if (!hasType(m->reg, m->open, name, rdString)) return {};
    try {
        return m->reg.ReadString(name);
    } catch (const ERegistryException&) {
        return {};
    }
}

std::optional<double> TOptionReader::Moment(const QString& name)
{
    if (!hasType(m->reg, m->open, name, rdBinary)) return std::nullopt;
    double value = NAN;
    try {
        value = m->reg.ReadFloat(name);
    } catch (const ERegistryException&) {
        return std::nullopt;
    }
    // The finite test is needed besides the range, because both comparisons are false for NaN and
    // would let it through. The lower bound is inclusive, so a stored ChangerTimeNotSet is read
    // back as itself and not treated as damaged.
    if (!std::isfinite(value) || value < TCalendarSettings::ChangerTimeNotSet || value > LastDate) return std::nullopt;
    return value;
}

// The reader has to be open on the row's key, as the key isn't checked here. "BackgroundColor"
// exists in both keys, so the wrong reader would fetch another option's colour. The cached copy
// isn't updated, except for moments.
void ReadOptionRow(TOptionReader& r, V& values, const TOptionRow& row)
{
    if (!row.Stored()) return;
    const QString name = QLatin1String(row.ValueName);
    // What a missing value becomes depends on the kind. Numbers, colours, lists, choices and
    // yes/no take the table's first-run value, while texts become empty and work days are all
    // unticked, not set to "0111110". Area sides are also held at their minimum, so a stored width
    // below MinSize is raised to it.
    std::visit(Overloaded{
                   [&](const TYesNoOption& o) { values.*o.Field = r.Bool(name, o.FirstRun); },
                   [&](const TNumberOption& o) { values.*o.Field = r.Int(name, o.FirstRun); },
                   [&](const TIntegerOption& o) { values.*o.Field = r.Int(name, o.FirstRun); },
                   [&](const TAreaOption& o) { values.CalendarAreaPB.*o.Side = std::max(r.Int(name, o.FirstRun), o.Min); },
                   [&](const TColourOption& o) { values.*o.Field = r.Int(name, int(o.FirstRun)); },
                   [&](const TListOption& o) { values.*o.Field = r.Int(name, o.FirstRun); },
                   [&](const TTextOption& o) { values.*o.Field = r.Text(name); },
                   [&](const TChoiceOption& o) {
                       const int stored = r.Int(name, o.FirstRun);
                       // Missing and out of range differ. BackgroundMode has a count of 3: a
                       // missing value gives bmPicture from the line above, 0 to 2 are kept, and a
                       // stored 3 or -1 gives bmNone.
                       values.*o.Field = stored >= 0 && stored < o.Count ? stored : o.Fallback;
                   },
                   [&](const TFontOption& o) { StringToFont(r.Text(name), values.*o.Field, o.KeepsColour); },
                   [&](const TDesktopFontOption& o) {
                       // Only name, size, colour and the three styles are used.
                       TFont font;
                       // Starting from a new font keeps attributes of the earlier value from
                       // leaking in. It also means that a missing text gives the new font's
                       // attributes and not the row's first-run "Arial" 10.
                       StringToFont(r.Text(name), font, true);
                       values.*o.Field = desktopBoxes(font);
                   },
                   [&](const TWorkDaysOption&) { values.SetWorkDays(r.Text(name)); },
                   [&](const TDateOption& o) { values.*o.Field = TDateTime::FromDays(r.Int(name, 0)); },
                   [&](const TMomentOption& o) {
                       // Both a missing and a damaged moment become ChangerTimeNotSet, the
                       // first-run value of the one moment row.
                       values.CalendarSettings.*o.Cached = r.Moment(name).value_or(o.FirstRun);
                   },
               },
               row.Kind);
}

// Expects reg to be open on the row's key already, for the row's Key isn't looked at here.
void WriteOptionRow(TRegistry& reg, const V& values, const TOptionRow& row)
{
    if (!row.Stored()) return;
    const QString name = QLatin1String(row.ValueName);
    const QVariant value = OptionStoredValue(values, row);
    // The registry type follows from the QVariant's type, so changing what OptionFieldValue or
    // OptionStoredValue returns for a kind changes how it is stored, and TOptionReader would then
    // take the value as missing. Texts and font texts reach the default branch.
    switch (value.typeId()) {
    case QMetaType::Bool: reg.WriteBool(name, value.toBool()); break;
    case QMetaType::Int: reg.WriteInteger(name, value.toInt()); break;
    // Moments arrive as doubles, and TOptionReader::Moment reads them back with ReadFloat.
    case QMetaType::Double: reg.WriteFloat(name, value.toDouble()); break;
    default: reg.WriteString(name, value.toString()); break;
    }
}
