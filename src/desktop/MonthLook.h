#pragma once
// How the month calendar looks: the desktop-calendar options gathered into
// one value (cells, borders, transparency, shadows, fonts, work days), built
// from the saved desktop calendar values or from the option fields as the
// dialog holds them, and the cell image of one cell size. The wallpaper
// calendar and the printed month sheet both draw from it.
#include "platform/core/TColor.h"
#include "platform/core/TFont.h"

#include <QFont>
#include <QImage>
#include <QString>

class TOptionValues;
class TdxSkinElement;

// The fixed colours of the month calendar.
constexpr TColor kCalendarTextShadowColor = 0x191919;
constexpr TColor kCalendarTodayFrameColor = 0xC0FFFF;
constexpr TColor kCalendarNonWorkTint = 0x5C82FF;
constexpr TColor kCalendarOtherMonthText = 0xC0C0C0;
constexpr TColor kCalendarSkinBackdrop = 0xFFFFFF;
inline const QString kDefaultCellSkinName = QStringLiteral("iMaginary");

struct TMonthLook
{
    // Cells: a skin element (no border, no shadows), a picture or a colour.
    // SkinElement is set exactly in skin mode; CellPicture is not null only for
    // picture cells whose picture was loaded; otherwise cells take CellColor.
    bool SkinMode = false;
    const TdxSkinElement* SkinElement = nullptr;
    QImage CellPicture;
    TColor CellColor = clNone;

    bool ShowWeekNumbers = false;
    int CellSpacing = 0;
    int CellBorder = 0;
    int CellWeight = 0;   // of CellTransparency
    int BorderWeight = 0; // of CellBorderTransparency
    bool DrawShadows = false;
    TColor ShadowColor = clBlack;
    int ShadowHorOffset = 0, ShadowVertOffset = 0;
    int ShadowWeight = 0;

    TFont CaptionFont; // the font of the header, day names, week and day numbers
    TColor CaptionHolidayColor = clRed;
    bool CaptionShadowed = false;
    TFont RecordFont;  // the font of the entry titles
    bool RecordShadowed = false;
    QString WorkDays = QStringLiteral("0111110"); // "1" work day, "0" not, Sunday first

    // Whether the day (0 Sunday .. 6 Saturday) is a work day: only a "0"
    // marks a day off.
    bool IsWorkDay(int sundayFirstDay) const;
    // Whether drop shadows are drawn: picture and colour cells only.
    bool ShadowsOn() const { return !SkinMode && DrawShadows; }
};

// A transparency percentage as a blending weight: the saved options truncate
// percent x 2.55 (50 gives 127, 100 gives 254), the dialog's controls round it
// to the nearest whole number, halves to the even one (50 gives 128). The
// result is held within 0 to 255.
int SavedTransparencyWeight(int percent);
int DialogTransparencyWeight(int percent);

// A calendar font: name, size (points at 96 pixels per inch, so 10 points
// are 13 pixels high), bold, italic and underline; never strike-out.
QFont CalendarQFont(const TFont& font);

// The skin whose "Button" element the skin cells show: the program's current
// skin for the list's index 0, else the cell-skin list's text at the index; an
// empty name becomes "iMaginary".
QString CellSkinName(const TOptionValues& values, bool fromDialog);

// The options as the month calendar reads them: the saved values
// (CalendarSettings) or, fromDialog, the option fields as the dialog holds
// them (cached into a copy, so both read the same values). For picture cells
// the picture is loaded here; a missing file shows "File not found. (path)"
// and switches the dialog to "Cell Color" (saving the options at once while
// the options window is hidden); an unreadable one shows the error. Both then
// give colour cells. A skin without the element also gives colour cells.
TMonthLook ReadMonthLook(TOptionValues& values, bool fromDialog);

// The image the cells of one size are drawn from: in skin mode the element
// drawn over a Format_ARGB32 image filled with $FFFFFF (with no alpha, as the
// classic fill leaves it); for picture cells the picture scaled to the size
// with the B-spline filter (support 2.0); a null image for colour cells or an
// empty size.
QImage MakeCellImage(const TMonthLook& look, int width, int height);
