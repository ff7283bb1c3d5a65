#include "printing/RecordsReport.h"
#include "platform/core/SystemLocale.h"

#include "app/frame/StandardException.h"
#include "platform/database/Database.h"
#include "platform/notes/NoteFormats.h"
#include "platform/notes/NoteSaves.h"
#include "platform/notes/NoteStream.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "printing/PrintDocumentWindow.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"

#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextOption>
#include <QTextFrame>
#include <QTextTable>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

std::function<QImage(TReportPicture)>& pictureProvider()
{
    static std::function<QImage(TReportPicture)> provider;
    return provider;
}

// Plain marks for a program without the main window's pictures (tests, tools).
QImage drawnPicture(TReportPicture which)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (which == TReportPicture::Completed) {
        p.setPen(QPen(QColor(0x18, 0x98, 0x28), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 1.6));
        p.drawArc(QRectF(3.5, 3.5, 9, 9), 30 * 16, 300 * 16);
    }
    return image;
}

QImage reportPicture(TReportPicture which)
{
    if (pictureProvider()) {
        QImage image = pictureProvider()(which);
        if (!image.isNull()) return image;
    }
    return drawnPicture(which);
}

// Between two steps of the build: the caller's chance to answer the user, and
// to stop the build.
void checkpoint(const TRecordsListRequest& request)
{
    if (request.KeepGoing && !request.KeepGoing()) throw TReportCancelled();
}

// --- CalendarPrint ---------------------------------------------------------

struct TPrintRow
{
    QString Title;
    std::optional<TDateTime> Begin;
    std::optional<TDateTime> End;
    QString Recurrence;
    int Completion = 0;
    QByteArray Description;
};

void emptyCalendarPrint(Database& templates)
{
    templates.Exec(QStringLiteral("DELETE FROM CalendarPrint"));
}

void bindVariant(Query& q, int index, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        q.Bind(index, nullptr);
    else
        q.Bind(index, v.toInt());
}

