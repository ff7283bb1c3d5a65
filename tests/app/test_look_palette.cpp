// The skin palette: native colours from the system palette, skin colours with
// their per-skin rules, missing parts keeping earlier values; the stored look;
// the element lookup; the window look and the list of open windows.
#include "app/look/DrawPanel.h"
#include "app/look/SkinPalette.h"
#include "app/look/WindowLook.h"
#include "platform/registry/Registry.h"
#include "platform/ui/LookAndFeel.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// Pointers to all fifteen palette entries, so that one loop can overwrite or compare them. A new
// entry belongs here too, or SetUp would not reset it and a value from an earlier test could pass
// for a fresh one.
TColor* const AllEntries[] = {
    &PaletteDisabledColor,   &PaletteEditorColor,        &PaletteFrameColor,      &PaletteBevelColor1,
    &PaletteBevelColor2,     &PaletteDisabledTextColor,  &PaletteTextColor,       &PaletteFormColor,
    &PaletteTabTextColor,    &PaletteActiveTabTextColor, &PaletteHotTabTextColor, &PaletteListColor,
    &PaletteSelectionColor,  &PaletteListTextColor,      &PaletteSelectionTextColor,
};

// Marks an entry as untouched. No skin built in these tests holds this colour, so finding it after
// an update shows that nothing was written there.
constexpr TColor Sentinel = 0x123456;

// Reads a colour straight from the registered skin, so the expected values follow the skin's data
// instead of copied numbers. A missing skin, group or property gives -1.
TColor prop(const QString& skin, const char* group, const char* name)
{
    const TdxSkin* s = FindSkin(skin);
    if (!s || !s->GetGroupByName(group)) return -1;
    return s->GetGroupByName(group)->GetPropertyByName(name).value_or(-1);
}

// Here the skin must be registered, since the result of FindSkin is used without a check; only a
// missing ContentColor gives -1.
TColor content(const QString& skin) { return FindSkin(skin)->GetColorByName("ContentColor").value_or(-1); }

// The palette entries and the look controller are global, so each test starts from marked entries
// and hands the controller back as it found it.
class PaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = LookAndFeelController();
        for (TColor* e : AllEntries) *e = Sentinel;
    }
    void TearDown() override
    {
        // This runs even after a failed ASSERT, so no test skin stays registered for the next
        // test. The names are removed after each test, whether or not that test registered them.
        LookAndFeelController() = m_saved;
        UnregisterSkin("NoEditors");
        UnregisterSkin("IMAGINARY");
        UnregisterSkin("Sparse");
    }
    // Switches to a skin the way the tests need it: the controller must name the skin before
    // UpdateSkinColors runs, because the call itself is only told that native mode is off.
    void updateFor(const QString& skin)
    {
        LookAndFeelController().SkinName = skin;
        LookAndFeelController().NativeStyle = false;
        UpdateSkinColors(false);
    }

private:
    TcxLookAndFeelController m_saved;
};

} // namespace

