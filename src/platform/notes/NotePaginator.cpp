#include "platform/notes/NotePaginator.h"
#include "platform/core/SystemLocale.h"

#include "platform/notes/NoteDocument.h"
#include "platform/notes/NotePainter.h"
#include "platform/notes/SlicedLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextFrame>

namespace {

// The clone of a document carries its text and formats; the pictures are
// copied by name (image, original bytes and format).
void CopyPictures(const QTextDocument& from, QTextDocument& to)
{
    QStringList names;
    for (const QTextFormat& f : from.allFormats()) {
        QString name;
        if (f.isImageFormat()) name = f.toImageFormat().name();
        else if (f.isFrameFormat()) name = f.stringProperty(NoteProp::BackgroundPicture);
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
    }
    for (const QString& name : names) CopyNotePicture(from, to, name);
}

// Swallows the timer events of the object it watches.
class TimerStop : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
};

Qt::Alignment AlignmentOf(const QString& text, bool& ok)
{
    ok = true;
    if (text == QLatin1String("Left")) return Qt::AlignLeft;
    if (text == QLatin1String("Center")) return Qt::AlignHCenter;
    if (text == QLatin1String("Right")) return Qt::AlignRight;
    ok = false;
    return {};
}

} // namespace

QString ExpandNoteHeaderMacros(QString text, int page, int pageCount, const QDateTime& now)
{
    const auto replaceAll = [&text](QLatin1String macro, const auto& value) {
        for (qsizetype at = text.indexOf(macro); at >= 0; at = text.indexOf(macro)) text.replace(at, macro.size(), value());
    };
    replaceAll(QLatin1String("&p"), [&] { return QString::number(page); });
    replaceAll(QLatin1String("&P"), [&] { return QString::number(pageCount); });
    replaceAll(QLatin1String("&d"), [&] { return SystemDateText(now.isValid() ? now.date() : QDate::currentDate()); });
    replaceAll(QLatin1String("&t"), [&] { return SystemTimeText(now.isValid() ? now.time() : QTime::currentTime(), QLocale::LongFormat); });
    return text;
}

TNotePaginator::TNotePaginator(const QTextDocument& note, const TNotePageSetup& setup)
    : m_setup(setup), m_device(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    constexpr int dotsPerMeter = int(NotePageDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);

    m_paper = QRectF(QPointF(0, 0), m_setup.Page.fullRectPoints().size() * (NotePageDpi / 72.0));
    const QMarginsF margins = m_setup.Page.marginsPoints() * (NotePageDpi / 72.0);
    m_area = m_paper.marginsRemoved(margins);
    if (m_area.width() < 16 || m_area.height() < 16) m_area = m_paper; // margins larger than the paper

    {
        // Qt's copy walks to the end of the note with a cursor, which lays the
        // note out to its end first when it is shown somewhere (a window laying
        // a long document out a slice at a time); inside an edit block it
        // does not. Nothing changes: those watching the note hear nothing.
        QTextDocument& source = const_cast<QTextDocument&>(note);
        const QSignalBlocker quiet(&source);
        QTextCursor hold(&source);
        hold.beginEditBlock();
        m_doc.reset(note.clone());
        hold.endEditBlock();
    }
    m_doc->setDefaultTextOption(note.defaultTextOption()); // how lines wrap, as on the screen
    CopyPictures(note, *m_doc);
    m_doc->documentLayout()->setPaintDevice(&m_device);
    RegisterNoteObjects(*m_doc);
    // Qt lays a document out a step at a time from its own timer, each step
    // twice as long as the one before; the slices here stay short.
    m_ownSteps = std::make_unique<TimerStop>();
    m_doc->documentLayout()->installEventFilter(m_ownSteps.get());
    m_doc->setPageSize(m_area.size());
}

bool TNotePaginator::LayOutSome(int budgetMs)
{
    if (m_laidOut) return true;
    m_sliced = true;
    m_laidOutBottom = std::max(m_laidOutBottom, LayOutStretch(*m_doc, m_layoutEnd, budgetMs));
    if (m_layoutEnd < m_doc->characterCount()) return false;
    (void)m_doc->pageCount(); // what is left after the last paragraph
    m_laidOut = true;
    return true;
}

void TNotePaginator::LayOutAll()
{
    (void)m_doc->pageCount();
    m_layoutEnd = m_doc->characterCount();
    m_laidOut = true;
}

