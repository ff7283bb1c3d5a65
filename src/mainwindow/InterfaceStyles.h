#pragma once
// The main window's three interface styles and what each shows. The values
// are the ones stored under "MainForm" ("Interface").
enum TInterfaceStyle : int { isStandard = 0, isRibbon = 1, isMixed = 2 };

struct TStyleLayout
{
    bool MenuBar;         // the main menu bar
    bool Toolbars;        // the Standard and Records toolbars
    bool Ribbon;          // the ribbon with its tab headers and application menu
    bool TabGroups;       // the ribbon's groups in place (else they drop down on a tab click)
    bool StatusBar;       // the ribbon's status bar
    bool MinimizeOffered; // "Minimized Ribbon" can be switched
};

constexpr TStyleLayout StyleLayout(TInterfaceStyle style)
{
    switch (style) {
    case isRibbon: return {false, false, true, true, true, true};
    case isMixed: return {false, true, true, false, true, false};
    case isStandard: break;
    }
    return {true, true, false, false, false, false};
}

// A stored value that is no style gives the Standard style.
constexpr TInterfaceStyle InterfaceStyleFromStored(int value)
{
    return value == isRibbon || value == isMixed ? TInterfaceStyle(value) : isStandard;
}
