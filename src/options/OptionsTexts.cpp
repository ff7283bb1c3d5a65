// The texts of the options window: one table of control, section, key and
// English text drives both the English texts put on at creation and the
// texts routine (Localize) that re-labels the window from a language file.
#include "options/OptionsForm.h"

#include "app/language/LocalizationFunctions.h"
#include "options/OptionsPreviewPanel.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Bits that a row may combine. ApplyTexts puts in the product name first, then handles the colon,
// and adds the percent sign last.
enum TTextFlag : int { Plain = 0, Colon = 1, Percent = 2, WithProduct = 4 };

// One control's text. Section and Key are what the language lookup gets, and the key is also the
// English text unless English is given.
struct TTextRow
{
    // The object name that findChild looks for, so renaming a control in the window means changing
    // its row here too.
    const char* Control;
    const char* Section;
    const char* Key;
    int Flags = Plain;
    const char* English = nullptr; // when it differs from the key
};

// These go to the lookup as section names and are not shown, so rewording one changes where its
// texts are looked up.
const char* const TB = "Toolbars";
const char* const BT = "Buttons";
const char* const CM = "Common";
const char* const TE = "Text Editor Toolbars";
const char* const OP = "Options";

// Controls that show a text, in the order the window lists them.
const TTextRow Texts[] = {
    // Sub-page General.
    {"cxCheckBox1", OP, "Run Program at Windows startup", WithProduct, "Run %s when I log in to the desktop"},
    {"cxCheckBox2", OP, "Show splash screen at startup"},
    {"cxCheckBox3", OP, "Open Program at run", WithProduct, "Open %s at run"},
    {"cxCheckBox6", OP, "Confirm before deleting an entry"},
    {"cxCheckBox29", OP, "Minimize to system tray"},
    {"cxCheckBox4", OP, "Minimize to system tray on close"},
    {"Label2", OP, "Hotkeys to call up the program", Colon},
    {"cxCheckBox31", OP, "Automatically check for updates"},
    {"cxCheckBox32", OP, "Use proxy"},
    {"Label1", OP, "Address", Colon},
    {"Label33", OP, "Port", Colon},
    // Sub-page Calendar.
    {"Label27", OP, "Calendar Work Week", Colon},
    {"Label30", OP, "Display fields", Colon},
    {"cxCheckBox26", TB, "Title"},
    {"cxCheckBox27", CM, "Start"},
    {"cxCheckBox28", CM, "End"},
    {"cxCheckBox33", CM, "Completion"},
    // Sub-page Text Editor.
    {"Label34", TE, "Font", Colon},
    {"Label22", OP, "Default Font", Colon},
    {"Label23", TE, "Background"},
    {"cxCheckBox15", OP, "Add Background"},
    {"cxCheckBox17", OP, "Background Color", Colon},
    {"cxCheckBox18", TE, "Picture", Colon},
    {"Label24", OP, "Default position", Colon},
    {"Label21", OP, "Padding"},
    {"Label25", OP, "Top", Colon},
    {"Label26", OP, "Bottom", Colon},
    {"Label28", OP, "Left", Colon},
    {"Label29", OP, "Right", Colon},
    // Sub-page Fonts.
    {"Label43", OP, "Main window"},
    {"Label31", TB, "Calendar", Colon},
    {"Label32", OP, "Records list", Colon},
    // Tab Desktop.
    {"cxGroupBox1", OP, "Desktop Background"},
    {"cxRadioButton1", BT, "None"},
    {"cxRadioButton2", TE, "Picture"},
    {"cxRadioButton3", OP, "Pictures Folder"},
    {"Label8", OP, "Current Picture", Colon},
    {"Label17", OP, "Background Color", Colon},
    {"Label20", "Text Editor Miscellaneous", "Picture Position", Colon},
    {"cxGroupBox3", OP, "Wallpaper Changer"},
    {"cxCheckBox5", OP, "Change picture every", Colon},
    {"cxGroupBox2", OP, "Dual Monitor Support"},
    {"cxRadioButton4", OP, "Show on primary monitor"},
    {"cxRadioButton5", OP, "Show on secondary monitor"},
    // Tab Calendar.
    {"cxGroupBox4", TE, "Cells"},
    {"cxRadioButton7", OP, "Cell Skin"},
    {"cxRadioButton8", OP, "Cell Image"},
    {"cxRadioButton9", TE, "Cell Color"},
    {"cxCheckBox30", OP, "Show week numbers"},
    {"Label3", OP, "Cell Spacing"},
    {"Label4", TE, "Cell Borders"},
    {"Label5", OP, "Cell Transparency", Percent},
    {"Label6", OP, "Border Transparency", Percent},
    {"cxGroupBox5", OP, "Shadows"},
    {"cxCheckBox16", OP, "Draw Shadows"},
    {"Label9", OP, "Horizontal Offset"},
    {"Label11", OP, "Vertical Offset"},
    {"Label7", OP, "Shadow Color"},
    {"Label10", OP, "Shadow Transparency", Percent},
    // Tab Fonts.
    {"cxGroupBox6", OP, "Captions"},
    {"Label19", TE, "Font"},
    {"Label13", TE, "Size"},
    {"Label12", OP, "Common Color"},
    {"Label14", OP, "Holidays Color"},
    {"cxCheckBox7", OP, "Shadowed"},
    {"cxCheckBox8", TE, "Bold"},
    {"cxCheckBox9", TE, "Italic"},
    {"cxCheckBox10", TE, "Underline"},
    {"cxGroupBox7", TB, "Records"},
    {"Label15", TE, "Font"},
    {"Label18", TE, "Size"},
    {"Label16", CM, "Color"},
    {"cxCheckBox11", OP, "Shadowed"},
    {"cxCheckBox12", TE, "Bold"},
    {"cxCheckBox13", TE, "Italic"},
    {"cxCheckBox14", TE, "Underline"},
    // Buttons.
    {"cxButton1", BT, "OK"},
    {"cxButton2", BT, "Cancel"},
    {"cxButton3", BT, "Apply"},
};