TEST_F(PaletteTest, NativeModeTakesTheSystemPalette)
{
    // The application's palette is shared by the whole test program. The checks below are EXPECTs,
    // which do not leave the function, so the restoring line at the end is reached even when some
    // of them fail.
    const QPalette savedPalette = QApplication::palette();
    QPalette pal = savedPalette;
    // Each role gets a colour of its own, so an entry filled from the wrong role shows up as a
    // mismatch.
    pal.setColor(QPalette::Button, QColor(0x10, 0x20, 0x30));
    pal.setColor(QPalette::Light, QColor(0xF1, 0xF2, 0xF3));
    pal.setColor(QPalette::Mid, QColor(0x80, 0x81, 0x82));
    pal.setColor(QPalette::Text, QColor(0x01, 0x02, 0x03));
    pal.setColor(QPalette::Base, QColor(0xFE, 0xFD, 0xFC));
    pal.setColor(QPalette::Highlight, QColor(0x30, 0x60, 0x90));
    pal.setColor(QPalette::HighlightedText, QColor(0xEE, 0xEE, 0xE0));
    // This must come after the plain Text colour: setColor without a group sets the role for all
    // groups and would overwrite the disabled one.
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x71, 0x72));
    QApplication::setPalette(pal);

    // Whatever skin the controller still names.
    LookAndFeelController().SkinName = "Pumpkin";
    // The argument decides, not the controller: with true the entries come from the system palette
    // although Pumpkin is still named.
    UpdateSkinColors(true);

    EXPECT_EQ(PaletteFormColor, RGBColor(0x10, 0x20, 0x30));
    EXPECT_EQ(PaletteDisabledColor, RGBColor(0x10, 0x20, 0x30));
    EXPECT_EQ(PaletteEditorColor, RGBColor(0xF1, 0xF2, 0xF3));
    EXPECT_EQ(PaletteBevelColor2, RGBColor(0xF1, 0xF2, 0xF3));
    EXPECT_EQ(PaletteFrameColor, RGBColor(0x80, 0x81, 0x82));
    EXPECT_EQ(PaletteTextColor, RGBColor(0x01, 0x02, 0x03));
    EXPECT_EQ(PaletteDisabledTextColor, RGBColor(0x70, 0x71, 0x72));
    EXPECT_EQ(PaletteListColor, RGBColor(0xFE, 0xFD, 0xFC));
    EXPECT_EQ(PaletteSelectionColor, RGBColor(0x30, 0x60, 0x90));
    EXPECT_EQ(PaletteSelectionTextColor, RGBColor(0xEE, 0xEE, 0xE0));

    // Covers all fifteen entries through their system colour constants, including five with no
    // literal check above: the first bevel colour, the three tab texts and the list text.
    const std::pair<TColor*, TColor> table[] = {
        {&PaletteDisabledColor, clBtnFace},       {&PaletteEditorColor, clBtnHighlight},
        {&PaletteFrameColor, clBtnShadow},        {&PaletteBevelColor1, clActiveBorder},
        {&PaletteBevelColor2, clBtnHighlight},    {&PaletteDisabledTextColor, clGrayText},
        {&PaletteTextColor, clWindowText},        {&PaletteFormColor, clBtnFace},
        {&PaletteTabTextColor, clWindowText},     {&PaletteActiveTabTextColor, clWindowText},
        {&PaletteHotTabTextColor, clWindowText},  {&PaletteListColor, clWindow},
        {&PaletteSelectionColor, clHighlight},    {&PaletteListTextColor, clWindowText},
        {&PaletteSelectionTextColor, clHighlightText},
    };
    // The comparison has to happen while the changed palette is still set, because ColorToRGB
    // resolves the system constants at the moment of the call.
    for (const auto& [entry, system] : table) EXPECT_EQ(*entry, ColorToRGB(system)) << ColorToHexText(system).toStdString();
    QApplication::setPalette(savedPalette);
}

