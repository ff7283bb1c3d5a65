#pragma once
// Small helpers that many windows share: help, the date-order check, opening
// files and links, cursors by code, and the main window's grid, navigator and
// ribbon helpers (through the interfaces of MainWindowParts.h).
#include "app/frame/MainWindowParts.h"
#include "app/frame/TmpFiles.h"                              // ClearTmpFiles
#include "platform/scheduler/OccurrenceCalculator.h" // NextOccurrence
#include "platform/core/TDateTime.h"
#include "platform/core/TFont.h"

#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;
class TDateTimeEdit;

// --- Opening URLs --------------------------------------------------------
// Everything this program hands to the desktop goes through one opener, which
// tests replace to see the URL. It returns false when nothing could open it.
using TUrlOpener = std::function<bool(const QUrl&)>;
// Installs an opener and returns the previous one; an empty one restores the
// desktop's (xdg-open), which tells the user, with the address, when nothing
// on the computer opens it.
TUrlOpener SetUrlOpener(TUrlOpener opener);
bool OpenUrlExternally(const QUrl& url);

// --- Help ----------------------------------------------------------------
// The help pages are HTML files in "Help" of the program folder, one per
// context number: "index.html" for 0 (the contents), "topic-<n>.html" else.
QString HelpPagePath(int context);
// Opens the page of a context in the desktop's browser; when the page is
// missing or cannot be opened, shows "Cannot open Help file.".
void OpenHelp(int context);

// True when start is not later than end; otherwise shows "The end date you
// entered occurs before the start date." (holding ModalActive by the guarded
// rule) and returns false.
bool CheckDateOrder(TDateTime start, TDateTime end);

// For a window's OK: takes over the date typed into the box. Text that is no
// date is never replaced by the box's last date: it shows "The "<field>" date
// is not valid." (the field's name is its label's text, without the colon or
// an accelerator), puts the focus back into the box and returns false.
bool CheckTypedDate(TDateTimeEdit* box, const QString& fieldLabel);

// Opens a file, folder or link with the desktop. http, https and mailto
// links open at once; any other link and every local file only after the user
// said Yes, and a local file only as a file URL through the desktop's default
// handler, so a program or script is never run from here. The desktop's
// handler takes no arguments, so parameters are not passed on. Failures are
// ignored.
// owner: the window the question belongs to (null: the active window).
void OpenDocument(const QString& target, const QString& parameters = QString(), QWidget* owner = nullptr);

// --- Cursors -------------------------------------------------------------
// The cursor of a code: 0 arrow, -6 north-east/south-west, -7 north-south,
// -8 north-west/south-east, -9 west-east sizing; none for other codes.
std::optional<Qt::CursorShape> CursorShapeForCode(qint16 code);
// Sets the widget's cursor for a code at once; other codes change nothing
// (false).
bool SetCursorByCode(QWidget* widget, qint16 code);

// --- Main window helpers -------------------------------------------------
// The width left for a column of the main records grid: the grid's client
// width less the widths of the other visible columns (may be negative).
int FillColumnWidth(const IMainWindowView& main, int column);

// The left and bottom of the focused row's cell in the focused column of the
// main grid, in the main window's client coordinates; (-1, -1) when there is
// no window, no focused row or column, or no such cell.
QPoint InfoCellScreenPos(const IMainWindowView* main);
// The same for the day popup's Info cell, in the popup's client coordinates.
QPoint InfoCellScreenPos(const IDayPopupView* popup);

// Moves the date navigator and the records grid to a date (nothing without a
// main window).
void GoToDate(IMainWindowView* main, TDateTime date);

// Header and data-row heights of the records grid for a font whose "100" is
// textHeight pixels high: the header becomes textHeight + 10 when that exceeds
// 23 and the row textHeight + 7 when that exceeds 20; otherwise each keeps its
// current height (never set back).
struct TGridHeights
{
    int Header = 0;
    int Row = 0;
    bool operator==(const TGridHeights&) const = default;
};
TGridHeights GridHeightsForText(int textHeight, TGridHeights current);
// The height of "100" in a font.
int ListFontTextHeight(const TFont& font);

// Gives the date navigator calendarFont and the records grid recordsListFont
// (with the heights above) and fits the grid. With widenPanel the side panel
// grows by what the navigator needs for one month beyond its width. Nothing
// happens without a main window or when apply is false.
void ApplyListFonts(IMainWindowView* main, const TFont& calendarFont, const TFont& recordsListFont, bool apply,
                    bool widenPanel);

// A ribbon is broken when it has no tab, a tab without a group or a group
// whose toolbar has no item.
bool RibbonIsBroken(const IRibbonBars& ribbon);
// Repairs a broken ribbon: every bar is shown and reset to its default items;
// when one stays empty, the layout "interface.dat" of the program folder is
// loaded when it exists. A sound ribbon is left alone.
void ResetRibbonIfBroken(IRibbonBars* ribbon);
