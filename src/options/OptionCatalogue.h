#pragma once
// The option catalogue: one row per option, and the only place where an
// option's control, registry value, kind, first-run value and limits or items
// are written. The constructor of the option values, LoadOptions, SaveOptions,
// CacheOptionValues, the first-run defaults, the small savers and the tests
// all walk these rows.
//
// A row names the option's field (a member pointer into TOptionValues), the
// options window's control that edits it (the dialog binds to it by that
// name), the registry key and value, and, for the desktop calendar values,
// the field of CalendarSettings it is cached in. The kind of a row is one of
// the typed descriptors below.
#include "options/OptionValues.h"

#include <QVariant>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class TRegistry;

enum class TOptionKey { Options, Calendar }; // "Options", "Options\Calendar"
QString OptionKeyPath(TOptionKey key);

// The saver that writes a row besides SaveOptions (which writes them all).
enum class TOptionGroup { General, DesktopBackground, CalendarArea, Cells };

// How LoadOptions reads a row: as its kind says, or by one of the rules that
// tie options together.
enum class TLoadRule {
    Plain,
    NotStored,          // a control without a registry value
    RotationSwitch,     // ticked only when stored yes and "Pictures Folder" is chosen
    WithRotationSwitch, // read only when the changer's switch is stored
    ChangerTime,        // kept only while the changer is ticked
    FolderPicture,      // looked up in the folder's picture list
    Monitor,            // "no" needs exactly two monitors
};

using TCached = TCalendarSettings;
using TValues = TOptionValues;

// Check box: yes/no, stored 1 or 0 (any other number reads as yes).
struct TYesNoOption
{
    bool TValues::*Field;
    bool FirstRun;
    bool TCached::*Cached = nullptr;
};
// Spin box with its limits.
struct TNumberOption
{
    TSpinValue TValues::*Field;
    int Min, Max, FirstRun;
    int TCached::*Cached = nullptr;
};
// A number without a control.
struct TIntegerOption
{
    int TValues::*Field;
    int FirstRun;
};
// One side of the preview's calendar area, never below Min.
struct TAreaOption
{
    int TAreaBox::*Side;
    int FirstRun, Min;
    int TCached::*Cached;
};
struct TColourOption
{
    TColor TValues::*Field;
    TColor FirstRun;
    TColor TCached::*Cached = nullptr;
};
// Fixed list: the item index.
struct TListOption
{
    TListIndex TValues::*Field;
    QStringList (*Items)();
    int FirstRun;
    int TCached::*Cached = nullptr;
    TListIndex::TRange Range = TListIndex::TRange::ItemsOnly;
};
// Text, path or current-picture box; missing reads as empty. The first run
// may name a file of the program folder, taken (full path) when it exists.
struct TTextOption
{
    QString TValues::*Field;
    QString TCached::*Cached = nullptr;
    const char* FirstRunProgramFile = nullptr;
};
// A group of radio buttons: the number of the chosen one; any other number
// chooses Fallback.
struct TChoiceOption
{
    int TValues::*Field;
    int FirstRun, Count, Fallback;
    int TCached::*Cached;
};
// A font object kept as a font text; missing changes nothing. The list fonts
// drop the stored colour for the window-text colour.
struct TFontOption
{
    TFont TValues::*Field;
    bool KeepsColour;
};
// A desktop calendar font spread over its group of controls; missing reads as
// a new font object.
struct TDesktopFontOption
{
    TDesktopFontBoxes TValues::*Field;
    TDesktopFontBoxes FirstRun;
    QString TCached::*CachedName;
    int TCached::*CachedSize;
    TColor TCached::*CachedColor;
    bool TCached::*CachedBold;
    bool TCached::*CachedItalic;
    bool TCached::*CachedUnderline;
};
// The seven work-day boxes as seven "1"/"0", Sunday first; missing ticks none.
struct TWorkDaysOption
{
    const char* FirstRun;
    QString TCached::*Cached;
};
// A day, stored as whole days.
struct TDateOption
{
    TDateTime TValues::*Field;
};
// A moment of CalendarSettings only (no control), stored as an 8-byte double.
struct TMomentOption
{
    double TCached::*Cached;
    double FirstRun;
};

using TOptionKind = std::variant<TYesNoOption, TNumberOption, TIntegerOption, TAreaOption, TColourOption, TListOption,
                                 TTextOption, TChoiceOption, TFontOption, TDesktopFontOption, TWorkDaysOption,
                                 TDateOption, TMomentOption>;

// A visitor of TOptionKind made of one lambda per kind.
template <class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Clang before 17 does not deduce an aggregate's arguments by itself.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

struct TOptionRow
{
    const char* Field;   // the field's name
    const char* Control; // the control (or controls, in value order) that edits it; empty for none
    TOptionKey Key;
    const char* ValueName; // empty: not stored
    TOptionKind Kind;
    TOptionGroup Group = TOptionGroup::General;
    TLoadRule Rule = TLoadRule::Plain;

    bool Stored() const { return Rule != TLoadRule::NotStored; }
};

// Every option, Options first and each key in the order SaveOptions writes it.
const std::vector<TOptionRow>& OptionCatalogue();

// The row whose field is the given member; the row of a field name, or null.
const TOptionRow& FindOptionRow(bool TValues::*field);
const TOptionRow& FindOptionRow(int TValues::*field);
const TOptionRow& FindOptionRow(TDateTime TValues::*field);
const TOptionRow* FindOptionRow(const QString& field);

// --- The operations, one row at a time ---
// The row's field at its first value: limits and items set, the first-run
// value for every kind but texts (empty) and the three list fonts (a new font).
void SetInitialValue(TValues& values, const TOptionRow& row);
// The row's field at its first-run value.
void SetFirstRunValue(TValues& values, const TOptionRow& row);
// The field into the row's cached field (rows without one: nothing).
void CacheOptionRow(const TValues& values, TCached& settings, const TOptionRow& row);

// The value the field holds, as the registry would keep it (yes/no as bool,
// numbers, colours, list indexes and choices as int, texts and font texts as
// QString, moments as double); an invalid QVariant for a row not stored.
QVariant OptionFieldValue(const TValues& values, const TOptionRow& row);
// The value the registry gets for the row: the cached field where the row has
// one, else the field.
QVariant OptionStoredValue(const TValues& values, const TOptionRow& row);

// Reads the values of one key; a value that is missing, or stored with
// another type than its kind, reads as missing.
class TOptionReader
{
public:
    explicit TOptionReader(TOptionKey key);
    ~TOptionReader();
    TOptionReader(const TOptionReader&) = delete;
    TOptionReader& operator=(const TOptionReader&) = delete;

    bool HasInteger(const QString& name);
    bool Bool(const QString& name, bool def) { return Int(name, def ? 1 : 0) != 0; }
    int Int(const QString& name, int def);
    QString Text(const QString& name); // empty when missing
    // An 8-byte double; a damaged one (not a finite date) counts as missing.
    std::optional<double> Moment(const QString& name);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The row's registry value into its field, as its kind says (the load rules
// are LoadOptions's own).
void ReadOptionRow(TOptionReader& reader, TValues& values, const TOptionRow& row);
// Writes OptionStoredValue under the row's value name with the row's type.
void WriteOptionRow(TRegistry& reg, const TValues& values, const TOptionRow& row);