TEST_F(PaletteTest, SkinModeTakesTheEditorsDockingAndContentColours)
{
    // iMaginary is one of the skins whose frame colour comes from the breadcrumb border; the other
    // entries here show the general rules.
    updateFor("iMaginary");
    EXPECT_EQ(PaletteDisabledColor, prop("iMaginary", "Editors", "BackgroundDisabledColor"));
    EXPECT_EQ(PaletteEditorColor, prop("iMaginary", "Editors", "BackgroundColor"));
    EXPECT_EQ(PaletteBevelColor1, prop("iMaginary", "Editors", "BevelShapeColor1"));
    EXPECT_EQ(PaletteBevelColor2, prop("iMaginary", "Editors", "BevelShapeColor2"));
    EXPECT_EQ(PaletteTextColor, prop("iMaginary", "Editors", "CalendarDayTextColor"));
    // A skin has no separate disabled text here: the entry repeats the calendar day's text colour.
    EXPECT_EQ(PaletteDisabledTextColor, PaletteTextColor);
    EXPECT_EQ(PaletteFrameColor, prop("iMaginary", "Editors", "BreadcrumbEditBorderFocusedColor"));
    EXPECT_EQ(PaletteTabTextColor, prop("iMaginary", "Docking", "TabHeaderTextColor"));
    EXPECT_EQ(PaletteActiveTabTextColor, prop("iMaginary", "Docking", "TabHeaderTextColorActive"));
    // The hot tab follows the plain tab text, not the active one.
    EXPECT_EQ(PaletteHotTabTextColor, PaletteTabTextColor);
    EXPECT_EQ(PaletteFormColor, content("iMaginary"));
    // The list entries are copies of the editor's background and text, so a change to either of
    // those moves the list as well.
    EXPECT_EQ(PaletteListColor, PaletteEditorColor);
    EXPECT_EQ(PaletteListTextColor, PaletteTextColor);
    // Even in skin mode the selection pair is taken from the system colours.
    EXPECT_EQ(PaletteSelectionColor, ColorToRGB(clHighlight));
    EXPECT_EQ(PaletteSelectionTextColor, ColorToRGB(clHighlightText));
}

TEST_F(PaletteTest, FrameColourAndOverridesBySkinName)
{
    struct Case
    {
        const char* skin;
        TColor frame;
    };
    // Four kinds of frame rule: the breadcrumb border for Coffee and MoneyTwins, the first bevel
    // colour for Foggy, the track bar's tick colour as the general rule (Caramel, Office2010Blue),
    // and fixed numbers for the last three.
    const Case cases[] = {
        {"Coffee", prop("Coffee", "Editors", "BreadcrumbEditBorderFocusedColor")},
        {"MoneyTwins", prop("MoneyTwins", "Editors", "BreadcrumbEditBorderFocusedColor")},
        {"Foggy", prop("Foggy", "Editors", "BevelShapeColor1")},
        {"Caramel", prop("Caramel", "Editors", "TrackBarTickColor")},
        {"Office2010Blue", prop("Office2010Blue", "Editors", "TrackBarTickColor")},
        {"Office2007Black", 0x545454},
        {"Office2007Silver", 0xA7958D},
        {"Office2010Silver", 0xB9B1AB},
    };
    for (const Case& c : cases) {
        updateFor(c.skin);
        EXPECT_EQ(PaletteFrameColor, c.frame) << c.skin;
        // Office2010Blue alone in this list replaces its disabled colour, with its content colour;
        // the other skins keep the value from their Editors group.
        if (QString(c.skin) == "Office2010Blue")
            EXPECT_EQ(PaletteDisabledColor, content("Office2010Blue"));
        else
            EXPECT_EQ(PaletteDisabledColor, prop(c.skin, "Editors", "BackgroundDisabledColor")) << c.skin;
    }
    // The rules are not real colours of these skins by chance.
    EXPECT_NE(prop("Office2007Silver", "Editors", "TrackBarTickColor"), 0xA7958D);
    EXPECT_NE(prop("Office2010Blue", "Editors", "BackgroundDisabledColor"), content("Office2010Blue"));
}

TEST_F(PaletteTest, SkinNamesCompareWithLetterCase)
{
    // A skin whose name differs from "iMaginary" only in case takes the
    // general frame rule.
    RegisterSkin(BuildSkin("IMAGINARY", {0xF0F0F0, 0xFFFFFF, 0xEEEEEE, 0xAAAAAA, 0xFFFFFF, 0x202020, 0x0000C0,
                                         0x777777, 0xDDDDDD, 0xCCCCCC, 0x111111, 0x88CCFF, 0x4499EE, 0x333333,
                                         0x000000}));
    updateFor("IMAGINARY");
    // The eighth colour given to BuildSkin, 0x777777, arrives as the frame through the general
    // rule, and the first, 0xF0F0F0, as the form colour.
    EXPECT_EQ(PaletteFrameColor, 0x777777);
    EXPECT_EQ(PaletteFormColor, 0xF0F0F0);

    // A name no skin bears leaves everything as it was.
    for (TColor* e : AllEntries) *e = Sentinel;
    // The lower-case name matches neither "iMaginary" nor "IMAGINARY". There is no fallback to
    // another skin or to the system colours, so even the selection entries stay marked.
    updateFor("imaginary");
    for (TColor* e : AllEntries) EXPECT_EQ(*e, Sentinel);
}

