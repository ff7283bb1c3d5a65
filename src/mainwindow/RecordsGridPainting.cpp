#include "mainwindow/RecordsGridPainting.h"
#include "platform/core/SystemLocale.h"

#include "app/look/CustomPainting.h"
#include "mainwindow/RecordsGridModel.h"

#include <QAbstractItemView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int PictureSize = 16;

// A calendar page: frame, coloured top band, two rings.
void drawPage(QPainter& p, const QColor& band)
{
    p.setPen(QColor(0x50, 0x60, 0x78));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 3.5, 11, 11));
    p.fillRect(QRectF(3, 4, 10.5, 3), band);
    p.setPen(QColor(0x50, 0x60, 0x78));
    p.drawLine(QPointF(5.5, 2), QPointF(5.5, 5));
    p.drawLine(QPointF(10.5, 2), QPointF(10.5, 5));
    p.setPen(QColor(0xB0, 0xB8, 0xC8));
    for (int y = 9; y <= 12; y += 3) p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
}

QImage drawPicture(TGridPicture picture)
{
    QImage image(PictureSize, PictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case TGridPicture::Entry: drawPage(p, QColor(0x3C, 0x78, 0xD0)); break;
    case TGridPicture::Occurrence: {
        drawPage(p, QColor(0x3C, 0x78, 0xD0));
        // Two arrows chasing each other round the page's lower half.
        QPen pen(QColor(0x20, 0x90, 0x30), 1.6);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF ring(5.5, 7.5, 6, 6);
        p.drawArc(ring, 30 * 16, 150 * 16);
        p.drawArc(ring, 210 * 16, 150 * 16);
        p.setBrush(QColor(0x20, 0x90, 0x30));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(11.8, 8.2), QPointF(13.6, 11.0), QPointF(10.2, 11.0)}));
        p.drawPolygon(QPolygonF({QPointF(5.2, 13.0), QPointF(3.4, 10.0), QPointF(6.8, 10.0)}));
        break;
    }
    case TGridPicture::Completed: {
        QPen pen(QColor(0x18, 0x98, 0x28), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        p.drawPath(tick);
        break;
    }
    case TGridPicture::Note: {
        p.setPen(QColor(0x90, 0x78, 0x30));
        p.setBrush(QColor(0xFF, 0xF0, 0x90));
        QPainterPath sheet;
        sheet.moveTo(3.5, 2.5);
        sheet.lineTo(10.5, 2.5);
        sheet.lineTo(12.5, 4.5);
        sheet.lineTo(12.5, 13.5);
        sheet.lineTo(3.5, 13.5);
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.setPen(QColor(0x90, 0x78, 0x30));
        for (int y = 6; y <= 11; y += 2) p.drawLine(QPointF(5, y + 0.5), QPointF(11, y + 0.5));
        break;
    }
    }
    return image;
}

TColumnMode modeOf(int index)
{
    return index >= 0 && index <= 3 ? TColumnMode(index) : TColumnMode::DateAndTime;
}

} // namespace

const QImage& GridPicture(TGridPicture picture)
{
    static const QImage pictures[] = {drawPicture(TGridPicture::Entry), drawPicture(TGridPicture::Occurrence),
                                      drawPicture(TGridPicture::Completed), drawPicture(TGridPicture::Note)};
    return pictures[int(picture)];
}

QString GridDateTimeText(TDateTime value, TColumnMode mode, std::optional<QDate> singleDay)
{
    const QString date = SystemDateText(value.Date());
    const QString time = SystemTimeText(value.Time());
    switch (mode) {
    case TColumnMode::Date: return date;
    case TColumnMode::Time: return time;
    case TColumnMode::Automatic:
        // Midnight is no time of day worth showing: an all-day entry's first
        // and last day show as dates.
        return singleDay && value.Date() == *singleDay && !value.IsMidnight() ? time : date;
    case TColumnMode::DateAndTime:
    default: return date + u' ' + time;
    }
}

TRowLook RowLook(int completion, TDateTime end, TDateTime today)
{
    if (completion == 100) return TRowLook::Completed;
    if (end < today.DateOnly()) return TRowLook::Overdue;
    return TRowLook::Normal;
}