int TNotePaginator::LaidOutPages() const
{
    if (m_laidOut) return PageCount();
    const qreal pageHeight = m_doc->pageSize().height();
    return pageHeight > 0 ? int(m_laidOutBottom / pageHeight) : 0;
}

qreal TNotePaginator::LaidOutShare() const
{
    if (m_laidOut) return 1;
    const int end = m_doc->characterCount();
    return end > 0 ? qreal(m_layoutEnd) / end : 1;
}

TNotePaginator::~TNotePaginator() = default;

int TNotePaginator::PageCount() const { return m_doc->pageCount(); }

QList<int> TNotePaginator::PageStartPositions() const
{
    QList<int> starts;
    const qreal pageHeight = m_doc->pageSize().height();
    if (pageHeight <= 0 || m_doc->pageCount() < 2) return starts;
    // The layout moves a line that would cross a page's end to the next page,
    // so the page of a line is the page its top is on.
    const QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    int lastPage = 0;
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const qreal top = layout->blockBoundingRect(block).top();
        const QTextLayout* lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int page = int((top + line.y()) / pageHeight);
            if (page <= lastPage) continue;
            starts.append(block.position() + line.textStart());
            lastPage = page;
        }
    }
    return starts;
}

void TNotePaginator::DrawPage(QPainter& painter, int index) const
{
    const QSizeF pageSize = m_doc->pageSize();
    const QRectF visible(QPointF(0, index * pageSize.height()), pageSize);
    painter.save();
    painter.translate(m_area.topLeft() - visible.topLeft());
    painter.setClipRect(visible);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = visible;
    context.palette.setColor(QPalette::Text, Qt::black);
    PaintNote(painter, *m_doc, visible, context);
    painter.restore();

    const int page = index + 1;
    DrawHeaderFooter(painter, m_setup.Header, page, true);
    DrawHeaderFooter(painter, m_setup.Footer, page, false);
}

void TNotePaginator::DrawHeaderFooter(QPainter& painter, const TNoteHeaderFooter& part, int page, bool header) const
{
    if (part.Text.isEmpty() || (page == 1 && !part.OnFirstPage)) return;
    bool known = false;
    const Qt::Alignment alignment = AlignmentOf(part.Alignment, known);
    if (!known) return;
    // While the note is laid out a slice at a time, the pages so far (the
    // pages are drawn again once the layout is done).
    const int count = m_sliced && !m_laidOut ? std::max(page, LaidOutPages()) : PageCount();
    const QString text = ExpandNoteHeaderMacros(part.Text, page, count, m_setup.Now);
    // In page pixels: the painter's device may be a printer of any resolution,
    // and a point size would be resolved for that device before the scaling.
    QFont font = part.Font;
    if (font.pixelSize() <= 0) font.setPixelSize(qMax(1, qRound(font.pointSizeF() * NotePageDpi / 72.0)));
    const qreal h = QFontMetricsF(font, &m_device).height();
    const qreal offset = m_setup.HeaderOffset;
    const QRectF rect = header ? QRectF(m_area.left(), m_area.top() - offset - h, m_area.width(), h)
                               : QRectF(m_area.left(), m_area.bottom() + offset, m_area.width(), h);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(rect, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), text);
    painter.restore();
}

QImage TNotePaginator::RenderPage(int index, qreal scale) const
{
    QImage image((m_paper.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(int(m_device.dotsPerMeterX() * scale));
    image.setDotsPerMeterY(int(m_device.dotsPerMeterY() * scale));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    DrawPage(painter, index);
    return image;
}

bool TNotePaginator::Print(QPrinter& printer, QString* error) const
{
    printer.setFullPage(true); // our own margins: the origin is the paper's corner
    printer.setPageSize(m_setup.Page.pageSize());
    printer.setPageOrientation(m_setup.Page.orientation());
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) *error = QStringLiteral("The printer cannot be used.");
        return false;
    }
    const qreal scale = printer.resolution() / NotePageDpi;
    const int pages = PageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage()) {
            if (error) *error = QStringLiteral("The printer stopped.");
            painter.end();
            return false;
        }
        painter.save();
        painter.scale(scale, scale);
        DrawPage(painter, i);
        painter.restore();
    }
    if (!painter.end()) {
        if (error) *error = QStringLiteral("The printer stopped.");
        return false;
    }
    return true;
}
