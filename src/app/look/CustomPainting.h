#pragma once
// The program's own chrome: caption bar, collapse button and date header of
// the main window's side panel, the calendar-area box of the options preview,
// the options page titles, tab headers and tree selection, the line-width
// items, the day popup's skinned frame and close button, and the details
// popup's gradient bands; with the two helpers every painter uses.
//
// Rectangles follow the classic pixel rules (see platform/ui/GdiPaint.h): a
// QRect here stands for (Left, Top, Right, Bottom) = (x, y, x + width,
// y + height), whose right and bottom edges are not painted. Colours are
// $00BBGGRR values; palette entries come from app/SkinPalette.h. Painters
// that take a paint box draw its Hint in its font.
#include "platform/core/TColor.h"

#include <QImage>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

class QFontMetrics;
class QPainter;
class TPaintBox;

// The text unchanged when it fits maxWidth pixels in the font; otherwise its
// longest beginning of at least two characters (a surrogate pair is one) that
// fits together with "...", or else its first character, followed by "...".
// The result may still be wider than maxWidth (one character and "...").
// The cost follows the width, not the text: a title of megabytes is cut after
// measuring only the few hundred characters a width can show.
QString FitTextWithEllipsis(const QString& text, const QFontMetrics& metrics, int maxWidth);
QString FitTextWithEllipsis(const QString& text, const QPainter& canvas, int maxWidth);

// A two-colour gradient in one-pixel bands: band i of n (n = the height when
// vertical, else the width) has each channel start - (start - end) * i / n,
// the division truncating; the end colour itself is never reached.
void FillGradient(QPainter& canvas, const QRect& r, TColor start, TColor end, bool vertical);

// The side panel's skinned caption strip with the box's hint, leaving room
// for the collapse button at its right end.
void DrawCaptionBar(QPainter& canvas, const TPaintBox& box);

// The side panel's collapse button (a drawing panel of buttonSize lying near
// the right end of a caption bar of captionBarSize): the caption bar behind
// it, the editor-button element in its state and the pin glyph, lying when
// the panel hides automatically.
void DrawCollapseButton(QPainter& canvas, QSize captionBarSize, QSize buttonSize, bool hot, bool pressed,
                        bool autoHide);

// The pin: upright (pinned) or lying, in one-pixel lines around r's centre.
void DrawPinGlyph(QPainter& canvas, const QRect& r, TColor color, bool pinned);

// The header of the side panel's date and time box. r becomes the text
// rectangle. The canvas font gives face and size; the text is bold, and
// underlined when asked.
void DrawDateHeader(QPainter& canvas, QRect& r, bool highlighted, const QString& text, bool underlined,
                    bool chevronsAtRight, bool collapsed);

// The calendar-area box over the options window's wallpaper preview: the
// tinted preview under it, a dotted black-and-white frame, eight handles and
// the box's hint as a yellow caption with a dark shadow. previewTopLeft is
// where the preview lies in the box's parent.
void DrawCalendarAreaFrame(QPainter& canvas, const TPaintBox& box, QPoint previewTopLeft,
                           const QImage& calendarAreaTintBitmap);

// An options page title: gradient, frame, bold hint and the image of that
// index of the list (none when the index is outside it).
void DrawOptionsPageTitle(QPainter& canvas, const TPaintBox& box, const QList<QPixmap>& images,
                          int imageIndex);

// An options tab header in the state held in the box's Tag: 0 normal,
// 1 active (the tab shown), 2 hot; another Tag draws no element and keeps the
// pen's colour for the hint.
void DrawOptionsTabHeader(QPainter& canvas, const TPaintBox& box);

// One item of a line-width list: the background, and a bar index + 1 pixels
// thick in textColor (the list's highlight-text or normal text colour).
void DrawLineStyleItem(QPainter& canvas, int index, bool selected, const QRect& r, TColor textColor);

// The options tree keeps a palette-coloured selection while it has no focus:
// a selected node of an unfocused tree that is not editing gets the
// background PaletteFrameColor (native) or PaletteBevelColor1 (skin) and black
// text. The delegate applies it to every item of the tree it is set on.
void DrawOptionsTreeItem(QStyleOptionViewItem& option, bool treeFocused, bool editing);
class TOptionsTreeItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The day popup, as its frame painter sees it. The painter sets the margins
// to the frame elements' sizes; the popup lays its grid and tool bar out by
// them.
struct TEntriesListFrame
{
    QSize Size;             // the popup's width and height
    int CaptionHeight = 0;  // the tool-bar dock's top margin: the caption band
    QString Caption;
    int CloseButtonWidth = 0;
    QMargins GridMargins;   // left, right and bottom are set by the painter
    QMargins DockMargins;   // left and right are set by the painter
};

// The day popup's skinned caption, frame and caption text, in the popup's
// font (made bold for the caption).
void DrawEntriesListFrame(QPainter& canvas, TEntriesListFrame& popup);

// The day popup's skinned close button: nothing when the popup does not exist
// (null) or native colours are on; otherwise the box takes the element's
// size and its place at the right end of the caption band, and the element
// is drawn in its state.
void DrawEntriesListCloseButton(QPainter& canvas, QWidget& box, const TEntriesListFrame* popup, bool hot,
                                bool pressed);

// The details popup's fixed gradient bands.
void DrawPreviewHeaderGradient(QPainter& canvas, const QWidget& box);
void DrawPreviewFooterGradient(QPainter& canvas, const QWidget& box);
