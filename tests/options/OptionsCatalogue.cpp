// The option catalogue as the options window documents it: registry value,
// kind, first-run value, the field that holds it and its limits.
#include "OptionsTestSupport.h"

namespace optionstest {

namespace {

// Wraps a field reader so that its result comes out as a bool QVariant. The reader is copied into
// the returned function, because that function is kept in a row and called long after this call
// has ended.
template <typename F>
std::function<QVariant(const TOptionValues&)> yesNo(F field)
{
    return [field](const TOptionValues& v) { return QVariant(bool(field(v))); };
}

// The same wrapping for fields compared as whole numbers. The cast to int brings spin values, list
// indexes, colours and the area's sides to one type, so a row's expected values can be plain int
// literals.
template <typename F>
std::function<QVariant(const TOptionValues&)> number(F field)
{
    return [field](const TOptionValues& v) { return QVariant(int(field(v))); };
}

// The same wrapping for text fields; building a QString first means the QVariant holds a QString
// whatever string type the field has.
template <typename F>
std::function<QVariant(const TOptionValues&)> text(F field)
{
    return [field](const TOptionValues& v) { return QVariant(QString(field(v))); };
}

// Makes a reader from a member expression. The text is pasted after "v.", so a nested member such
// as CalendarAreaPB.Left works as well as a plain field, which a single pointer to member could
// not express.
#define HELD(expr) [](const TOptionValues& v) { return v.expr; }

// Builds the table by hand. After the key, name and kind, a row gives the first-run value, a
// second value that differs from it, the reader for the field, and pairs of an out-of-range number
// with the number expected in its place.
std::vector<CatalogueRow> buildCatalogue()
{
    // The key is part of a row's identity: BackgroundColor stands under both keys, with clNone as
    // its first-run value here and clWhite under the calendar key.
    const QString O = OptionsSubKey;
    const QString C = CalendarOptionsSubKey;
    using K = Kind;
    // Numbers and list indexes treat a bad value differently. A number moves to the nearest limit:
    // PTop 101 becomes 100 and -1 becomes 0. A list index becomes -1, no choice: PicturePosition
    // takes 0 to 7, so 8 gives -1, not 7. CalendarWidth and CalendarHeight have a lower limit of
    // 40, so 10 and 39 both become 40. An empty list means that the row states no such case.
    return {
        {O, "Splash", K::YesNo, true, false, yesNo(HELD(cxCheckBox2)), {}},
        {O, "Open", K::YesNo, true, false, yesNo(HELD(cxCheckBox3)), {}},
        {O, "MinimizeToTray", K::YesNo, true, false, yesNo(HELD(cxCheckBox4)), {}},
        {O, "MinimizeToTray2", K::YesNo, false, true, yesNo(HELD(cxCheckBox29)), {}},
        {O, "DeleteConfirmation", K::YesNo, true, false, yesNo(HELD(cxCheckBox6)), {}},
        {O, "Hotkey", K::Text, "", "Ctrl+Alt+Q", text(HELD(cxTextEdit1)), {}},
        {O, "ShowTips", K::YesNo, true, false, yesNo(HELD(ShowTips)), {}},
        {O, "AutoCheckUpdates", K::YesNo, true, false, yesNo(HELD(cxCheckBox31)), {}},
        {O, "UseProxy", K::YesNo, false, true, yesNo(HELD(cxCheckBox32)), {}},
        {O, "ProxyAddress", K::Text, "", "proxy.example", text(HELD(cxTextEdit2)), {}},
        {O, "ProxyPort", K::Number, 0, 3128, number(HELD(cxSpinEdit13)), {{-1, 0}, {1000000000, 999999999}}},
        {O, "NotRemindVersion", K::Number, 0, 215, number(HELD(NotRemindVersion)), {}},
        {O, "AddBackground", K::YesNo, false, true, yesNo(HELD(cxCheckBox15)), {}},
        {O, "BackgroundColor", K::Colour, clNone, 0x123456, number(HELD(cxColorComboBox7)), {}},
        {O, "AddBackgroundColor", K::YesNo, false, true, yesNo(HELD(cxCheckBox17)), {}},
        {O, "BackgroundPicture", K::Text, "", "/pictures/note paper.png", text(HELD(cxButtonEdit7)), {}},
        {O, "AddBackgroundPicture", K::YesNo, false, true, yesNo(HELD(cxCheckBox18)), {}},
        {O, "PicturePosition", K::ListIndex, 0, 7, number(HELD(cxComboBox8)), {{8, -1}, {-3, -1}}},
        {O, "PTop", K::Number, 5, 0, number(HELD(cxSpinEdit9)), {{101, 100}, {-1, 0}}},
        {O, "PBottom", K::Number, 5, 100, number(HELD(cxSpinEdit10)), {{1000, 100}}},
        {O, "PLeft", K::Number, 5, 17, number(HELD(cxSpinEdit11)), {{-50, 0}}},
        {O, "PRight", K::Number, 5, 99, number(HELD(cxSpinEdit12)), {{101, 100}}},
        {O, "Column1", K::YesNo, true, false, yesNo(HELD(cxCheckBox27)), {}},
        {O, "Column2", K::YesNo, true, false, yesNo(HELD(cxCheckBox28)), {}},
        {O, "Column1Mode", K::ListIndex, 0, 3, number(HELD(cxComboBox5)), {{4, -1}}},
        {O, "Column2Mode", K::ListIndex, 0, 2, number(HELD(cxComboBox7)), {{-2, -1}}},
        {O, "Column3", K::YesNo, true, false, yesNo(HELD(cxCheckBox33)), {}},

        {C, "BackgroundPicturePath", K::Text, "", "/pictures/wall.jpg", text(HELD(cxButtonEdit1)), {}},
        {C, "BackgroundFolderPath", K::Text, "", "/pictures/walls", text(HELD(cxButtonEdit2)), {}},
        {C, "BackgroundColor", K::Colour, clWhite, 0x00FF00, number(HELD(cxColorComboBox6)), {}},
        {C, "BackgroundPicturePosition", K::ListIndex, 0, 4, number(HELD(cxComboBox3)), {{5, -1}}},
        {C, "CalendarLeft", K::Number, 110, -20, number(HELD(CalendarAreaPB.Left)), {}},
        {C, "CalendarTop", K::Number, 21, 300, number(HELD(CalendarAreaPB.Top)), {}},
        {C, "CalendarWidth", K::Number, 169, 250, number(HELD(CalendarAreaPB.Width)), {{10, 40}}},
        {C, "CalendarHeight", K::Number, 193, 40, number(HELD(CalendarAreaPB.Height)), {{39, 40}, {-5, 40}}},
        {C, "CellSkin", K::ListIndex, 0, 11, number(HELD(cxComboBox9)), {{12, -1}}},
        {C, "CellPicturePath", K::Text, "", "/skins/cell.bmp", text(HELD(cxButtonEdit3)), {}},
        {C, "CellColor", K::Colour, 0x999999, 0x0000FF, number(HELD(cxColorComboBox1)), {}},
        {C, "ShowWeekNumbers", K::YesNo, true, false, yesNo(HELD(cxCheckBox30)), {}},
        {C, "CellSpacing", K::Number, 1, 0, number(HELD(cxSpinEdit2)), {{200, 100}}},
        {C, "CellBorder", K::Number, 1, 3, number(HELD(cxSpinEdit3)), {{-1, 0}}},
        {C, "CellTransparency", K::Number, 64, 0, number(HELD(cxSpinEdit4)), {{101, 100}}},
        {C, "CellBorderTransparency", K::Number, 50, 100, number(HELD(cxSpinEdit5)), {{-1, 0}}},
        {C, "DrawShadows", K::YesNo, true, false, yesNo(HELD(cxCheckBox16)), {}},
        {C, "ShadowColor", K::Colour, clBlack, 0x808080, number(HELD(cxColorComboBox2)), {}},
        {C, "ShadowHorOffset", K::Number, 8, -100, number(HELD(cxSpinEdit6)), {{-101, -100}, {101, 100}}},
        {C, "ShadowVertOffset", K::Number, 8, 100, number(HELD(cxSpinEdit7)), {{-1000, -100}}},
        {C, "ShadowTransparency", K::Number, 80, 5, number(HELD(cxSpinEdit8)), {{101, 100}}},
        {C, "CaptionHolidayColor", K::Colour, 0x0066FF, 0x00FF00, number(HELD(cxColorComboBox4)), {}},
        {C, "CaptionShadowed", K::YesNo, true, false, yesNo(HELD(cxCheckBox7)), {}},
        {C, "RecordShadowed", K::YesNo, true, false, yesNo(HELD(cxCheckBox11)), {}},
    };
}

#undef HELD

} // namespace

// The table is built on the first call and kept until the program ends, so references to its rows
// stay valid between calls.
const std::vector<CatalogueRow>& Catalogue()
{
    static const std::vector<CatalogueRow> rows = buildCatalogue();
    return rows;
}

// The value names expected under the options key, in the table's order. The list is wider than the
// table: UpdateChecked, TextEditorFont, CalendarFont, RecordsListFont and WorkDays have no row
// above, so a new saved value may need an entry here even when it gets no row.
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

// The same for the calendar key. Ten of these names have no row above, among them BackgroundMode,
// the rotation values, CellMode and the two fonts.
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

// Stores a value in the form its kind uses. The value must suit the row, since QVariant's
// conversions turn a text that is not a number into 0 without an error.
void putRow(const CatalogueRow& row, const QVariant& value)
{
    // Only Text rows are stored as text; switches, numbers, colours and list indexes all share the
    // integer form, with true stored as 1 and false as 0.
    if (row.kind == Kind::Text)
        putText(row.key, row.name, value.toString());
    else
        putInt(row.key, row.name, value.typeId() == QMetaType::Bool ? int(value.toBool()) : value.toInt());
}

// Reads back what putRow stores. A value that is not there gives an invalid QVariant, which a test
// can tell from a stored 0 or an empty text.
QVariant getRow(const CatalogueRow& row)
{
    if (row.kind == Kind::Text) {
        const std::optional<QString> v = getText(row.key, row.name);
        return v ? QVariant(*v) : QVariant();
    }
    const std::optional<int> v = getInt(row.key, row.name);
    if (!v) return QVariant();
    // A switch comes back as a bool, with any number but 0 as true, so it compares directly with
    // the row's true or false: a stored 5 reads as true.
    return row.kind == Kind::YesNo ? QVariant(*v != 0) : QVariant(*v);
}

} // namespace optionstest