TEST_F(PaletteTest, DefaultOrNoBevelColourBecomesWhite)
{
    // These two make sure that the skins really hold the special values; with ordinary colours in
    // them the loop below would not exercise the replacement by white.
    ASSERT_EQ(prop("Metropolis", "Editors", "BevelShapeColor2"), clDefault);
    ASSERT_EQ(prop("HighContrast", "Editors", "BevelShapeColor2"), clNone);
    for (const char* skin : {"Metropolis", "HighContrast"}) {
        updateFor(skin);
        EXPECT_EQ(PaletteBevelColor2, 0xFFFFFF) << skin;
    }
}

TEST_F(PaletteTest, MissingGroupsAndPropertiesKeepTheirEntries)
{
    auto noEditors = std::make_shared<TdxSkin>("NoEditors");
    noEditors->AddColor("ContentColor", 0x0A0B0C);
    // AddGroup returns a reference to the stored group, so properties added through it land in the
    // skin itself.
    TdxSkinGroup& docking = noEditors->AddGroup("Docking");
    docking.AddProperty("TabHeaderTextColor", 0x111111);
    docking.AddProperty("TabHeaderTextColorActive", 0x222222);
    RegisterSkin(noEditors);
    updateFor("NoEditors");
    // Without an Editors group the seven entries it feeds are left alone, while Docking and the
    // content colour are still applied: each source is handled independently of the others.
    for (TColor* e : {&PaletteDisabledColor, &PaletteEditorColor, &PaletteFrameColor, &PaletteBevelColor1,
                      &PaletteBevelColor2, &PaletteDisabledTextColor, &PaletteTextColor})
        EXPECT_EQ(*e, Sentinel);
    EXPECT_EQ(PaletteTabTextColor, 0x111111);
    EXPECT_EQ(PaletteActiveTabTextColor, 0x222222);
    EXPECT_EQ(PaletteHotTabTextColor, 0x111111);
    EXPECT_EQ(PaletteFormColor, 0x0A0B0C);
    EXPECT_EQ(PaletteListColor, Sentinel); // the editor colour, kept
    // The list text copies PaletteTextColor after the update, and that entry still holds the
    // marker.
    EXPECT_EQ(PaletteListTextColor, Sentinel);

    // Groups present but sparse: only what they hold changes.
    auto sparse = std::make_shared<TdxSkin>("Sparse");
    sparse->AddGroup("Editors").AddProperty("BackgroundColor", 0x00FF00);
    RegisterSkin(sparse);
    // Mark the entries again, since the values NoEditors wrote would otherwise stay and hide what
    // Sparse leaves alone.
    for (TColor* e : AllEntries) *e = Sentinel;
    updateFor("Sparse");
    EXPECT_EQ(PaletteEditorColor, 0x00FF00);
    // One property moves two entries: BackgroundColor sets the editor colour, and the list colour
    // is copied from it.
    EXPECT_EQ(PaletteListColor, 0x00FF00);
    for (TColor* e : {&PaletteDisabledColor, &PaletteFrameColor, &PaletteBevelColor2, &PaletteTextColor,
                      &PaletteTabTextColor, &PaletteFormColor})
        EXPECT_EQ(*e, Sentinel);
}

