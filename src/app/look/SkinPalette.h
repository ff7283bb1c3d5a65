#pragma once
// The program-wide colours of the program's own painting, taken from the
// current skin or, with native colours, from the system palette; and the
// lookup of the skin elements the painters draw.
#include "platform/core/TColor.h"
#include "platform/ui/Skins.h"

#include <QString>

class QWidget;

// The fifteen palette colours: plain $00BBGGRR values once filled, black
// before the first UpdateSkinColors.
extern TColor PaletteDisabledColor;
extern TColor PaletteEditorColor;
extern TColor PaletteFrameColor;
extern TColor PaletteBevelColor1;
extern TColor PaletteBevelColor2;
extern TColor PaletteDisabledTextColor;
extern TColor PaletteTextColor;
extern TColor PaletteFormColor;
extern TColor PaletteTabTextColor;
extern TColor PaletteActiveTabTextColor;
extern TColor PaletteHotTabTextColor;
extern TColor PaletteListColor;
extern TColor PaletteSelectionColor;
extern TColor PaletteListTextColor;
extern TColor PaletteSelectionTextColor;

// Fills the palette from the system colours (native) or from the skin named
// by the look-and-feel controller. A skin name that no skin bears leaves the
// whole palette as it was; a skin without its "Editors" or "Docking" group
// leaves that group's entries as they were.
void UpdateSkinColors(bool native);

// The element of a group of a skin; null when the skin, the group or the
// element does not exist. Names compare exactly.
const TdxSkinElement* GetSkinElement(const QString& skinName, const QString& groupName,
                                     const QString& elementName);

// Shows the hand cursor over a clickable text of w; the caller restores the
// normal cursor (unsetCursor) when the mouse leaves the text.
void SetHandCursor(QWidget* w);

// The look saved with the main window's settings (values "InterfaceColor"
// and "NativeColors" of the key "MainForm"): a missing or empty name, or one
// that no skin bears, gives the default skin. Registry errors pass to the
// caller.
struct StoredLook
{
    QString SkinName = DefaultSkinName;
    bool NativeColors = false;
};
StoredLook ReadStoredLook();