// The items of one combo box. The order of Keys is the order of the items, and so the meaning of
// each index.
struct TListTexts
{
    const char* Control;
    const char* Section;
    QStringList Keys;
    // Matched to Keys by index, so when it is not empty it needs an entry for each key.
    QStringList Design; // the English items before any language file; empty: the keys
};

// The table is built at the first call and shared by later ones.
const QList<TListTexts>& listTexts()
{
    static const QList<TListTexts> lists{
        {"cxComboBox5", TE, {"Automatic", "Date", "Time", "Date and Time"}, {}},
        {"cxComboBox7", TE, {"Automatic", "Date", "Time", "Date and Time"}, {}},
        {"cxComboBox8", OP,
         {"Tiles", "Stretched", "Center", "Fixed Tiles", "Top Left", "Top Right", "Bottom Left", "Bottom Right"}, {}},
        {"cxComboBox3", OP, {"Stretched", "Center", "Fit To Screen", "Fill Screen", "Tiles"},
         {"Stretch", "Center", "Fit To Screen", "Fill Screen", "Tile"}},
        {"cxComboBox2", OP, {"Seconds", "Minutes", "Hours", "Days"}, {}},
    };
    return lists;
}

} // namespace

// Puts the texts on the whole window, either the built-in English ones or, with fromLanguageFile,
// those looked up with the English as default argument. It can run again on a filled window, since
// the lists are then relabelled in place. The controls, tabs and tree nodes must already exist.
void TOptionsFrm::ApplyTexts(bool fromLanguageFile)
{
    const auto read = [&](const char* section, const char* key, const QString& english) {
        return fromLanguageFile ? TranslateRaw(QLatin1String(section), QLatin1String(key), english) : english;
    };
    // The former value is kept and put back at the end, so a call made while the flag is already
    // set does not clear it too early. Filling the combo boxes below can change their current
    // index and emit signals, which is why the flag is up meanwhile.
    const bool was = Values.UpdatingControls;
    Values.UpdatingControls = true;

    setWindowTitle(read(TB, "Options", QStringLiteral("Options")));
    for (const TTextRow& row : Texts) {
        const QString english = QLatin1String(row.English ? row.English : row.Key);
        QString text;
        if (row.Flags & WithProduct) {
            text = fromLanguageFile ? Translate(QLatin1String(row.Section), QLatin1String(row.Key), english) : english;
            // Only the first %s is replaced: "Open %s at run" becomes "Open", the product name and
            // "at run". A translation without the mark is used as it stands.
            const int at = text.indexOf(QLatin1String("%s"));
            if (at >= 0) text.replace(at, 2, ProductName);
        } else {
            text = read(row.Section, row.Key, english);
        }
        if (row.Flags & Colon) text = EnsureColon(text);
        // Added after translation, so the language file holds the bare words: "Cell Transparency"
        // is shown as "Cell Transparency (%)".
        if (row.Flags & Percent) text += QLatin1String(" (%)");
        // A name that is not found gives null, all three casts then fail, and the row is passed
        // over. Check boxes and radio buttons are covered by QAbstractButton.
        QObject* control = findChild<QObject*>(QLatin1String(row.Control));
        if (auto* b = qobject_cast<QAbstractButton*>(control))
            b->setText(text);
        else if (auto* l = qobject_cast<QLabel*>(control))
            l->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(control))
            g->setTitle(text);
    }

    // Tabs, tree nodes and the headings that repeat a node's text.
    const QString general = read(TB, "General", QStringLiteral("General"));
    const QString calendar = read(TB, "Calendar", QStringLiteral("Calendar"));
    const QString textEditor = read(OP, "Text Editor", QStringLiteral("Text Editor"));
    const QString fonts = read(OP, "Fonts", QStringLiteral("Fonts"));
    // The tabs run General, Desktop, Calendar, Fonts, while the tree nodes below run General,
    // Calendar, Text Editor, Fonts. An index from one does not fit the other.
    optionTabs->setTabText(0, general);
    optionTabs->setTabText(1, read(OP, "Desktop", QStringLiteral("Desktop")));
    optionTabs->setTabText(2, calendar);
    optionTabs->setTabText(3, fonts);
    QTreeWidgetItem* root = optionTree->topLevelItem(0);
    root->setText(0, read(TB, "Options", QStringLiteral("Options")));
    // One index links three things: the root's child, its text here and the heading in the next
    // array. Adding or moving a page means changing both arrays, the loop's count and the tree
    // together.
    const QString nodes[] = {general, calendar, textEditor, fonts};
    const char* headings[] = {"GeneralOptionsPB", "CalendarOptionsPB", "TextEditorOptionsPB", "FontOptionsPB"};
    for (int i = 0; i < 4; ++i) {
        root->child(i)->setText(0, nodes[i]);
        if (auto* heading = findChild<TPaintBox*>(QLatin1String(headings[i]))) {
            heading->SetHint(nodes[i]);
            heading->update();
        }
    }
    calendarTabs->setTabText(0, calendar);
    calendarTabs->setTabText(1, read(OP, "Grid", QStringLiteral("Grid")));
    m_preview->CalendarAreaPB->SetCaption(read(OP, "Calendar Area", QStringLiteral("Calendar Area")));

    // The lists keep their length, order and selection.
    for (const TListTexts& list : listTexts()) {
        auto* box = findChild<QComboBox*>(QLatin1String(list.Control));
        QStringList items;
        // Design wins only while no language file is used. The first item of cxComboBox3 is then
        // "Stretch", but with a language file the key "Stretched" is looked up and also serves as
        // the English default.
        for (qsizetype i = 0; i < list.Keys.size(); ++i)
            items << (fromLanguageFile || list.Design.isEmpty()
                          ? read(list.Section, list.Keys[i].toLatin1().constData(), list.Keys[i])
                          : list.Design[i]);
        // On the first fill the counts differ and the items are added. Later the texts are
        // replaced one by one, because clear would lose the current index.
        if (box->count() != items.size()) {
            box->clear();
            box->addItems(items);
        } else {
            for (int i = 0; i < items.size(); ++i) box->setItemText(i, items[i]);
        }
    }
    auto* skins = findChild<QComboBox*>(QStringLiteral("cxComboBox9"));
    const QString programSkin = read(OP, "Use program skin", QStringLiteral("Use program skin"));
    // The first fill takes the skin names from the values and puts the translated text over the
    // first one. Later calls change only that first item, so the other names stay as they were
    // listed and the selection holds.
    if (skins->count() == 0) {
        QStringList items = Values.CellSkin.Items();
        if (!items.isEmpty()) items[0] = programSkin;
        skins->addItems(items);
    } else {
        skins->setItemText(0, programSkin);
    }

    // The colour popup's items.
    const QString none = read(BT, "None", QStringLiteral("None"));
    const QString more = EnsureEllipsis(read(TE, "More Colors", QStringLiteral("More Colors")));
    // The search goes through all levels below the form, so colour boxes on every page get the
    // same two texts.
    for (TColorBox* box : findChildren<TColorBox*>()) box->SetPopupTexts(none, more);

    // The tree is as wide as its longest node needs, never narrower than designed.
    const QFontMetrics metrics(optionTree->font());
    // Measured only now, because the nodes got their new texts above. The root counts with its
    // text alone, a child with one step of indentation added.
    QTreeWidgetItem* top = optionTree->topLevelItem(0);
    int widest = metrics.horizontalAdvance(top->text(0));
    for (int i = 0; i < top->childCount(); ++i)
        widest = std::max(widest, optionTree->indentation() + metrics.horizontalAdvance(top->child(i)->text(0)));
    // Room for the frame on both sides and four average characters. With a frame of 1 and
    // characters of 6 that is 26, so a widest node of 140 gives 166, while one of 100 gives 126
    // and the width stays 150.
    const int padding = 2 * optionTree->frameWidth() + 4 * metrics.averageCharWidth();
    optionTree->setFixedWidth(std::max(150, widest + padding));

    Values.UpdatingControls = was;
}

// Sets the English sample texts and the day names first, so they are there without a language file
// too. In that case it returns early and leaves the window's labels as they are.
void TOptionsFrm::Localize()
{
    SampleCaptionText = QStringLiteral("Sample Cells");
    SampleCellText = QStringLiteral("Cell text");
    SetWorkWeekDayNames(); // the language's own day names
    if (!LanguageFile()) return;
    // The English text just assigned is passed as the default, so this has to follow the
    // assignments above.
    SampleCaptionText = TranslateRaw(QStringLiteral("Options"), QStringLiteral("Sample Cells"), SampleCaptionText);
    SampleCellText = TranslateRaw(QStringLiteral("Options"), QStringLiteral("Cell text"), SampleCellText);
    ApplyTexts(true);
}
