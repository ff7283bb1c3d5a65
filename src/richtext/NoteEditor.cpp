#include "richtext/NoteEditor.h"

#include "platform/notes/NotePainter.h"
#include "platform/notes/NoteStream.h"
#include "platform/notes/RtfReader.h"
#include "platform/notes/RtfWriter.h"
#include "platform/ui/MessageBox.h"
#include "richtext/LiveSpelling.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/RichTextLinkServices.h"
#include "richtext/text/PasteAsForm.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QToolTip>

TNoteEditor::TNoteEditor(QWidget* parent) : QTextEdit(parent)
{
    m_document = new TNoteDocument(this);
    setDocument(m_document);
    RegisterNoteObjects(*m_document);
    // Links open on Ctrl+click only; a plain click places the caret.
    setTextInteractionFlags(Qt::TextEditorInteraction);
    // The vertical bar is always there (disabled while the note fits): one
    // that came and went would lay the note out a second time at the other
    // width, which for a long paragraph costs as much as the first.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    // Before anything else hears of the moved selection (and before Qt paints it).
    connect(this, &QTextEdit::cursorPositionChanged, this, &TNoteEditor::KeepSelectionWhole);
    connect(this, &QTextEdit::selectionChanged, this, &TNoteEditor::KeepSelectionWhole);
}

void TNoteEditor::KeepSelectionWhole()
{
    const QTextCursor c = textCursor();
    auto* table = c.hasSelection() ? qobject_cast<QTextTable*>(c.currentFrame()) : nullptr;
    if (!table) return;
    // Qt takes the table at the caret end and reads the cell at the other end.
    const int otherEnd = c.position() == c.selectionStart() ? c.selectionEnd() : c.selectionStart();
    if (!table->cellAt(otherEnd).isValid()) {
        QTextCursor whole(document());
        whole.setPosition(c.anchor());
        whole.setPosition(c.position(), QTextCursor::KeepAnchor);
        setTextCursor(whole);
        return;
    }
    // Only a selection between two cells Qt can read now (not one halfway
    // through a change of the table's lines).
    const QTextTableCell anchorCell = table->cellAt(c.anchor()), caretCell = table->cellAt(c.position());
    if (!c.hasComplexSelection() || !anchorCell.isValid() || !caretCell.isValid()) return;
    // Qt takes the cells between the cells at the two ends, but a merged cell
    // may reach out of them: copying the cells then makes a table with holes
    // (which crashes), and merging them does nothing. The selection grows to
    // take every merged cell whole, its ends kept on their sides.
    int row = 0, rows = 0, column = 0, columns = 0;
    c.selectedTableCells(&row, &rows, &column, &columns);
    for (bool grown = true; grown;) {
        grown = false;
        for (int r = row; r < row + rows; ++r)
            for (int col = column; col < column + columns; ++col) {
                const QTextTableCell cell = table->cellAt(r, col);
                if (!cell.isValid()) return;
                const int top = qMin(row, cell.row()), left = qMin(column, cell.column());
                const int bottom = qMax(row + rows, cell.row() + cell.rowSpan());
                const int right = qMax(column + columns, cell.column() + cell.columnSpan());
                if (top == row && left == column && bottom == row + rows && right == column + columns) continue;
                row = top, column = left, rows = bottom - top, columns = right - left;
                grown = true;
            }
    }
    const bool anchorBelow = anchorCell.row() > caretCell.row(), anchorRight = anchorCell.column() > caretCell.column();
    const QTextTableCell from = table->cellAt(anchorBelow ? row + rows - 1 : row, anchorRight ? column + columns - 1 : column);
    const QTextTableCell to = table->cellAt(anchorBelow ? row : row + rows - 1, anchorRight ? column : column + columns - 1);
    if (!from.isValid() || !to.isValid() || (from == anchorCell && to == caretCell)) return;
    QTextCursor whole(document());
    whole.setPosition(from.firstPosition());
    whole.setPosition(to.firstPosition(), QTextCursor::KeepAnchor);
    setTextCursor(whole);
}

TNoteEditor::~TNoteEditor()
{
    // The module keeps no pointer to an editor that is no longer one.
    if (RichTextActionsDM) RichTextActionsDM->ForgetEditor(this);
}

