#include "platform/notes/NotePaginator.h"
#include "platform/notes/PrintFileOutput.h"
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
#include <QTextDocumentFragment>
#include <QTextList>
#include <QElapsedTimer>
#include <QPointer>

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

} // namespace

// Copies a note a stretch at a time, as QTextDocument::clone would in one go.
// The stretches end where a paragraph of the note's top level begins, so
// that every table and frame is copied whole, and never inside a list (a
// list split over two copies would be two lists numbered each from 1).
class TNoteSlicedCopy
{
public:
    TNoteSlicedCopy(const QTextDocument& note, QTextDocument& copy)
        : m_source(const_cast<QTextDocument*>(&note)), m_copy(copy)
    {
        // What clone takes over besides the text.
        copy.setUndoRedoEnabled(false); // no history for the copy's own steps
        copy.setPageSize(QSizeF(0, 0)); // nothing laid out while it grows
        copy.rootFrame()->setFrameFormat(note.rootFrame()->frameFormat());
        copy.setMetaInformation(QTextDocument::DocumentTitle, note.metaInformation(QTextDocument::DocumentTitle));
        copy.setMetaInformation(QTextDocument::DocumentUrl, note.metaInformation(QTextDocument::DocumentUrl));
        copy.setMetaInformation(QTextDocument::CssMedia, note.metaInformation(QTextDocument::CssMedia));
        copy.setIndentWidth(note.indentWidth());
        copy.setDefaultTextOption(note.defaultTextOption());
        copy.setDefaultFont(note.defaultFont());
        copy.setDefaultStyleSheet(note.defaultStyleSheet());
        copy.setResourceProvider(note.resourceProvider());
        m_end = note.characterCount() - 1;
        if (note.isEmpty()) {
            // Only the paragraph's formats, as clone takes them.
            const QTextCursor from(m_source);
            QTextCursor to(&copy);
            if (from.blockFormat().isValid() && !from.blockFormat().isEmpty()) to.setBlockFormat(from.blockFormat());
            if (from.blockCharFormat().isValid() && !from.blockCharFormat().isEmpty())
                to.setBlockCharFormat(from.blockCharFormat());
            m_position = m_end;
        }
        // The copy is one edit, as clone's is: Qt lists the frames once, at its end.
        m_edit = QTextCursor(&copy);
        m_edit.beginEditBlock();
    }

    QTextDocument* Source() const { return m_source; }
    qreal Share() const { return m_end > 0 ? qreal(m_position) / m_end : 1; }

    // Copies for about `budgetMs`; true once the whole note is copied (or
    // the note went).
    bool CopySome(int budgetMs)
    {
        QElapsedTimer clock;
        clock.start();
        // One stretch at least, however small the budget.
        for (bool first = true; m_source && m_position < m_end && (first || clock.elapsed() < budgetMs); first = false) {
            QElapsedTimer stretchClock;
            stretchClock.start();
            const int to = nextBoundary(m_position + m_step);
            copyStretch(m_position, to);
            m_position = to;
            // Stretches of about a quarter of the budget.
            const qint64 took = stretchClock.elapsed();
            if (took * 8 < budgetMs) m_step = std::min(m_step * 2, 1 << 22);
            else if (took * 2 > budgetMs) m_step = std::max(m_step / 2, 256);
        }
        if (m_source && m_position < m_end) return false;
        if (m_edit.document()) m_edit.endEditBlock();
        m_edit = QTextCursor();
        return true;
    }

private:
    // The first position from `at` on where a paragraph of the top level
    // begins that is in no list; the end when there is none.
    int nextBoundary(int at) const
    {
        const QTextDocument& note = *m_source;
        const QTextFrame* root = note.rootFrame();
        int p = at;
        while (p < m_end) {
            QTextFrame* frame = note.frameAt(p);
            if (frame && frame != root) {
                while (frame->parentFrame() && frame->parentFrame() != root) frame = frame->parentFrame();
                p = frame->lastPosition() + 1; // the paragraph after it
                continue;
            }
            const QTextBlock block = note.findBlock(p);
            if (!block.isValid()) break;
            if (block.position() != p || block.textList()) {
                p = block.position() + std::max(1, block.length());
                continue;
            }
            return p;
        }
        return m_end;
    }