// Empties CalendarPrint, fills it with the occurrences that touch the days
// first..last, and reads it back in the grid's order.
std::vector<TPrintRow> fillCalendarPrint(const TRecordsReportSources& src, const TRecordsListRequest& request,
                                         const QList<TGridSortItem>& sort, QDate first, QDate last)
{
    Database& templates = *src.Templates;
    emptyCalendarPrint(templates);

    // From 00:00:00.001 of the first day: an entry that ends at the midnight
    // that starts the range (an all-day entry of the day before) stays out.
    const TDateTime from = TDateTime::FromQDate(first).AddMs(1);
    const TDateTime to = TDateTime::FromQDate(last).AddDays(1).AddMs(-1);
    TSchedulerEventList events;
    src.Storage->GetEvents(events, from, to, true);

    Query calendarRow =
        src.Calendar->Prepare(QStringLiteral("SELECT Category, Description FROM Calendar WHERE ID = ?1"));
    Query insert = templates.Prepare(QStringLiteral(
        "INSERT INTO CalendarPrint (Title, B_Date, End_Date, Remind_Check, Recurrence, Priority, Completion, "
        "Category, Description, HasAttachment) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    {
        // Inside the build's own transaction when it has one (see
        // BuildRecordsReport), else in one of its own.
        std::optional<Transaction> transaction;
        if (!templates.InTransaction()) transaction.emplace(templates);
        int done = 0;
        for (const TSchedulerEvent* event : events) {
            if (++done % 256 == 0) checkpoint(request);
            bool ok = false;
            const qint64 id = event->ResourceID().toLongLong(&ok);
            if (!ok) continue;
            calendarRow.Bind(1, id);
            if (!calendarRow.Next()) {
                calendarRow.Reset();
                continue; // a storage entry without its row is left out
            }
            const Field category = calendarRow.Value(0);
            const Field description = calendarRow.Value(1);
            calendarRow.Reset();

            insert.Bind(1, event->Caption().isNull() ? QStringLiteral("") : event->Caption());
            insert.Bind(2, event->Start());
            insert.Bind(3, event->Finish());
            insert.Bind(4, event->Reminder() ? "Y" : "N");
            insert.Bind(5, event->EventType() != TEventType::None ? "Y" : "N");
            bindVariant(insert, 6, event->CustomField(TCustomField::Priority));
            bindVariant(insert, 7, event->CustomField(TCustomField::Completion));
            if (category.IsNull())
                insert.Bind(8, nullptr);
            else
                insert.Bind(8, category.AsString());
            insert.Bind(9, description.AsBlob()); // a NULL stays NULL
            const QVariant attachment = event->CustomField(TCustomField::HasAttachment);
            if (attachment.isNull())
                insert.Bind(10, nullptr);
            else
                insert.Bind(10, attachment.toString());
            insert.Exec();
        }
        if (transaction) transaction->Commit();
    }

    std::vector<TPrintRow> rows;
    Query read = templates.Prepare(CalendarPrintQueryText(sort));
    const int title = read.ColumnIndex(QStringLiteral("Title"));
    const int begin = read.ColumnIndex(QStringLiteral("B_Date"));
    const int end = read.ColumnIndex(QStringLiteral("End_Date"));
    const int recurrence = read.ColumnIndex(QStringLiteral("Recurrence"));
    const int completion = read.ColumnIndex(QStringLiteral("Completion"));
    const int description = read.ColumnIndex(QStringLiteral("Description"));
    while (read.Next()) {
        if (rows.size() % 1024 == 1023) checkpoint(request);
        TPrintRow row;
        row.Title = read.Value(title).AsString();
        row.Begin = read.Value(begin).AsDateTime();
        row.End = read.Value(end).AsDateTime();
        row.Recurrence = read.Value(recurrence).AsString();
        row.Completion = read.Value(completion).AsInt();
        row.Description = read.Value(description).AsBlob();
        rows.push_back(std::move(row));
    }
    return rows;
}

// --- The document ----------------------------------------------------------

const QString TagReportTitle = QStringLiteral("Report Title");
const QString TagFieldName = QStringLiteral("Field Name");
const QString TagFieldValue = QStringLiteral("Field Value");

const QStringList FieldWords = {QStringLiteral("Title"),      QStringLiteral("Start Date"),
                                QStringLiteral("Start Time"), QStringLiteral("End Date"),
                                QStringLiteral("End Time"),   QStringLiteral("Recurrence"),
                                QStringLiteral("Completion"), QStringLiteral("Description")};

// A format as the template's text style: without the item's own tag and
// placeholder number.
QTextCharFormat styleOf(QTextCharFormat f)
{
    f.clearProperty(NoteProp::ItemTag);
    f.clearProperty(NoteProp::PlaceholderId);
    return f;
}

QStringList pictureNames(const QTextDocument& doc)
{
    QStringList names;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QString name = f.toImageFormat().name();
                if (!names.contains(name)) names << name;
            }
        }
    const QString background = NoteBackgroundPicture(doc);
    if (!background.isEmpty() && !names.contains(background)) names << background;
    return names;
}

// The characters Qt keeps in a document's text where a frame (and each cell
// of a table) begins and where it ends; their formats name the frame.
constexpr char16_t FrameStartMarker = 0xFDD0;
constexpr char16_t FrameEndMarker = 0xFDD1;

// One template part, read once and inserted as often as needed.
struct TPart
{
    TNoteDocument Doc;
    bool HasContent = false;
    QTextDocumentFragment Fragment;

    // A part that is one table and nothing else (empty paragraphs aside),
    // without merged cells: its layout and each cell's content, so that its
    // rows can join the table that ends the report without a table of their
    // own being built and taken apart again for every entry.
    bool SingleTable = false;
    QTextTableFormat TableFormat;
    int Rows = 0, Columns = 0;
    std::vector<QTextTableCellFormat> CellFormats; // row by row
    std::vector<QTextDocumentFragment> Cells;
};

