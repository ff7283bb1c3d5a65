#include "platform/notes/LongParagraphs.h"

#include "platform/notes/NoteFormats.h"

#include <QList>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace {

// A space a line may break after (not the ones that hold words together).
bool BreaksAfter(QChar c)
{
    if (c == u' ' || c == u'\t') return true;
    return c.category() == QChar::Separator_Space && c != QChar::Nbsp && c.unicode() != 0x2007 &&
           c.unicode() != 0x202F;
}

// Where the piece of `text` that starts at `start` ends (more than `piece`
// characters remain after `start`).
qsizetype PieceEnd(const QString& text, qsizetype start, int piece)
{
    const qsizetype end = start + piece;
    for (qsizetype i = end; i > end - piece / 4; --i)
        if (BreaksAfter(text.at(i - 1))) return i;
    // No space: between two characters as the reader sees them, looked for
    // in a short stretch around the end rather than over the whole paragraph.
    constexpr qsizetype Around = 64;
    const qsizetype from = std::max(start + 1, end - Around);
    const qsizetype to = std::min(text.size(), end + Around);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(end - from);
    if (finder.isAtBoundary()) return end;
    if (const qsizetype previous = finder.toPreviousBoundary(); previous > 0) return from + previous;
    // A cluster longer than the stretch: anywhere but inside a surrogate pair.
    return text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate() ? end - 1 : end;
}

// Sets a block's spacing below as `from` has it, set or not.
void TakeBottomMargin(QTextBlockFormat& format, const QTextBlockFormat& from)
{
    if (from.hasProperty(QTextFormat::BlockBottomMargin)) format.setBottomMargin(from.bottomMargin());
    else format.clearProperty(QTextFormat::BlockBottomMargin);
}

// Runs `change` with a cursor on the document, without undo steps, without
// marking it modified and in one edit: a cursor outside an edit lays out the
// paragraph it stands in after every move, which for a paragraph of
// megabytes is the very wait the cutting saves.
template<typename Change> void Quietly(QTextDocument& doc, Change change)
{
    const bool undo = doc.isUndoRedoEnabled();
    const bool modified = doc.isModified();
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    change(cursor);
    // The edit's end places the cursor once: at the start, never in a long paragraph.
    cursor.setPosition(0);
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
    doc.setModified(modified);
}

} // namespace

bool CutLongParagraphs(QTextDocument& doc, int piece)
{
    piece = std::max(piece, 16);
    bool any = false;
    for (QTextBlock block = doc.begin(); block.isValid() && !any; block = block.next())
        any = block.length() - 1 > piece;
    if (!any) return false;
    // No layout while cutting: the document is laid out once after it, and
    // then in steps, piece by piece.
    const QSizeF page = doc.pageSize();
    doc.setPageSize(QSizeF(0, 0));
    bool cut = false;
    Quietly(doc, [&](QTextCursor& cursor) {
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            if (block.length() - 1 <= piece) continue;
            QList<qsizetype> ends;
            {
                const QString text = block.text();
                for (qsizetype start = 0; text.size() - start > piece;) ends << (start = PieceEnd(text, start, piece));
            }
            const QTextBlockFormat own = block.blockFormat();
            // The pieces go on as the paragraph's next lines: no indent of a
            // first line, no spacing between them, not list items of their own.
            QTextBlockFormat rest = own;
            rest.setProperty(NoteProp::ContinuesParagraph, true);
            rest.setTopMargin(0);
            rest.setTextIndent(0);
            if (const QTextList* list = block.textList()) {
                rest.setObjectIndex(-1);
                rest.setIndent(own.indent() + list->format().indent());
            }
            const QTextCharFormat blockChars = block.charFormat();
            const int at = block.position();
            // From the last cut back, so that the earlier places stay where they are.
            for (qsizetype i = ends.size() - 1; i >= 0; --i) {
                QTextBlockFormat format = rest;
                if (i + 1 == ends.size()) TakeBottomMargin(format, own);
                else format.setBottomMargin(0);
                cursor.setPosition(at + int(ends[i]));
                cursor.insertBlock(format, blockChars);
            }
            QTextBlockFormat head = own;
            head.setBottomMargin(0);
            cursor.setPosition(at);
            cursor.setBlockFormat(head);
            cut = true;
        }
    });
    doc.setPageSize(page);
    return cut;
}

bool HasCutParagraphs(const QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().hasProperty(NoteProp::ContinuesParagraph)) return true;
    return false;
}

void JoinCutParagraphs(QTextDocument& doc)
{
    // A joined paragraph of megabytes would be laid out in one piece at every step.
    doc.setPageSize(QSizeF(0, 0));
    Quietly(doc, [&](QTextCursor& cursor) {
        for (QTextBlock block = doc.lastBlock(); block.isValid();) {
            const QTextBlock previous = block.previous();
            if (!previous.isValid() || !block.blockFormat().hasProperty(NoteProp::ContinuesParagraph)) {
                block = previous;
                continue;
            }
            // The paragraph's end is the last piece's: its spacing below.
            const QTextBlockFormat last = block.blockFormat();
            cursor.setPosition(block.position());
            cursor.deletePreviousChar();
            QTextBlockFormat joined = cursor.blockFormat();
            TakeBottomMargin(joined, last);
            cursor.setBlockFormat(joined);
            // The joined block may itself be a piece of an earlier one.
            block = cursor.block();
        }
    });
}
