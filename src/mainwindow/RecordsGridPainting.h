#pragma once
// How the records grid paints: the row pictures, the cell painter (completed
// rows struck out in grey, overdue rows in red-orange, start and end as date,
// time or both), and the ruled picture of empty rows under the last row.
#include "platform/core/TColor.h"
#include "platform/core/TDateTime.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QStyledItemDelegate>

#include <optional>

class QAbstractItemView;

// The grid's pictures.
enum class TGridPicture { Entry, Occurrence, Completed, Note };
// 16 x 16, drawn once.
const QImage& GridPicture(TGridPicture picture);

// Colours, as $BBGGRR values.
inline constexpr TColor GridLineColor = 0xA0A0A0;
inline constexpr TColor FocusedCellColor = 0xFFF2E8;
inline constexpr TColor SelectedCellColor = 0xFFE7D2;
inline constexpr TColor CompletedTextColor = 0x808080;
inline constexpr TColor OverdueTextColor = 0x0031FB;

// The display modes of the start and end columns (options Column1Mode and
// Column2Mode): automatic, date, time, date and time.
enum class TColumnMode : int { Automatic = 0, Date = 1, Time = 2, DateAndTime = 3 };

// A start or end value as the column shows it. Automatic shows the time when
// exactly one day is selected (singleDay) and the value falls on it at a time
// other than midnight, else the date. Dates and times in the system locale's
// short formats.
QString GridDateTimeText(TDateTime value, TColumnMode mode, std::optional<QDate> singleDay);

// What the painter needs besides the row: the option values and the state of
// the moment, taken once per paint.
struct TGridPaintContext
{
    // Item indexes of the two mode boxes (TColumnMode); any other index shows
    // date and time.
    int StartMode = 0;
    int EndMode = 0;
    std::optional<QDate> SingleSelectedDay; // the navigator's only selected day
    TDateTime Today;                        // midnight
};

// How a row's text looks: completed (Completion 100) beats overdue (an end
// before today's midnight).
enum class TRowLook { Normal, Completed, Overdue };
TRowLook RowLook(int completion, TDateTime end, TDateTime today);

// The cell painter of the grid (DrawEntryGridCell): background by focus and
// selection, then the cell's text or picture. The new-item row gets only its
// background; the view draws its text across the row.
class TRecordsGridDelegate : public QStyledItemDelegate
{
public:
    explicit TRecordsGridDelegate(QAbstractItemView* view);

    void SetContext(const TGridPaintContext& context) { m_context = context; }
    const TGridPaintContext& Context() const { return m_context; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text a cell shows in full, before it is cut to the cell's width
    // (empty for the picture columns and cells without a value).
    QString CellText(const QModelIndex& index) const;
    // The part of a cell its text is drawn in.
    static QRect TextRect(const QRect& cell);

private:
    QAbstractItemView* m_view;
    TGridPaintContext m_context;
};

// The picture of empty rows (EmptyRowsBitmap) for a grid of gridSize whose
// rows start under the header and the new-item row at `top` (the bottom line
// of the new-item row): white, with dotted lines in the grid line colour at
// the right edge of each visible column (widths in view order, from x = -1)
// and every rowHeight pixels below top.
QImage DrawEmptyRowsBitmap(QSize gridSize, int top, int rowHeight, const QList<int>& visibleColumnWidths);
