#pragma once
// Colour values as settings and stored files hold them: $00BBGGRR for an
// explicit colour (red in the low byte), $FF0000nn for a colour that follows the
// system (nn is the system colour index), and $1FFFFFFF for "no colour".
// Convert to QColor only where painting.
#include <QColor>
#include <QString>
#include <cstdint>

using TColor = int32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// Explicit colours.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// System colours: $FF000000 or'ed with the system colour index.
constexpr TColor SystemColorBase = int32_t(0xFF000000u);
constexpr TColor clScrollBar = SystemColorBase | 0;
constexpr TColor clBackground = SystemColorBase | 1;
constexpr TColor clActiveCaption = SystemColorBase | 2;
constexpr TColor clInactiveCaption = SystemColorBase | 3;
constexpr TColor clMenu = SystemColorBase | 4;
constexpr TColor clWindow = SystemColorBase | 5;
constexpr TColor clWindowFrame = SystemColorBase | 6;
constexpr TColor clMenuText = SystemColorBase | 7;
constexpr TColor clWindowText = SystemColorBase | 8;
constexpr TColor clCaptionText = SystemColorBase | 9;
constexpr TColor clActiveBorder = SystemColorBase | 10;
constexpr TColor clInactiveBorder = SystemColorBase | 11;
constexpr TColor clAppWorkSpace = SystemColorBase | 12;
constexpr TColor clHighlight = SystemColorBase | 13;
constexpr TColor clHighlightText = SystemColorBase | 14;
constexpr TColor clBtnFace = SystemColorBase | 15;
constexpr TColor clBtnShadow = SystemColorBase | 16;
constexpr TColor clGrayText = SystemColorBase | 17;
constexpr TColor clBtnText = SystemColorBase | 18;
constexpr TColor clInactiveCaptionText = SystemColorBase | 19;
constexpr TColor clBtnHighlight = SystemColorBase | 20;
constexpr TColor cl3DDkShadow = SystemColorBase | 21;
constexpr TColor cl3DLight = SystemColorBase | 22;
constexpr TColor clInfoText = SystemColorBase | 23;
constexpr TColor clInfoBk = SystemColorBase | 24;
constexpr TColor clHotLight = SystemColorBase | 26;
constexpr TColor clGradientActiveCaption = SystemColorBase | 27;
constexpr TColor clGradientInactiveCaption = SystemColorBase | 28;
constexpr TColor clMenuHighlight = SystemColorBase | 29;
constexpr TColor clMenuBar = SystemColorBase | 30;

constexpr bool IsSystemColor(TColor c) { return (uint32_t(c) & 0xFF000000u) == 0xFF000000u; }

constexpr TColor RGBColor(int r, int g, int b)
{
    return TColor((uint32_t(b & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(r & 0xFF));
}
constexpr int GetRValue(TColor c) { return int(uint32_t(c) & 0xFF); }
constexpr int GetGValue(TColor c) { return int((uint32_t(c) >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((uint32_t(c) >> 16) & 0xFF); }

// The explicit $00BBGGRR value of a colour: system colours are looked up in the
// application palette; clNone and clDefault give black.
TColor ColorToRGB(TColor c);
// For painting. clNone gives a fully transparent QColor.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

// "$00FAFA"-style text as colours are written in documentation and logs.
QString ColorToHexText(TColor c);