    void copyStretch(int from, int to)
    {
        // Inside an edit block the cursor does not lay the note out to the
        // place it is set to; nothing changes, so no one is told of it.
        const QSignalBlocker quiet(m_source.data());
        QTextCursor hold(m_source);
        hold.beginEditBlock();
        QTextCursor range(m_source);
        range.setPosition(from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        const QTextDocumentFragment stretch = range.selection();
        hold.endEditBlock();
        QTextCursor end(&m_copy);
        end.movePosition(QTextCursor::End);
        end.insertFragment(stretch);
    }

    QPointer<QTextDocument> m_source;
    QTextDocument& m_copy;
    QTextCursor m_edit;
    int m_position = 0, m_end = 0;
    int m_step = 4096; // characters to a stretch, adjusted to the time taken
};

namespace {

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
    Prepare();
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
    CopyDone(note);
}

TNotePaginator::TNotePaginator(const QTextDocument& note, const TNotePageSetup& setup, CopyInSlices)
    : m_setup(setup), m_device(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    Prepare();
    m_doc = std::make_unique<QTextDocument>();
    m_copy = std::make_unique<TNoteSlicedCopy>(note, *m_doc);
}

void TNotePaginator::Prepare()
{
    constexpr int dotsPerMeter = int(NotePageDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);

    m_paper = QRectF(QPointF(0, 0), m_setup.Page.fullRectPoints().size() * (NotePageDpi / 72.0));
    const QMarginsF margins = m_setup.Page.marginsPoints() * (NotePageDpi / 72.0);
    m_area = m_paper.marginsRemoved(margins);
    if (m_area.width() < 16 || m_area.height() < 16) m_area = m_paper; // margins larger than the paper
}

void TNotePaginator::CopyDone(const QTextDocument& note)
{
    if (&note != m_doc.get()) {
        m_doc->setDefaultTextOption(note.defaultTextOption()); // how lines wrap, as on the screen
        CopyPictures(note, *m_doc);
    }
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
    if (m_copy) {
        if (!m_copy->CopySome(budgetMs)) return false;
        const std::unique_ptr<TNoteSlicedCopy> copy = std::move(m_copy);
        // A note that went leaves what was copied of it.
        CopyDone(copy->Source() ? *copy->Source() : *m_doc);
        return false; // the layout starts with the next slice
    }
    if (!m_layoutComplete) {
        m_laidOutBottom = std::max(m_laidOutBottom, LayOutStretch(*m_doc, m_layoutEnd, budgetMs));
        if (m_layoutEnd < m_doc->characterCount()) return false;
        (void)m_doc->pageCount(); // what is left after the last paragraph
        m_layoutComplete = true;
        return false; // the page starts follow with the next slice
    }
    if (!collectStarts(budgetMs)) return false;
    m_laidOut = true;
    return true;
}

void TNotePaginator::LayOutAll()
{
    while (m_copy) LayOutSome(1000);
    (void)m_doc->pageCount();
    m_layoutEnd = m_doc->characterCount();
    m_layoutComplete = true;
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
    // About the time each part takes of a long note: the copy, the layout,
    // the page starts.
    constexpr qreal CopyPart = 0.1, StartsPart = 0.05, LayoutPart = 1 - CopyPart - StartsPart;
    if (m_laidOut) return 1;
    if (m_copy) return CopyPart * m_copy->Share();
    if (m_layoutComplete) {
        const int blocks = m_doc->blockCount();
        const int done = m_startsBlock.isValid() ? m_startsBlock.blockNumber() : 0;
        return CopyPart + LayoutPart + StartsPart * (blocks > 0 ? qreal(done) / blocks : 1);
    }
    const int end = m_doc->characterCount();
    return CopyPart + LayoutPart * (end > 0 ? qreal(m_layoutEnd) / end : 1);
}

TNotePaginator::~TNotePaginator() = default;

int TNotePaginator::PageCount() const { return m_doc->pageCount(); }

QList<int> TNotePaginator::PageStartPositions() const
{
    if (m_startsReady) return m_starts;
    QList<int> starts;
    if (!startsWanted()) return starts;
    int lastPage = 0;
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) addStarts(block, lastPage, starts);
    return starts;
}

bool TNotePaginator::startsWanted() const
{
    return m_doc->pageSize().height() > 0 && m_doc->pageCount() >= 2;
}

void TNotePaginator::addStarts(const QTextBlock& block, int& lastPage, QList<int>& starts) const
{
    // The layout moves a line that would cross a page's end to the next page,
    // so the page of a line is the page its top is on.
    const qreal pageHeight = m_doc->pageSize().height();
    const qreal top = m_doc->documentLayout()->blockBoundingRect(block).top();
    const QTextLayout* lines = block.layout();
    for (int i = 0; lines && i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        const int page = int((top + line.y()) / pageHeight);
        if (page <= lastPage) continue;
        starts.append(block.position() + line.textStart());
        lastPage = page;
    }
}

// The page starts a stretch of paragraphs at a time, once the layout is done:
// for a long note, asking every paragraph where it lies takes seconds.
bool TNotePaginator::collectStarts(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    if (!m_startsBegun) {
        m_startsBegun = true;
        if (!startsWanted()) return m_startsReady = true;
        m_startsBlock = m_doc->begin();
    }
    for (int n = 0; m_startsBlock.isValid(); m_startsBlock = m_startsBlock.next(), ++n) {
        if (n % 64 == 63 && clock.elapsed() >= budgetMs) return false;
        addStarts(m_startsBlock, m_startsLastPage, m_starts);
    }
    return m_startsReady = true;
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

bool TNotePaginator::Print(QPrinter& printer, QString* error,
                           const std::function<bool(int page, int pages)>& beforePage) const
{
    printer.setFullPage(true); // our own margins: the origin is the paper's corner
    printer.setPageSize(m_setup.Page.pageSize());
    printer.setPageOrientation(m_setup.Page.orientation());
    // A file is written beside and put in place only once it is whole.
    TPrintFileOutput file(printer);
    if (!file.Ready()) return file.Commit(error);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) *error = QStringLiteral("The printer cannot be used.");
        return false;
    }
    const qreal scale = printer.resolution() / NotePageDpi;
    const int pages = PageCount();
    for (int i = 0; i < pages; ++i) {
        if (beforePage && !beforePage(i, pages)) {
            printer.abort();
            painter.end();
            return false;
        }
        if (i > 0 && !printer.newPage()) {
            if (error) *error = file.StoppedText();
            painter.end();
            return false;
        }
        painter.save();
        painter.scale(scale, scale);
        DrawPage(painter, i);
        painter.restore();
    }
    if (!painter.end()) {
        if (error) *error = file.StoppedText();
        return false;
    }
    return file.Commit(error);
}