// --- The cell painter --------------------------------------------------------------

TRecordsGridDelegate::TRecordsGridDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view) {}

QRect TRecordsGridDelegate::TextRect(const QRect& cell) { return cell.adjusted(2, 0, -2, 0); }

QString TRecordsGridDelegate::CellText(const QModelIndex& index) const
{
    const auto* model = qobject_cast<const TRecordsGridModel*>(index.model());
    if (!model) return {};
    const int record = model->RecordOfRow(index.row());
    if (!model->HasValues(record)) return {};
    const TEntryGridRow v = model->Record(record);
    switch (index.column()) {
    case TRecordsGridModel::TitleColumn: return v.Title;
    case TRecordsGridModel::BeginColumn:
        return GridDateTimeText(v.Begin, modeOf(m_context.StartMode), m_context.SingleSelectedDay);
    case TRecordsGridModel::EndColumn:
        return GridDateTimeText(v.End, modeOf(m_context.EndMode), m_context.SingleSelectedDay);
    default: return {};
    }
}

void TRecordsGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const bool focused = m_view && index == m_view->currentIndex();
    const bool selected = option.state & QStyle::State_Selected;
    const QRect cell = option.rect;
    painter->fillRect(cell, ToQColor(focused ? FocusedCellColor : selected ? SelectedCellColor : clWhite));

    const auto* model = qobject_cast<const TRecordsGridModel*>(index.model());
    if (!model) return;
    const int record = model->RecordOfRow(index.row());
    if (!model->HasValues(record)) return; // no value: only the background
    const TEntryGridRow v = model->Record(record);

    const auto drawCentred = [&](TGridPicture picture) {
        const QImage& image = GridPicture(picture);
        painter->drawImage(QPoint(cell.left() + (cell.width() - image.width()) / 2,
                                  cell.top() + (cell.height() - image.height()) / 2),
                           image);
    };

    switch (index.column()) {
    case TRecordsGridModel::TitleColumn:
    case TRecordsGridModel::BeginColumn:
    case TRecordsGridModel::EndColumn: {
        QFont font = option.font;
        TColor color = clWindowText;
        switch (RowLook(v.Completion, v.End, m_context.Today)) {
        case TRowLook::Completed:
            font.setStrikeOut(true);
            color = CompletedTextColor;
            break;
        case TRowLook::Overdue: color = OverdueTextColor; break;
        case TRowLook::Normal: break;
        }
        const QRect textRect = TextRect(cell);
        const QFontMetrics metrics(font);
        const QString text = FitTextWithEllipsis(CellText(index), metrics, textRect.width());
        painter->save();
        painter->setFont(font);
        painter->setPen(ToQColor(color));
        painter->setClipRect(cell);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
        break;
    }
    case TRecordsGridModel::IconColumn:
        drawCentred(v.Icon == 1 ? TGridPicture::Occurrence : TGridPicture::Entry);
        break;
    case TRecordsGridModel::CompletionColumn:
        if (v.Completion >= 100) drawCentred(TGridPicture::Completed);
        break;
    case TRecordsGridModel::InfoColumn:
        if (v.Info == u"Y") drawCentred(TGridPicture::Note);
        break;
    default: break;
    }
}

// --- Empty rows ----------------------------------------------------------------------

QImage DrawEmptyRowsBitmap(QSize gridSize, int top, int rowHeight, const QList<int>& visibleColumnWidths)
{
    if (gridSize.isEmpty()) return {};
    QImage image(gridSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb pen = ToQColor(GridLineColor).rgb();
    const int w = image.width(), h = image.height();

    int x = -1;
    for (int width : visibleColumnWidths) {
        x += width;
        if (x < 0 || x >= w) continue;
        for (int y = top; y < h; y += 2)
            if (y >= 0) reinterpret_cast<QRgb*>(image.scanLine(y))[x] = pen;
    }
    if (rowHeight > 0) {
        for (int y = top; y + rowHeight < h;) {
            y += rowHeight;
            if (y < 0) continue;
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int px = 0; px < w; px += 2) line[px] = pen;
        }
    }
    return image;
}