void describeSingleTable(TPart& part)
{
    const QList<QTextFrame*> frames = part.Doc.rootFrame()->childFrames();
    if (frames.size() != 1) return;
    QTextTable* table = qobject_cast<QTextTable*>(frames.first());
    if (!table) return;
    for (QTextBlock b = part.Doc.begin(); b.isValid(); b = b.next())
        if (b.length() > 1 && !QTextCursor(b).currentTable()) return;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.rowSpan() != 1 || cell.columnSpan() != 1) return;
        }
    part.TableFormat = table->format();
    part.Rows = table->rows();
    part.Columns = table->columns();
    for (int r = 0; r < part.Rows; ++r)
        for (int c = 0; c < part.Columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            part.CellFormats.push_back(cell.format().toTableCellFormat());
            QTextCursor content(&part.Doc);
            content.setPosition(cell.firstPosition());
            content.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
            part.Cells.push_back(content.selection());
        }
    part.SingleTable = true;
}

void loadPart(TPart& part, const QByteArray& bytes, const QString& name)
{
    if (!bytes.isEmpty()) {
        QString error;
        if (!ReadNoteStream(bytes, part.Doc, &error))
            throw std::runtime_error(QStringLiteral("The %1 of the report template cannot be read: %2")
                                         .arg(name, error)
                                         .toStdString());
    }
    part.HasContent = HasContent(part.Doc);
    part.Fragment = QTextDocumentFragment(&part.Doc);
    describeSingleTable(part);
}

class TReportBuilder
{
public:
    TReportBuilder(const TRecordsListRequest& request, TNoteDocument& doc) : m_request(request), m_doc(doc)
    {
        m_captions = DefaultFieldCaptions();
        for (int i = 0; i < m_captions.size() && i < request.FieldCaptions.size(); ++i)
            m_captions[i] = request.FieldCaptions[i];
    }

    ~TReportBuilder()
    {
        if (!m_building) return;
        m_edit.endEditBlock();
        m_doc.setPageSize(m_pageSize);
    }
    TReportBuilder(const TReportBuilder&) = delete;
    TReportBuilder& operator=(const TReportBuilder&) = delete;

    // Empties the document and starts the build as one edit. After each
    // edit Qt lays the document out again and, when table cells came or
    // went, lists its frames again, both over the whole document: thousands
    // of entries made that quadratic. Inside the edit the list of frames
    // stays empty, so the builder finds tables by their frame markers
    // (endingTable, tableStartingAt) and never asks a cursor for its table.
    void Clear()
    {
        // Without a page size the document is not laid out while it grows;
        // given back at the end, the whole report is laid out afresh, a
        // step at a time between events (as a large file is in a window).
        m_pageSize = m_doc.pageSize();
        m_doc.setPageSize(QSizeF(0, 0));
        m_doc.clear();
        // The report is built in one go: no undo history for its thousands
        // of steps (switched on again when it is done).
        m_doc.setUndoRedoEnabled(false);
        m_doc.setModified(false);
        m_edit = QTextCursor(&m_doc);
        m_edit.beginEditBlock();
        m_building = true;
    }

    // Ends the edit: the frames are listed again and the layout catches up.
    void Finish()
    {
        if (!m_building) return;
        m_building = false;
        m_edit.endEditBlock();
        m_doc.setPageSize(m_pageSize);
    }

    // The Header goes in without the emptiness test and with no paragraph
    // before it: nothing lies before it.
    void InsertHeader(const TPart& part)
    {
        copyPictures(part);
        QTextCursor c(&m_doc);
        c.movePosition(QTextCursor::End);
        const int start = c.position();
        c.insertFragment(part.Fragment);
        substitute(start, documentEnd(), false, nullptr);
    }

