// The option tests walk the program's own catalogue; what each kind of row
// must load, keep and write back is stated here, apart from the code.
#include "OptionsTestSupport.h"

#include "platform/core/FontText.h"

#include <cmath>

namespace optionstest {

namespace {

// Joins several lambdas into one visitor by inheriting from each. The using line brings their call
// operators into one overload set; without it the call would be ambiguous between the bases.
template <class... Ts>
struct overloaded : Ts...
{
    using Ts::operator()...;
};
// Clang before 17 does not deduce an aggregate's arguments by itself.
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

} // namespace

// Tells which of the three stored forms a row uses. Fonts and work days count as text. The last
// lambda takes the remaining kinds, since a lambda naming the exact type wins over a generic one;
// a new kind therefore counts as an integer unless it gets its own line here.
StoredAs storedAs(const TOptionRow& row)
{
    return std::visit(overloaded{
                          [](const TTextOption&) { return StoredAs::Text; },
                          [](const TFontOption&) { return StoredAs::Text; },
                          [](const TDesktopFontOption&) { return StoredAs::Text; },
                          [](const TWorkDaysOption&) { return StoredAs::Text; },
                          [](const TMomentOption&) { return StoredAs::Moment; },
                          [](const auto&) { return StoredAs::Integer; },
                      },
                      row.Kind);
}

// Names a row in failure messages as key\value (field), so that a failure inside a loop over the
// catalogue shows which row it belongs to.
std::string label(const TOptionRow& row)
{
    return (OptionKeyPath(row.Key) + "\\" + row.ValueName + " (" + row.Field + ")").toStdString();
}

// Collects the rows whose Stored() is true. The pointers lead to the catalogue's own rows, not to
// copies, so they are good only as long as those rows stay in place.
std::vector<const TOptionRow*> storedRows()
{
    std::vector<const TOptionRow*> rows;
    for (const TOptionRow& row : OptionCatalogue())
        if (row.Stored()) rows.push_back(&row);
    return rows;
}

// Writes a value in the row's stored form, without checking its range, so tests can also store the
// values from outOfRangeValues.
void putValue(const TOptionRow& row, const QVariant& value)
{
    const QString key = OptionKeyPath(row.Key);
    switch (storedAs(row)) {
    case StoredAs::Integer: putInt(key, row.ValueName, value.typeId() == QMetaType::Bool ? int(value.toBool()) : value.toInt()); break;
    case StoredAs::Text: putText(key, row.ValueName, value.toString()); break;
    case StoredAs::Moment: putFloat(key, row.ValueName, value.toDouble()); break;
    }
}

// Reads a value in its stored form, or an invalid QVariant when it is missing. Unlike a loaded
// switch, a stored one comes back as the int 0 or 1, so an expected bool goes through asStored
// before the two are compared.
QVariant getValue(const TOptionRow& row)
{
    const QString key = OptionKeyPath(row.Key);
    switch (storedAs(row)) {
    case StoredAs::Integer:
        if (const std::optional<int> v = getInt(key, row.ValueName)) return *v;
        return {};
    case StoredAs::Text:
        if (const std::optional<QString> v = getText(key, row.ValueName)) return *v;
        return {};
    case StoredAs::Moment:
        if (const std::optional<double> v = getFloat(key, row.ValueName)) return *v;
        return {};
    }
    // Each case above returns, so only a value outside the enumeration gets here.
    return {};
}

// Turns an expected bool into the int that getValue returns, true into 1; other values pass
// through unchanged.
QVariant asStored(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool ? QVariant(int(value.toBool())) : value;
}

// The value expected when the registry has none for this row. Texts are then empty, fonts are a
// default TFont and work days are seven zeros, whatever the row's FirstRun says. There is no
// generic lambda, so a new kind does not compile until its answer is given here.
QVariant missingValue(const TOptionRow& row)
{
    return std::visit(overloaded{
                          [](const TYesNoOption& o) { return QVariant(o.FirstRun); },
                          [](const TNumberOption& o) { return QVariant(o.FirstRun); },
                          [](const TIntegerOption& o) { return QVariant(o.FirstRun); },
                          [](const TAreaOption& o) { return QVariant(o.FirstRun); },
                          [](const TColourOption& o) { return QVariant(o.FirstRun); },
                          [](const TListOption& o) { return QVariant(o.FirstRun); },
                          [](const TChoiceOption& o) { return QVariant(o.FirstRun); },
                          [](const TTextOption&) { return QVariant(QString()); },
                          [](const TFontOption&) { return QVariant(FontToString(TFont())); },
                          [](const TDesktopFontOption&) { return QVariant(FontToString(TFont())); },
                          [](const TWorkDaysOption&) { return QVariant(QStringLiteral("0000000")); },
                          [](const TDateOption&) { return QVariant(0); },
                          [](const TMomentOption& o) { return QVariant(o.FirstRun); },
                      },
                      row.Kind);
}

// Differs from missingValue for two kinds only, desktop fonts and work days, where a first run has
// its own value rather than the one for a missing entry.
QVariant firstRunValue(const TOptionRow& row)
{
    if (const auto* font = std::get_if<TDesktopFontOption>(&row.Kind)) {
        // The font is put together and then passed through FontToString, so the expected text has
        // the same format as the one missingValue gives. Members not set here keep TFont's
        // defaults.
        TFont f;
        f.Name = font->FirstRun.Name;
        f.Size = font->FirstRun.SizeText.toInt();
        f.Color = font->FirstRun.Color;
        f.Bold = font->FirstRun.Bold;
        f.Italic = font->FirstRun.Italic;
        f.Underline = font->FirstRun.Underline;
        return FontToString(f);
    }
    if (const auto* days = std::get_if<TWorkDaysOption>(&row.Kind)) return QString::fromLatin1(days->FirstRun);
    return missingValue(row);
}

// A pair of the value to store and the value expected after loading, chosen to stand apart from
// the first-run value so that a load that did nothing shows up. Only switches have two different
// halves: with FirstRun true the pair is 0 and false.
std::pair<QVariant, QVariant> sampleValue(const TOptionRow& row)
{
    const auto same = [](const QVariant& v) { return std::pair{v, v}; };
    return std::visit(
        overloaded{
            [&](const TYesNoOption& o) { return std::pair{QVariant(int(!o.FirstRun)), QVariant(!o.FirstRun)}; },
            [&](const TNumberOption& o) { return same(o.FirstRun == o.Max ? o.Min : o.Max); },
            [&](const TIntegerOption& o) { return same(o.FirstRun + 215); },
            [&](const TAreaOption& o) { return same(o.FirstRun + 7); },
            [&](const TColourOption&) { return same(0x123456); },
            [&](const TListOption& o) {
                // Takes the last item, or the first when the last is already the first-run choice:
                // with five items, FirstRun 0 gives 4 and FirstRun 4 gives 0. Choices step on by
                // one and wrap instead, so 2 of 3 gives 0.
                const int last = int(o.Items().size()) - 1;
                return same(o.FirstRun == last ? 0 : last);
            },
            [&](const TChoiceOption& o) { return same((o.FirstRun + 1) % o.Count); },
            [&](const TTextOption&) { return same(QString("/sample/") + row.Field + " \xC3\xA4"); },
            // The window-text colour, so the list fonts (which drop the stored colour) keep it too.
            [&](const TFontOption&) { return same(QString("Verdana,12,BI00,-16777208,204")); },
            [&](const TDesktopFontOption&) { return same(QString("Georgia,14,0IU0,65280,1")); },
            [&](const TWorkDaysOption&) { return same(QString("1000001")); },
            [&](const TDateOption&) { return same(45000); },
            [&](const TMomentOption&) { return same(45000.5); },
        },
        row.Kind);
}

// Pairs of a stored value outside the row's limits and the value expected after loading. Numbers
// go to the nearest limit, so with 0 to 100, -1 gives 0 and 101 gives 100; a choice goes to its
// own Fallback. Kinds without limits give an empty list.
std::vector<std::pair<QVariant, QVariant>> outOfRangeValues(const TOptionRow& row)
{
    using Cases = std::vector<std::pair<QVariant, QVariant>>;
    return std::visit(
        overloaded{
            // Any number but 0 ticks a check box; it is written back as 1. (The
            // changer's switch also needs a picture folder: tested on its own.)
            [&](const TYesNoOption&) {
                return row.Rule == TLoadRule::RotationSwitch ? Cases{} : Cases{{5, true}, {-1, true}};
            },
            [](const TNumberOption& o) { return Cases{{o.Min - 1, o.Min}, {o.Max + 1, o.Max}}; },
            [](const TAreaOption& o) {
                // A Min of INT_MIN means no lower limit, so -30 must be kept; testing it first
                // also keeps Min - 1 from overflowing. With a Min of 40, both 39 and -5 become 40.
                return o.Min == INT_MIN ? Cases{{-30, -30}} : Cases{{o.Min - 1, o.Min}, {-5, o.Min}};
            },
            [](const TListOption& o) {
                // The count is the first index past the end. With five items, 5 is expected to
                // load as -1, but under AnyIndex 5 and 205 are kept; -3 becomes -1 either way.
                const int count = int(o.Items().size());
                // A list whose items are found at run time keeps a choice it does not offer now.
                if (o.Range == TListIndex::TRange::AnyIndex) return Cases{{count, count}, {count + 200, count + 200}, {-3, -1}};
                return Cases{{count, -1}, {-3, -1}};
            },
            [](const TChoiceOption& o) { return Cases{{o.Count, o.Fallback}, {-1, o.Fallback}}; },
            [](const auto&) { return Cases{}; },
        },
        row.Kind);
}

// Written out by hand rather than gathered from OptionCatalogue(), so a row dropped or renamed
// there does not change this list with it.
const QStringList& SavedOptionsNames()
{
    static const QStringList names{
        "Splash", "Open", "MinimizeToTray", "MinimizeToTray2", "DeleteConfirmation", "Hotkey", "ShowTips",
        "AutoCheckUpdates", "UseProxy", "ProxyAddress", "ProxyPort", "UpdateChecked", "NotRemindVersion",
        "TextEditorFont", "AddBackground", "BackgroundColor", "AddBackgroundColor", "BackgroundPicture",
        "AddBackgroundPicture", "PicturePosition", "PTop", "PBottom", "PLeft", "PRight", "CalendarFont",
        "RecordsListFont", "WorkDays", "Column1", "Column2", "Column1Mode", "Column2Mode", "Column3"};
    return names;
}

// Kept apart from the list above because names repeat between the keys: BackgroundColor is in
// both, so a name alone does not identify a value.
const QStringList& SavedCalendarNames()
{
    static const QStringList names{
        "BackgroundMode", "BackgroundPicturePath", "BackgroundFolderPath", "FolderPictureName", "BackgroundColor",
        "BackgroundPicturePosition", "EnableRotation", "RotationValue", "RotationValueType", "ChangerTime",
        "ShowOnPrimaryMonitor", "CalendarLeft", "CalendarTop", "CalendarWidth", "CalendarHeight", "CellMode",
        "CellSkin", "CellPicturePath", "CellColor", "ShowWeekNumbers", "CellSpacing", "CellBorder",
        "CellTransparency", "CellBorderTransparency", "DrawShadows", "ShadowColor", "ShadowHorOffset",
        "ShadowVertOffset", "ShadowTransparency", "CaptionFont", "CaptionHolidayColor", "CaptionShadowed",
        "RecordFont", "RecordShadowed"};
    return names;
}

} // namespace optionstest