QPointF TNoteEditor::documentPoint(const QPoint& viewportPos) const
{
    return QPointF(viewportPos) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QString TNoteEditor::LinkTargetAt(const QPoint& viewportPos) const
{
    const int pos = document()->documentLayout()->hitTest(documentPoint(viewportPos), Qt::ExactHit);
    if (pos < 0) return {};
    return LinkTargetAtPosition(*document(), pos);
}

int TNoteEditor::CheckBoxAt(const QPoint& viewportPos) const
{
    const QPointF p = documentPoint(viewportPos);
    const int pos = document()->documentLayout()->hitTest(p, Qt::FuzzyHit);
    // The hit test gives the position nearest to the point: the object may
    // stand just before or just after it.
    for (const int at : {pos, pos - 1}) {
        if (at < 0 || document()->characterAt(at) != QChar::ObjectReplacementCharacter) continue;
        QTextCursor c(document());
        c.setPosition(at);
        c.setPosition(at + 1, QTextCursor::KeepAnchor);
        if (!IsNoteCheckBox(c.charFormat())) continue;
        // Only a click on the box itself counts.
        QTextCursor before(document());
        before.setPosition(at);
        const QRect caret = cursorRect(before);
        const QRect after = cursorRect(c);
        const QRect box(caret.left(), caret.top(), qMax(1, after.left() - caret.left()), caret.height());
        if (box.adjusted(-1, -1, 1, 1).contains(viewportPos)) return at;
    }
    return -1;
}

bool TNoteEditor::ShowMisspeltWordMenu(const QPoint& viewportPos)
{
    const int pos = document()->documentLayout()->hitTest(documentPoint(viewportPos), Qt::ExactHit);
    return ShowMisspeltWordMenuAt(this, pos, viewport()->mapToGlobal(viewportPos));
}

void TNoteEditor::SetShowGridLines(bool on)
{
    if (m_showGridLines == on) return;
    m_showGridLines = on;
    viewport()->update();
}

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfMimeAlt = QStringLiteral("application/rtf");

// The selection as a note of its own: every format, table and picture.
QByteArray NoteStreamOfSelection(const QTextCursor& selection)
{
    TNoteDocument part;
    QTextCursor(&part).insertFragment(selection.selection());
    CopyNotePictures(part, *selection.document(), part);
    return WriteNoteStream(part);
}

} // namespace

QMimeData* TNoteEditor::createMimeDataFromSelection() const
{
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    const QTextCursor selection = textCursor();
    if (data && selection.hasSelection()) {
        // The note's own form first: another note takes everything from it.
        data->setData(NoteClipboardFormat, NoteStreamOfSelection(selection));
        RtfWriteOptions options;
        options.codePage = NoteRtfReadOptions().defaultCodePage;
        data->setData(kRtfMime, WriteRtfSelection(selection, options));
    }
    return data;
}

bool TNoteEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(NoteClipboardFormat) || source->hasFormat(kRtfMime) || source->hasFormat(kRtfMimeAlt)
           || QTextEdit::canInsertFromMimeData(source);
}

void TNoteEditor::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source) return;
    if (source->hasFormat(NoteClipboardFormat)) {
        QTextCursor cursor = textCursor();
        if (PasteAs(cursor, source, TPasteKind::NoteFormat)) {
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
    }
    const QString rtfFormat = source->hasFormat(kRtfMime) ? kRtfMime : source->hasFormat(kRtfMimeAlt) ? kRtfMimeAlt : QString();
    if (!rtfFormat.isEmpty()) {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        const RtfReadResult result = InsertRtf(cursor, source->data(rtfFormat), NoteRtfReadOptions());
        cursor.endEditBlock();
        if (result.ok) {
            setTextCursor(cursor);
            ensureCursorVisible();
            // What the reader had to leave out is said, never dropped silently.
            const QString problem = RtfInsertProblem(result);
            if (!problem.isEmpty()) ShowMessage(problem, QString(), TMsgIcon::Warning, mbOK, this);
            return;
        }
    }
    if (source->hasUrls() && !source->hasHtml()) {
        // Addresses on their own (a link dragged from a browser, a file from
        // the file manager) become links to themselves.
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        const QTextCharFormat plain = WithoutLink(cursor.charFormat());
        bool first = true;
        for (const QUrl& url : source->urls()) {
            if (!first) cursor.insertText(QStringLiteral(" "), plain);
            first = false;
            const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString();
            cursor.insertText(target, NoteLinkFormat(plain, target));
        }
        cursor.setCharFormat(plain);
        cursor.endEditBlock();
        setTextCursor(cursor);
        setCurrentCharFormat(plain);
        return;
    }
    // HTML goes through the note document, which fetches none of its resources.
    QTextEdit::insertFromMimeData(source);
}

void TNoteEditor::claimDocumentWidth()
{
    if (!isVisible() || lineWrapMode() != WidgetWidth) return;
    if (qRound(document()->pageSize().width()) == viewport()->width()) return;
    setLineWrapColumnOrWidth(lineWrapColumnOrWidth()); // lays the document out again at the viewport's width
}