    // Details (with a row) or Footer (without).
    void PlacePart(const TPart& part, const TPrintRow* row)
    {
        if (!part.HasContent) return;
        copyPictures(part);
        const bool empty = m_doc.isEmpty();
        QTextTable* last = empty ? nullptr : endingTable();
        if (part.SingleTable && last && sameLayout(*last, part)) {
            fillRows(*last, last->rows(), part, row);
            return;
        }
        QTextCursor c(&m_doc);
        c.movePosition(QTextCursor::End);
        if (!empty) c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        const int start = c.position();
        c.insertFragment(part.Fragment);
        substitute(start, documentEnd(), row != nullptr, row);
        if (last) joinTables(*last, tableStartingAt(start + 1));
    }

    // The Details part once per row, `placed` called after each. The rows of
    // a part that is one table join the table that ends the report; they are
    // added a slice at a time, as a table's cells are counted again after
    // every change to its rows.
    void PlaceDetails(const TPart& part, const std::vector<TPrintRow>& rows, const std::function<void()>& placed)
    {
        constexpr size_t RowsPerSlice = 256;
        size_t next = 0;
        while (next < rows.size()) {
            QTextTable* last = part.SingleTable && part.HasContent && !m_doc.isEmpty() ? endingTable() : nullptr;
            if (last && sameLayout(*last, part)) {
                while (next < rows.size()) {
                    const size_t slice = std::min(RowsPerSlice, rows.size() - next);
                    const int base = last->rows();
                    last->appendRows(part.Rows * int(slice));
                    for (size_t k = 0; k < slice; ++k, ++next) {
                        fillRows(*last, base + int(k) * part.Rows, part, &rows[next]);
                        placed();
                    }
                }
                return;
            }
            PlacePart(part, &rows[next++]);
            placed();
        }
    }

    // A one-cell table holding the day's long date, joined to the table
    // before it when their layouts match.
    void InsertDayHeading(QDate day)
    {
        QTextCursor c(&m_doc);
        c.movePosition(QTextCursor::End);
        QTextTable* last = m_doc.isEmpty() ? nullptr : endingTable();
        const QColor grey(0xF4, 0xF4, 0xF4);
        QTextTableFormat tf;
        tf.setBackground(grey);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderBrush(grey);
        tf.setBorder(1);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setCellPadding(2);
        tf.setCellSpacing(0);
        tf.setProperty(NoteProp::TableBorderHSpacing, 0);
        tf.setProperty(NoteProp::TableBorderVSpacing, 0);
        tf.setProperty(NoteProp::TableCellHSpacing, 0);
        tf.setProperty(NoteProp::TableCellVSpacing, 0);
        tf.setProperty(NoteProp::CellBorderWidth, 0);
        tf.setProperty(NoteProp::CellBorderColor, grey);
        QTextTable* table = c.insertTable(1, 1, tf);
        QTextCharFormat subheading;
        subheading.setFontFamilies({QStringLiteral("Arial")});
        subheading.setFontPointSize(10);
        subheading.setFontWeight(QFont::Bold);
        subheading.setFontItalic(true);
        subheading.setForeground(QColor(Qt::black));
        QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
        cell.insertText(SystemDateText(day, QLocale::LongFormat), subheading);
        if (last) joinTables(*last, table);
    }

    // Every item of the report in a text style that a replaced placeholder
    // had loses that style's background, as the style itself would.
    void ClearStyleBackgrounds()
    {
        if (m_clearedStyles.empty()) return;
        struct Span { int pos, len; QTextCharFormat f; };
        std::vector<Span> spans;
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                const QTextCharFormat f = fr.charFormat();
                if (!f.hasProperty(QTextFormat::BackgroundBrush)) continue;
                if (isClearedStyle(styleOf(f))) spans.push_back({fr.position(), fr.length(), f});
            }
        QTextCursor c(&m_doc);
        for (const Span& s : spans) {
            QTextCharFormat f = s.f;
            f.clearBackground();
            c.setPosition(s.pos);
            c.setPosition(s.pos + s.len, QTextCursor::KeepAnchor);
            c.setCharFormat(f);
        }
    }

