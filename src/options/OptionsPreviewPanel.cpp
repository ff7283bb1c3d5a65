/*
 * Draws the desktop preview picture and, as a child widget over it, a box with which the user
 * moves or sizes the calendar area. The option values hold the area itself: a left press is
 * recorded, each move with that button held passes through DragArea into the values, and
 * SyncFromValues then places the widget from them. The panel ties the two together by giving both
 * the same size and by holding the picture that the surface refers to.
 */
#include "options/OptionsPreviewPanel.h"

#include "options/OptionValues.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Move leaves the switch and shares the final return, so a value outside the enum also gets the
// four-way cursor.
Qt::CursorShape cursorShape(TAreaCursor cursor)
{
    switch (cursor) {
    case TAreaCursor::SizeHorizontal: return Qt::SizeHorCursor;
    case TAreaCursor::SizeVertical: return Qt::SizeVerCursor;
    case TAreaCursor::SizeNwSe: return Qt::SizeFDiagCursor;
    case TAreaCursor::SizeNeSw: return Qt::SizeBDiagCursor;
    case TAreaCursor::Move: break;
    }
    return Qt::SizeAllCursor;
}

// The surface the picture is drawn on; the area box is its child.
class TPreviewSurface : public QWidget
{
public:
    TPreviewSurface(const QImage& picture, QWidget* parent) : QWidget(parent), m_picture(picture)
    {
        // Qt does not erase the background first, so both branches of paintEvent have to fill the
        // whole rectangle.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_picture.isNull())
            p.fillRect(rect(), palette().window());
        else
            p.drawImage(rect(), m_picture);
    }

private:
    // A reference to the panel's m_picture, so a newly assigned picture shows at the next repaint.
    const QImage& m_picture;
};

} // namespace

TCalendarAreaBox::TCalendarAreaBox(TOptionValues& values, QWidget* parent) : QWidget(parent), m_values(values)
{
    setObjectName(QStringLiteral("CalendarAreaPB"));
    // Without tracking, moves arrive only while a button is down, and m_cursor would not follow
    // the pointer before a press.
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(13);
    setFont(f);
    SyncFromValues();
}

void TCalendarAreaBox::SyncFromValues()
{
    const TAreaBox& a = m_values.CalendarAreaPB;
    setGeometry(a.Left, a.Top, a.Width, a.Height);
    // The tint is cut out by position, so a move without a change of size needs a repaint too.
    update();
}

void TCalendarAreaBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    PressArea(m_press, m_values.CalendarAreaPB, pos.x(), pos.y());
}

void TCalendarAreaBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Only hovering updates m_cursor. During a drag it stays as it was, so the gripped handle is
    // kept even when the pointer runs off it.
    if (!(event->buttons() & Qt::LeftButton)) {
        const TAreaBox& a = m_values.CalendarAreaPB;
        m_cursor = AreaHandleCursor(AreaHandleAt(a.Width, a.Height, pos.x(), pos.y()));
        setCursor(cursorShape(m_cursor));
        return;
    }
    const QWidget* panel = parentWidget();
    m_values.CalendarAreaPB =
        DragArea(m_values.CalendarAreaPB, m_cursor, m_press, pos.x(), pos.y(), panel ? panel->size() : QSize(), m_maxSize);
    SyncFromValues();
    Q_EMIT Dragged();
}

void TCalendarAreaBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    // The inside shows the tinted preview under it, so it reads as a yellow pane.
    const QRect inside = rect().adjusted(5, 5, -5, -5);
    // The tint has the preview's coordinates: with the box at (40, 30), the inside starts at (5,
    // 5) and takes its pixels from (45, 35).
    if (!m_tint.isNull()) p.drawImage(inside, m_tint, inside.translated(pos()));
    // A one-pixel drawRect reaches one pixel past the rectangle's width and height. For a width of
    // 100 the lines fall on x 4 and 95, just around the inside's 5 to 94.
    const QRect frame = rect().adjusted(4, 4, -5, -5);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(frame);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(frame);
    p.setPen(Qt::black);
    // Four corners, then four edge middles. In a 100 by 80 box the right handles start at x 90,
    // the lower ones at y 70, the middles at x 45 or y 35.
    const QPoint handles[] = {{0, 0},          {w - 10, 0},          {0, h - 10},          {w - 10, h - 10},
                              {w / 2 - 5, 0}, {0, h / 2 - 5}, {w - 10, h / 2 - 5}, {w / 2 - 5, h - 10}};
    for (const QPoint& corner : handles) {
        const QRect handle(corner, QSize(10, 10));
        p.fillRect(handle, Qt::white);
        p.drawRect(handle.adjusted(0, 0, -1, -1));
    }
    const QFontMetrics fm(font());
    const QString text = fm.elidedText(m_caption, Qt::ElideRight, std::max(0, w - 30));
    // Centred in a low box, but at most 20 pixels down: with a text height of 16, a box 40 high
    // gives 12 and one 100 high gives 20.
    const int top = std::min((h - fm.height()) / 2, 20);
    const QRect line(0, top, w, fm.height());
    p.setPen(QColor(0x19, 0x19, 0x19));
    p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, text);
    p.setPen(Qt::yellow);
    p.drawText(line.translated(-1, -1), Qt::AlignHCenter | Qt::AlignTop, text);
}

TOptionsPreviewPanel::TOptionsPreviewPanel(TOptionValues& values, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    previewPaintBox = new TPreviewSurface(m_picture, this);
    layout->addWidget(previewPaintBox);
    CalendarAreaPB = new TCalendarAreaBox(values, previewPaintBox);
    // Needs both child widgets, so it comes last.
    SetPreviewSize(QSize(320, 240));
}

void TOptionsPreviewPanel::SetPreviewSize(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0) return;
    previewPaintBox->setFixedSize(size);
    CalendarAreaPB->SetMaxSize(size);
    CalendarAreaPB->SyncFromValues();
}

QSize TOptionsPreviewPanel::PreviewSize() const { return previewPaintBox->size(); }

void TOptionsPreviewPanel::SetPictures(const QImage& preview, const QImage& tinted)
{
    m_picture = preview;
    if (!preview.isNull()) SetPreviewSize(preview.size());
    CalendarAreaPB->SetTint(tinted);
    // A new picture of the same size causes no resize, so the repaint is asked for here.
    previewPaintBox->update();
}