TEST(SkinElements, LookupNeedsSkinGroupAndElement)
{
    // "Blue" must be registered already; the ASSERT stops the test before a null element is used.
    // Each lookup below then breaks exactly one of the three names.
    const TdxSkinElement* caption = GetSkinElement("Blue", "NavPane", "Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Name(), "Caption");
    EXPECT_EQ(GetSkinElement("NoSuchSkin", "NavPane", "Caption"), nullptr);
    EXPECT_EQ(GetSkinElement("Blue", "NoSuchGroup", "Caption"), nullptr);
    EXPECT_EQ(GetSkinElement("Blue", "NavPane", "NoSuchElement"), nullptr);
    // The skin name is matched with its letter case, as in the palette update.
    EXPECT_EQ(GetSkinElement("blue", "NavPane", "Caption"), nullptr);
    // Compared as pointers: each skin owns its own element, so equal group and element names do
    // not lead to a shared object.
    EXPECT_NE(GetSkinElement("Blue", "Common", "Button"), GetSkinElement("Pumpkin", "Common", "Button"));
}

TEST(StoredLook, ReadFromTheMainWindowSettings)
{
    struct Case
    {
        const char* name; // nullptr: value missing
        int native;       // -1: value missing
        const char* skin;
        bool nativeColors;
    };
    // A missing, empty, unknown or wrongly cased name falls back to iMaginary. The native flag is
    // judged on its own: an empty name with 1 still gives native colours, and a missing flag gives
    // false.
    const Case cases[] = {
        {nullptr, -1, "iMaginary", false}, {"Caramel", 1, "Caramel", true}, {"Stardust", 0, "Stardust", false},
        {"", 1, "iMaginary", true},         {"NoSuchSkin", 0, "iMaginary", false},
        {"caramel", -1, "iMaginary", false},
    };
    for (const Case& c : cases) {
        // Made anew in each round, so that a value one case leaves out is not found from the case
        // before.
        testsupport::ScopedTestHome home;
        {
            // The block ends the TRegistry's life before the settings are read back.
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Morvanta\\MainForm", true));
            if (c.name) reg.WriteString("InterfaceColor", c.name);
            if (c.native >= 0) reg.WriteBool("NativeColors", c.native != 0);
        }
        const StoredLook look = ReadStoredLook();
        EXPECT_EQ(look.SkinName, c.skin) << (c.name ? c.name : "(missing)");
        EXPECT_EQ(look.NativeColors, c.nativeColors);
    }
}

TEST(OpenFormsLook, RunsRegisteredWindowsInTheirOrder)
{
    std::vector<std::string> calls;
    // Makes a callback that records its window's name. The name is captured by value, because the
    // parameter is gone by the time the callback runs; calls is captured by reference and must
    // outlive the registrations.
    auto note = [&](const char* name) { return [&calls, name] { calls.push_back(name); }; };
    // Registered on purpose in an order unlike the expected one. The slot decides when a window
    // runs, and within one slot the order of registration does, which is why "editor 2" follows
    // "editor 1" although five others were registered between or before them.
    LookRegistration colorScheme(TLookSlot::ColorSchemeFrm, note("ColorSchemeFrm"));
    LookRegistration editor1(TLookSlot::EntryEditor, note("editor 1"));
    LookRegistration dayPopup(TLookSlot::EntriesListFrm, note("EntriesListFrm"));
    LookRegistration find(TLookSlot::FindFrm, note("FindFrm"));
    LookRegistration options(TLookSlot::OptionsFrm, note("OptionsFrm"));
    LookRegistration editor2(TLookSlot::EntryEditor, note("editor 2"));
    {
        LookRegistration about(TLookSlot::AboutFrm, note("AboutFrm")); // closed again
    }
    // Reset ends a registration early, with the same effect as the destructor had for the About
    // window.
    find.Reset(); // closed

    ApplySkinToOpenForms();
    EXPECT_EQ(calls, (std::vector<std::string>{"editor 1", "editor 2", "OptionsFrm", "EntriesListFrm",
                                               "ColorSchemeFrm"}));

    // A window closed by an earlier one's look is skipped; a moved
    // registration keeps its place.
    calls.clear();
    // Moving hands the registration over without registering again, so the moved-from object no
    // longer matters and "editor 2" still runs second.
    LookRegistration moved = std::move(editor2);
    // The options slot runs before EntriesListFrm, so this callback removes dayPopup while the run
    // is under way. The run must cope with its list shrinking and must not call the removed entry.
    // The closer records no name of its own.
    LookRegistration closer(TLookSlot::OptionsFrm, [&] { dayPopup.Reset(); });
    ApplySkinToOpenForms();
    EXPECT_EQ(calls, (std::vector<std::string>{"editor 1", "editor 2", "OptionsFrm", "ColorSchemeFrm"}));
}

TEST(OpenFormsLook, NothingRegisteredNothingRuns)
{
    int calls = 0;
    {
        // The registration dies with the block, and registering alone must not run the callback.
        LookRegistration r(TLookSlot::PasswordFrm, [&] { ++calls; });
    }
    ApplySkinToOpenForms();
    EXPECT_EQ(calls, 0);
}

TEST(WindowLook, ColoursPanelsFramesAndDrawingPanels)
{
    // The test writes to the global entries directly and does not use the palette fixture, so it
    // keeps and restores the two values itself.
    const TColor savedForm = PaletteFormColor, savedFrame = PaletteFrameColor;
    PaletteFormColor = 0x3060C0;
    PaletteFrameColor = 0x0000A0;

    QWidget window;
    window.resize(200, 150);
    auto* ribbon = new QWidget(&window);
    ribbon->setGeometry(0, 0, 200, 30);
    auto* panel = new QWidget(&window);
    auto* shape = new QFrame(panel);
    shape->setFrameShape(QFrame::Box);
    shape->setFrameShadow(QFrame::Sunken);
    shape->setGeometry(0, 0, 20, 10);
    auto* label = new QLabel("text", &window);
    // QLabel is derived from QFrame, so the label gets the same shape and shadow as the real
    // frame; only its class can tell the two apart.
    label->setFrameShape(QFrame::Box);
    label->setFrameShadow(QFrame::Sunken);
    auto* drawPanel = new TMyDrawPanel(panel);
    // A dialog is a window even with a parent. The walk through the children must stop there,
    // which the panel inside it checks.
    auto* dialog = new QDialog(&window);
    auto* dialogPanel = new TMyDrawPanel(dialog);

    ApplyWindowLook(&window, ribbon);
    EXPECT_TRUE(ribbon->isHidden());
    // The hidden ribbon's height is taken off the window: 150 - 30 = 120.
    EXPECT_EQ(window.height(), 120);
    EXPECT_EQ(window.palette().color(QPalette::Window), ToQColor(0x3060C0));
    EXPECT_EQ(panel->palette().color(QPalette::Window), ToQColor(0x3060C0));
    EXPECT_EQ(drawPanel->Color(), 0x3060C0);
    // The colour a drawing panel starts with, here left unchanged.
    EXPECT_EQ(dialogPanel->Color(), clBtnFace); // a window of its own
    EXPECT_EQ(shape->frameShadow(), QFrame::Plain);
    EXPECT_EQ(label->frameShadow(), QFrame::Sunken); // not a frame shape

    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Rendered alone at its own 20 by 10 size, so (0, 0) and (19, 9) are opposite corners and show
    // that the line runs along the outermost pixels.
    shape->render(&img);
    EXPECT_EQ(img.pixel(0, 0), ToQColor(0x0000A0).rgb());
    EXPECT_EQ(img.pixel(19, 9), ToQColor(0x0000A0).rgb());

    // Again (a skin change): the band is given up only once.
    PaletteFormColor = 0x102030;
    ApplyWindowLook(&window, ribbon);
    // Taking the ribbon's height off a second time would give 90. The colours, unlike the height,
    // are applied on each call.
    EXPECT_EQ(window.height(), 120);
    EXPECT_EQ(drawPanel->Color(), 0x102030);

    PaletteFormColor = savedForm;
    PaletteFrameColor = savedFrame;
}