private:
    struct TPlaceholder
    {
        int pos = 0, len = 0;
        QString tag, text;
        QTextCharFormat format;
    };

    void copyPictures(const TPart& part)
    {
        if (m_partsWithPictures.contains(&part)) return;
        m_partsWithPictures << &part;
        for (const QString& name : pictureNames(part.Doc)) CopyNotePicture(part.Doc, m_doc, name);
    }

    int documentEnd() const { return m_doc.characterCount(); }

    // Replaces the placeholders between `start` and `end`. Field values only
    // while a Details part is placed; elsewhere they stay as typed.
    void substitute(int start, int end, bool values, const TPrintRow* row)
    {
        std::vector<TPlaceholder> found;
        for (QTextBlock b = m_doc.findBlock(start); b.isValid() && b.position() < end; b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                if (fr.position() < start || fr.position() >= end) continue;
                const QTextCharFormat f = fr.charFormat();
                const QString tag = NoteItemTag(f);
                if (tag != TagReportTitle && tag != TagFieldName && tag != TagFieldValue) continue;
                if (tag == TagFieldValue && !values) continue;
                if (!f.isCharFormat() || f.isImageFormat() || f.objectType() != QTextFormat::NoObject) continue;
                const QString text = fr.text();
                if (text.isEmpty()) continue;
                found.push_back({fr.position(), fr.length(), tag, text, f});
            }
        // From the last, so the positions of the earlier ones stay valid.
        for (auto it = found.rbegin(); it != found.rend(); ++it) replace(*it, row);
    }

    void rememberStyle(const QTextCharFormat& f)
    {
        if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush) return;
        const QTextCharFormat style = styleOf(f);
        if (!isClearedStyle(style)) m_clearedStyles.push_back(style);
    }

    bool isClearedStyle(const QTextCharFormat& style) const
    {
        for (const QTextCharFormat& s : m_clearedStyles)
            if (s == style) return true;
        return false;
    }

    // The placeholder's format as a finished item: tag "0", no number of its
    // own, no background.
    QTextCharFormat finished(const TPlaceholder& p)
    {
        rememberStyle(p.format);
        QTextCharFormat f = p.format;
        f.clearProperty(NoteProp::PlaceholderId);
        SetNoteItemTag(f, QStringLiteral("0"));
        f.clearBackground();
        return f;
    }

    void setText(const TPlaceholder& p, const QString& text)
    {
        QTextCursor c(&m_doc);
        c.setPosition(p.pos);
        c.setPosition(p.pos + p.len, QTextCursor::KeepAnchor);
        const QTextCharFormat f = finished(p);
        if (text.isEmpty())
            c.removeSelectedText();
        else
            c.insertText(text, f);
    }

    void setPicture(const TPlaceholder& p, TReportPicture which)
    {
        QString& name = which == TReportPicture::Completed ? m_completedName : m_recurrenceName;
        if (name.isEmpty()) name = AddNotePictureImage(m_doc, reportPicture(which));
        QTextCursor c(&m_doc);
        c.setPosition(p.pos);
        c.setPosition(p.pos + p.len, QTextCursor::KeepAnchor);
        const QTextCharFormat f = finished(p);
        c.removeSelectedText();
        // The picture takes the finished format, not the neighbour's (which
        // may be a placeholder still to come).
        c.setCharFormat(f);
        InsertNotePicture(c, name, NotePictureAlign::Baseline);
    }

    void setNote(const TPlaceholder& p, const QByteArray& stored)
    {
        TNoteDocument note;
        bool ok = !stored.isEmpty() && ReadNoteStream(stored, note);
        if (!ok && !stored.isEmpty() && !LooksLikeNoteStream(stored)) {
            note.setPlainText(QString::fromUtf8(stored)); // a note kept as plain text
            ok = true;
        }
        if (!ok || !HasContent(note)) {
            finished(p);
            setText(p, QString());
            return;
        }
        for (const QString& name : pictureNames(note)) CopyNotePicture(note, m_doc, name);
        QTextCursor c(&m_doc);
        c.setPosition(p.pos);
        c.setPosition(p.pos + p.len, QTextCursor::KeepAnchor);
        finished(p);
        c.removeSelectedText();
        c.insertFragment(QTextDocumentFragment(&note));
    }

    void replace(const TPlaceholder& p, const TPrintRow* row)
    {
        if (p.tag == TagReportTitle) {
            setText(p, m_request.ReportTitle);
            return;
        }
        const int field = FieldWords.indexOf(p.text);
        if (p.tag == TagFieldName) {
            setText(p, field >= 0 ? m_captions[field] : p.text);
            return;
        }
        if (field < 0 || row == nullptr) return; // an unknown word stays as it is
        switch (field) {
        case 0: setText(p, row->Title); break;
        case 1: setText(p, row->Begin ? SystemDateText(row->Begin->Date()) : QString()); break;
        case 2: setText(p, row->Begin ? SystemTimeText(row->Begin->Time()) : QString()); break;
        case 3: setText(p, row->End ? SystemDateText(row->End->Date()) : QString()); break;
        case 4: setText(p, row->End ? SystemTimeText(row->End->Time()) : QString()); break;
        case 5:
            if (row->Recurrence == QLatin1String("Y"))
                setPicture(p, TReportPicture::Recurrence);
            else
                setText(p, QString());
            break;
        case 6:
            if (row->Completion == 100)
                setPicture(p, TReportPicture::Completed);
            else
                setText(p, QString());
            break;
        case 7: setNote(p, row->Description); break;
        }
    }

    // The top-level table that ends the document (only empty paragraphs
    // after it), or none. The paragraph after a frame follows the frame's
    // end marker, whose format names the frame.
    QTextTable* endingTable() const
    {
        for (QTextBlock b = m_doc.lastBlock(); b.isValid(); b = b.previous()) {
            if (b.length() > 1) return nullptr;
            const int marker = b.position() - 1;
            if (marker >= 0 && m_doc.characterAt(marker) == QChar(FrameEndMarker))
                return qobject_cast<QTextTable*>(m_doc.objectForFormat(b.charFormat()));
        }
        return nullptr;
    }

    // The table whose first cell starts at `position`, or none.
    QTextTable* tableStartingAt(int position) const
    {
        if (position < 1 || position >= documentEnd() || m_doc.characterAt(position - 1) != QChar(FrameStartMarker))
            return nullptr;
        auto* table = qobject_cast<QTextTable*>(m_doc.objectForFormat(m_doc.findBlock(position).charFormat()));
        return table && table->firstPosition() == position ? table : nullptr;
    }

    // The rule by which two tables join: the same cells in the first rows
    // and the same column widths.
    static bool sameLayout(QTextTable& table, const TPart& part)
    {
        if (table.columns() != part.Columns) return false;
        for (int c = 0; c < table.columns(); ++c)
            if (table.cellAt(0, c).columnSpan() != 1) return false;
        return table.format().columnWidthConstraints() == part.TableFormat.columnWidthConstraints();
    }

    // The part's rows written into `table` from row `base` on (added here
    // when the table ends there), as joining a table of them would.
    void fillRows(QTextTable& table, int base, const TPart& part, const TPrintRow* row)
    {
        if (base == table.rows()) table.appendRows(part.Rows);
        const QBrush partFill = part.TableFormat.background();
        const bool colorsDiffer = table.format().background() != partFill;
        size_t i = 0;
        for (int r = 0; r < part.Rows; ++r)
            for (int c = 0; c < part.Columns; ++c, ++i) {
                QTextTableCell cell = table.cellAt(base + r, c);
                QTextTableCellFormat cf = part.CellFormats[i];
                if (colorsDiffer && cf.background().style() == Qt::NoBrush && partFill.style() != Qt::NoBrush)
                    cf.setBackground(partFill);
                cell.setFormat(cf);
                QTextCursor target = cell.firstCursorPosition();
                target.insertFragment(part.Cells[i]);
            }
        const int end = table.cellAt(base + part.Rows - 1, part.Columns - 1).lastPosition() + 1;
        substitute(table.cellAt(base, 0).firstPosition(), end, row != nullptr, row);
    }

    // Joins `second` into `first`, which ends the document before it with
    // only empty paragraphs between: MatchTableColumnWidths' rule and result,
    // inside the builder's edit block.
    void joinTables(QTextTable& first, QTextTable* second) { JoinTables(m_doc, first, second); }

    const TRecordsListRequest& m_request;
    TNoteDocument& m_doc;
    QStringList m_captions;
    std::vector<QTextCharFormat> m_clearedStyles;
    QList<const TPart*> m_partsWithPictures;
    QString m_completedName, m_recurrenceName;
    QTextCursor m_edit; // holds the edit block open while building
    bool m_building = false;
    QSizeF m_pageSize; // the document's own, given back when the build ends
};