void TNoteEditor::resizeEvent(QResizeEvent* event)
{
    // A hidden editor keeps its hands off the layout; it takes the width when
    // it shows.
    if (!isVisible()) {
        QAbstractScrollArea::resizeEvent(event);
        return;
    }
    QTextEdit::resizeEvent(event);
}

void TNoteEditor::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    claimDocumentWidth();
}

void TNoteEditor::focusInEvent(QFocusEvent* event)
{
    claimDocumentWidth();
    QTextEdit::focusInEvent(event);
}

namespace {

// Tab in a table goes to the next cell, Shift+Tab to the one before, in the
// order the cells are read (row by row; a merged cell counts once), and
// selects what that cell holds, so typing replaces it. False when the
// cursor is in no table or there is no such cell: the caret then stays.
bool MoveToNeighbourCell(QTextCursor& cursor, bool forward)
{
    QTextTable* table = cursor.currentTable();
    if (!table) return false;
    const QTextTableCell current = table->cellAt(cursor);
    if (!current.isValid()) return false;
    QList<QTextTableCell> cells;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() == r && cell.column() == c) cells << cell;
        }
    qsizetype at = -1;
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (cells[i].row() == current.row() && cells[i].column() == current.column()) at = i;
    const qsizetype next = forward ? at + 1 : at - 1;
    if (at < 0 || next < 0 || next >= cells.size()) return false;
    cursor.setPosition(cells[next].firstCursorPosition().position());
    cursor.setPosition(cells[next].lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return true;
}

} // namespace

void TNoteEditor::keyPressEvent(QKeyEvent* event)
{
    claimDocumentWidth();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool tab = event->key() == Qt::Key_Tab && mods == Qt::NoModifier;
    const bool backTab = (event->key() == Qt::Key_Backtab && (mods & ~Qt::ShiftModifier) == Qt::NoModifier) ||
                         (event->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
    if ((tab || backTab) && textCursor().currentTable()) {
        // In a table Tab moves between the cells and never types a tab.
        QTextCursor cursor = textCursor();
        if (MoveToNeighbourCell(cursor, tab)) {
            setTextCursor(cursor);
            ensureCursorVisible();
        }
        event->accept();
        return;
    }
    // A word ends before the typed delimiter takes effect: the word just typed
    // is auto-corrected and an address becomes a link.
    if (!isReadOnly() && !event->text().isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        HandleWordDelimiter(this, event->text().at(0));
    QTextEdit::keyPressEvent(event);
}

void TNoteEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        if (event->modifiers() & Qt::ControlModifier) {
            const QString target = LinkTargetAt(pos);
            if (!target.isEmpty()) {
                OpenUrl(target);
                event->accept();
                return;
            }
        }
        if (!isReadOnly()) {
            const int box = CheckBoxAt(pos);
            if (box >= 0 && ToggleNoteCheckBox(*document(), box)) {
                emit CheckBoxToggled(box);
                event->accept();
                return;
            }
        }
    }
    QTextEdit::mousePressEvent(event);
}

void TNoteEditor::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    const bool overLink = !LinkTargetAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink && (event->modifiers() & Qt::ControlModifier) ? Qt::PointingHandCursor
                                                                                  : Qt::IBeamCursor);
}

bool TNoteEditor::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString hint = EditorItemHint(*this, help->pos(), QString());
        if (!hint.isEmpty()) {
            QToolTip::showText(help->globalPos(), hint, viewport());
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

void TNoteEditor::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        painter.translate(-offset);
        const QRectF visible(offset, QSizeF(viewport()->size()));
        PaintNoteBackground(painter, *document(), visible);
        PaintNoteParagraphs(painter, *document(), visible);
        if (m_showGridLines) {
            // Tables drawn without borders still show where their cells are.
            QPen pen(QColor(0xC0, 0xC0, 0xC0));
            pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            QAbstractTextDocumentLayout* layout = document()->documentLayout();
            for (QTextFrame* frame : document()->rootFrame()->childFrames()) {
                auto* table = qobject_cast<QTextTable*>(frame);
                if (!table || table->format().border() > 0) continue;
                if (!layout->frameBoundingRect(table).intersects(visible)) continue;
                for (int r = 0; r < table->rows(); ++r)
                    for (int col = 0; col < table->columns(); ++col) {
                        const QTextTableCell cell = table->cellAt(r, col);
                        if (cell.row() != r || cell.column() != col) continue;
                        QRectF rect;
                        for (QTextBlock cb = cell.firstCursorPosition().block();
                             cb.isValid() && cb.position() <= cell.lastCursorPosition().position(); cb = cb.next())
                            rect |= layout->blockBoundingRect(cb);
                        if (!rect.isEmpty()) painter.drawRect(rect);
                    }
            }
        }
    }
    QTextEdit::paintEvent(event);
}
