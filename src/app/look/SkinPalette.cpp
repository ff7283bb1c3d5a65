/*
 * Holds the colours of the program's own painting in global variables and refills them from the
 * system palette or the current skin. UpdateSkinColors is the way in: native mode assigns every
 * entry, while skin mode replaces only what the skin supplies, so values of an earlier fill can
 * remain. Skin mode works in a fixed order, because the derived entries and the corrections for
 * certain skins build on colours read before them. The remaining functions look up a skin element,
 * set a cursor and read the saved look, and leave the palette alone.
 */
#include "app/look/SkinPalette.h"

#include "platform/registry/Registry.h"
#include "platform/ui/LookAndFeel.h"

#include <QWidget>

TColor PaletteDisabledColor = 0;
TColor PaletteEditorColor = 0;
TColor PaletteFrameColor = 0;
TColor PaletteBevelColor1 = 0;
TColor PaletteBevelColor2 = 0;
TColor PaletteDisabledTextColor = 0;
TColor PaletteTextColor = 0;
TColor PaletteFormColor = 0;
TColor PaletteTabTextColor = 0;
TColor PaletteActiveTabTextColor = 0;
TColor PaletteHotTabTextColor = 0;
TColor PaletteListColor = 0;
TColor PaletteSelectionColor = 0;
TColor PaletteListTextColor = 0;
TColor PaletteSelectionTextColor = 0;

namespace {

// Sets target from a property of the group; a property the group lacks keeps
// the previous value.
void take(TColor& target, const TdxSkinGroup& group, const char* property)
{
    if (auto value = group.GetPropertyByName(QString::fromLatin1(property))) target = *value;
}

void fillNative()
{
    // ColorToRGB turns each system colour constant into its present RGB value, so a later change
    // of the system colours shows only after another fill.
    PaletteDisabledColor = ColorToRGB(clBtnFace);
    PaletteEditorColor = ColorToRGB(clBtnHighlight);
    PaletteFrameColor = ColorToRGB(clBtnShadow);
    PaletteBevelColor1 = ColorToRGB(clActiveBorder);
    PaletteBevelColor2 = ColorToRGB(clBtnHighlight);
    PaletteDisabledTextColor = ColorToRGB(clGrayText);
    PaletteTextColor = ColorToRGB(clWindowText);
    PaletteFormColor = ColorToRGB(clBtnFace);
    PaletteTabTextColor = ColorToRGB(clWindowText);
    PaletteActiveTabTextColor = ColorToRGB(clWindowText);
    PaletteHotTabTextColor = ColorToRGB(clWindowText);
    PaletteListColor = ColorToRGB(clWindow);
    PaletteSelectionColor = ColorToRGB(clHighlight);
    PaletteListTextColor = ColorToRGB(clWindowText);
    PaletteSelectionTextColor = ColorToRGB(clHighlightText);
}

// Each entry is taken separately, so a skin with only some of these properties gives a mix of its
// own colours and those of the last fill.
void fillFromEditors(const QString& skinName, const TdxSkinGroup& editors)
{
    take(PaletteDisabledColor, editors, "BackgroundDisabledColor");
    take(PaletteEditorColor, editors, "BackgroundColor");
    take(PaletteBevelColor1, editors, "BevelShapeColor1");
    // clDefault and clNone are markers and not colours to paint with, so white takes their place;
    // plain take() would store the marker itself.
    if (auto lightBevel = editors.GetPropertyByName(QStringLiteral("BevelShapeColor2")))
        PaletteBevelColor2 = (*lightBevel == clDefault || *lightBevel == clNone) ? ColorToRGB(clWhite) : *lightBevel;
    take(PaletteTextColor, editors, "CalendarDayTextColor");
    take(PaletteDisabledTextColor, editors, "CalendarDayTextColor");

    // Which line colour of the skin frames the dialogs depends on the skin.
    if (skinName == QLatin1String("Coffee") || skinName == QLatin1String("iMaginary")
        || skinName == QLatin1String("MoneyTwins"))
        take(PaletteFrameColor, editors, "BreadcrumbEditBorderFocusedColor");
    else if (skinName == QLatin1String("Foggy"))
        take(PaletteFrameColor, editors, "BevelShapeColor1");
    else
        take(PaletteFrameColor, editors, "TrackBarTickColor");
}

} // namespace

void UpdateSkinColors(bool native)
{
    if (native) {
        fillNative();
        return;
    }
    const QString skinName = LookAndFeelController().SkinName;
    const TdxSkin* skin = FindSkin(skinName);
    if (!skin) return;

    if (const TdxSkinGroup* editors = skin->GetGroupByName(QStringLiteral("Editors")))
        fillFromEditors(skinName, *editors);
    if (const TdxSkinGroup* docking = skin->GetGroupByName(QStringLiteral("Docking"))) {
        take(PaletteTabTextColor, *docking, "TabHeaderTextColor");
        take(PaletteActiveTabTextColor, *docking, "TabHeaderTextColorActive");
        // Copied after the two reads above, so a hot tab follows the normal tab colour just taken.
        PaletteHotTabTextColor = PaletteTabTextColor;
    }
    if (auto content = skin->GetColorByName(QStringLiteral("ContentColor"))) PaletteFormColor = *content;

    // These follow the editor and text colours, so they must come after the "Editors" group; the
    // selection pair comes from the system under every skin.
    PaletteListColor = PaletteEditorColor;
    PaletteSelectionColor = ColorToRGB(clHighlight);
    PaletteListTextColor = PaletteTextColor;
    PaletteSelectionTextColor = ColorToRGB(clHighlightText);

    // Corrections come last so that nothing above overwrites them, and the first one needs the
    // final form colour. The constants are in BGR order: 0xA7958D is blue A7, green 95, red 8D.
    if (skinName == QLatin1String("Office2010Blue"))
        PaletteDisabledColor = PaletteFormColor;
    else if (skinName == QLatin1String("Office2007Black"))
        PaletteFrameColor = 0x545454;
    else if (skinName == QLatin1String("Office2007Silver"))
        PaletteFrameColor = 0xA7958D;
    else if (skinName == QLatin1String("Office2010Silver"))
        PaletteFrameColor = 0xB9B1AB;
}

const TdxSkinElement* GetSkinElement(const QString& skinName, const QString& groupName,
                                     const QString& elementName)
{
    const TdxSkin* skin = FindSkin(skinName);
    if (!skin) return nullptr;
    const TdxSkinGroup* group = skin->GetGroupByName(groupName);
    return group ? group->GetElementByName(elementName) : nullptr;
}

void SetHandCursor(QWidget* w)
{
    if (w) w->setCursor(Qt::PointingHandCursor);
}

StoredLook ReadStoredLook()
{
    StoredLook look;
    QString name = DefaultSkinName;
    TRegistry reg;
    reg.RootKey = HKEY_CURRENT_USER;
    // The true argument creates a missing key, so even this read may add an empty one.
    if (reg.OpenKey(QStringLiteral("\\Software\\Velmora\\Morvanta\\MainForm"), true)) {
        if (reg.ValueExists(QStringLiteral("InterfaceColor"))) name = reg.ReadString(QStringLiteral("InterfaceColor"));
        if (reg.ValueExists(QStringLiteral("NativeColors"))) look.NativeColors = reg.ReadBool(QStringLiteral("NativeColors"));
    }
    // An empty stored name is settled here, so SkinNameOrDefault is asked only about a real one.
    look.SkinName = name.isEmpty() ? DefaultSkinName : SkinNameOrDefault(name);
    return look;
}