class TProgress
{
public:
    explicit TProgress(const TRecordsListRequest& r) : m_r(r) {}
    void SetRange(int maximum)
    {
        m_max = maximum;
        m_pos = 0;
        if (m_r.Progress) {
            m_r.Progress->setRange(0, maximum);
            m_r.Progress->setValue(0);
        }
        report();
    }
    void Step() { SetPosition(m_pos + 1); }
    void Finish() { SetPosition(m_max); }
    void SetPosition(int pos)
    {
        m_pos = pos;
        // Painted with the other waiting events between the build's steps
        // (KeepGoing); a paint for every row would cost more than the row.
        if (m_r.Progress) m_r.Progress->setValue(pos);
        report();
    }

private:
    void report()
    {
        if (m_r.OnProgress) m_r.OnProgress(m_pos, m_max);
    }
    const TRecordsListRequest& m_r;
    int m_max = 0, m_pos = 0;
};

} // namespace

QStringList DefaultFieldCaptions() { return FieldWords; }

void SetReportPictureProvider(std::function<QImage(TReportPicture)> provider)
{
    pictureProvider() = std::move(provider);
}

QString CalendarPrintQueryText(const QList<TGridSortItem>& sort)
{
    static const std::pair<const char*, const char*> map[] = {
        {"tvAppointmentsIcon", "Recurrence"},       {"tvAppointmentsTitle", "Title"},
        {"tvAppointmentsBegin", "B_Date"},          {"tvAppointmentsEnd", "End_Date"},
        {"tvAppointmentsCompletion", "Completion"},
    };
    QStringList pieces;
    for (const TGridSortItem& item : sort)
        for (const auto& [grid, column] : map)
            if (item.Name == QLatin1String(grid)) {
                const QString piece = QStringLiteral("[%1]").arg(QLatin1String(column));
                bool repeated = false;
                for (const QString& p : pieces) repeated = repeated || p.startsWith(piece + u' ');
                if (!repeated) pieces << piece + (item.Descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
            }
    QString text = QStringLiteral("Select * from [CalendarPrint]");
    if (!pieces.isEmpty()) text += QStringLiteral(" order by ") + pieces.join(QStringLiteral(", "));
    return text;
}

TRecordsReportSources ProgramReportSources()
{
    TRecordsReportSources s;
    if (DatabasesDM) s.Templates = &DatabasesDM->ADOConnectionTemplates();
    if (DatabasesDM) s.Calendar = &DatabasesDM->CalendarEntries();
    s.Storage = &EntryStorage();
    return s;
}

bool BuildRecordsReport(const TRecordsListRequest& request, const TRecordsReportSources& sources,
                        TNoteDocument& doc)
{
    if (!sources.Templates || !sources.Calendar || !sources.Storage)
        throw std::logic_error("The report has no database to read.");

    QByteArray parts[3];
    {
        Query q = sources.Templates->Prepare(
            QStringLiteral("SELECT Header, Details, Footer FROM PrintTemplates WHERE ID = ?1"));
        q.Bind(1, request.TemplateID);
        if (!q.Next()) return false;
        for (int i = 0; i < 3; ++i) parts[i] = q.Value(i).AsBlob();
    }
    TPart header, details, footer;
    loadPart(header, parts[0], QStringLiteral("Header"));
    loadPart(details, parts[1], QStringLiteral("Details"));
    loadPart(footer, parts[2], QStringLiteral("Footer"));

    QList<TGridSortItem> sort;
    if (request.SortColumns)
        sort = *request.SortColumns;
    else if (IGridLayout* grid = MainGridLayout())
        sort = grid->SortColumns();
    else
        sort = {{QStringLiteral("tvAppointmentsBegin"), false}};

    TReportBuilder builder(request, doc);
    builder.Clear();
    // Words stay whole: a heading too wide for its column wraps at its
    // blanks, and a word wider than its column widens the column (the table
    // layout makes a column as wide as its widest word only when words
    // cannot break).
    QTextOption whole = doc.defaultTextOption();
    whole.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(whole);
    builder.InsertHeader(header);

    TProgress progress(request);
    // The scratch table is emptied, filled and read once a day of the range:
    // one transaction around them all writes the file to the disk once,
    // not a few times a day (which took longer than the rest of the build).
    std::optional<Transaction> scratch;
    if (!sources.Templates->InTransaction()) scratch.emplace(*sources.Templates);
    try {
        if (request.GroupByDate) {
            const qint64 days = request.FirstDay.daysTo(request.LastDay) + 1;
            progress.SetRange(int(std::max<qint64>(days, 0)));
            for (QDate d = request.FirstDay; d <= request.LastDay; d = d.addDays(1)) {
                checkpoint(request);
                const std::vector<TPrintRow> rows = fillCalendarPrint(sources, request, sort, d, d);
                if (rows.empty()) continue;
                builder.InsertDayHeading(d);
                builder.PlaceDetails(details, rows, [&request] { checkpoint(request); });
                progress.Step();
            }
        } else {
            const std::vector<TPrintRow> rows =
                fillCalendarPrint(sources, request, sort, request.FirstDay, request.LastDay);
            progress.SetRange(int(rows.size()));
            builder.PlaceDetails(details, rows, [&] {
                progress.Step();
                checkpoint(request);
            });
        }
        progress.Finish();
        emptyCalendarPrint(*sources.Templates);
        if (scratch) scratch->Commit();
    } catch (...) {
        // The first error matters more than one in clearing up.
        if (scratch) try { scratch->Rollback(); } catch (...) {}
        try { emptyCalendarPrint(*sources.Templates); } catch (...) {}
        throw;
    }

    builder.PlacePart(footer, nullptr);
    builder.ClearStyleBackgrounds();
    builder.Finish();
    doc.setUndoRedoEnabled(true);
    doc.setModified(false);
    return true;
}

bool PrintRecordsList(const TRecordsListRequest& request, const TRecordsReportSources& sources)
{
    TPrintPreviewFrm1* window = PrintPreviewFrm1 ? PrintPreviewFrm1 : CreatePrintPreviewWindow();
    try {
        if (!BuildRecordsReport(request, sources, *window->Document())) {
            delete window;
            return false;
        }
    } catch (const TReportCancelled&) {
        delete window;
        return false;
    } catch (const std::exception& e) {
        delete window;
        ShowException(e);
        return false;
    }
    window->FinishFilling();
    return true;
}
