// Paragraphs cut into pieces for showing: every piece lays out alone, the
// pieces read on as the paragraph's lines, and joined they give back the
// note exactly as it was stored.
#include "platform/notes/LongParagraphs.h"
#include "platform/notes/NoteFormats.h"
#include "platform/notes/NoteStream.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Whole copies are added until the length is reached and the excess is then cut off: 36 characters
// repeated for 100,000 make 2,778 copies, 100,008 long, less the last 8. The part must not be
// empty, or the loop would never end.
QString Repeated(const QString& part, int size)
{
    QString text;
    while (text.size() < size) text += part;
    return text.left(size);
}

struct Case
{
    const char* name;
    int piece;
    std::function<void(QTextCursor&)> build;
    bool cut;               // some paragraph is cut
    bool piecesEndInSpaces; // every piece but a paragraph's last ends after a space
};

// The first line of a block: where its text starts across the page.
qreal FirstLineX(const QTextBlock& block)
{
    // The layout's position is in document coordinates and the line's x counts from there, so sums
    // can be compared between blocks. The document must be laid out first.
    return block.layout()->position().x() + block.layout()->lineAt(0).x();
}

} // namespace

TEST(LongParagraphs, CutForShowingAndJoinedBackExactly)
{
    const QList<Case> cases = {
        {"a run without a space", 32 * 1024,
         [](QTextCursor& c) {
             c.insertText(QStringLiteral("The key:"));
             c.insertBlock();
             c.insertText(Repeated(QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz"), 100'000));
             c.insertBlock();
             c.insertText(QStringLiteral("Keep it safe."));
         },
         true, false},
        {"words in runs of their own formats", 4096,
         [](QTextCursor& c) {
             QTextCharFormat bold;
             bold.setFontWeight(QFont::Bold);
             // Each round adds 32 and 14 units, 18,400 in all against pieces of 4,096. Both
             // strings end in a space and hold short words, so a cut after a space can be found
             // within each piece.
             for (int i = 0; i < 400; ++i) {
                 c.insertText(QStringLiteral("plain words of a long paragraph "));
                 c.insertText(QStringLiteral("and bold ones "), bold);
             }
         },
         true, true},
        {"pairs of surrogates and combining marks", 1000,
         [](QTextCursor& c) { c.insertText(Repeated(QString::fromUtf8("\xF0\x9F\x98\x80" "e\xCC\x81" "x"), 20'000)); },
         true, false},
        {"short paragraphs only", 1000,
         [](QTextCursor& c) {
             for (int i = 0; i < 50; ++i) {
                 c.insertText(Repeated(QStringLiteral("short "), 900));
                 c.insertBlock();
             }
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        c.build(cursor);
        // Building the note sets the modified flag and fills the undo stack; both are cleared so
        // that the checks below see only what cutting and joining leave behind.
        doc.setModified(false);
        doc.clearUndoRedoStacks();
        const QByteArray stored = WriteNoteStream(doc);
        const QString text = doc.toRawText();

        EXPECT_EQ(CutLongParagraphs(doc, c.piece), c.cut);
        EXPECT_EQ(HasCutParagraphs(doc), c.cut);
        EXPECT_FALSE(doc.isModified());
        EXPECT_EQ(doc.availableUndoSteps(), 0);
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QString piece = block.text();
            EXPECT_LE(piece.size(), c.piece);
            // The property marks a block that goes on with the one before it, so the next block is
            // asked. After the last block next() is invalid and has no such property, which leaves
            // a last piece out of the space rule.
            const bool continues = block.next().blockFormat().hasProperty(NoteProp::ContinuesParagraph);
            if (c.piecesEndInSpaces && continues) EXPECT_TRUE(piece.endsWith(u' ')) << piece.right(20).toStdString();
            if (!piece.isEmpty()) {
                // A low surrogate in front would mean a pair was split; a mark in front would be
                // parted from its letter.
                EXPECT_FALSE(piece.front().isLowSurrogate());
                EXPECT_FALSE(piece.front().isMark());
            }
        }
        // Nothing but paragraph ends was added.
        QString shown = doc.toRawText();
        // remove() changes shown itself but works on a copy of text, which is needed whole further
        // down. Separators go from both sides, so their places are checked only after the join.
        EXPECT_EQ(shown.remove(QChar::ParagraphSeparator), QString(text).remove(QChar::ParagraphSeparator));

        JoinCutParagraphs(doc);
        EXPECT_FALSE(HasCutParagraphs(doc));
        EXPECT_FALSE(doc.isModified());
        EXPECT_EQ(doc.toRawText(), text);
        EXPECT_TRUE(WriteNoteStream(doc) == stored) << "the joined note is the stored one";
    }
}

// A cut list item in a table cell, with spacing and a first-line indent: the
// pieces start where the item's own lines start, the list keeps its items,
// and the spacing shows around the paragraph only.
TEST(LongParagraphs, PiecesOfAListItemInACellReadOnAsItsLines)
{
    QTextDocument doc;
    doc.setTextWidth(400);
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Before the table"));
    QTextTable* table = cursor.insertTable(1, 2);
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    QTextBlockFormat item;
    item.setTopMargin(5);
    item.setBottomMargin(7);
    // Only the paragraph's first line is moved in by 20, so a piece that kept the indent would
    // start to the right of the item's other lines.
    item.setTextIndent(20);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(2);
    cell.setBlockFormat(item);
    QTextList* list = cell.createList(bullets);
    cell.insertText(Repeated(QStringLiteral("abcdefghij"), 5000));
    cell.insertBlock();
    cell.insertText(QStringLiteral("the second item"));
    ASSERT_EQ(list->count(), 2);
    const QByteArray stored = WriteNoteStream(doc);

    ASSERT_TRUE(CutLongParagraphs(doc, 1000));
    doc.documentLayout()->documentSize(); // laid out
    const QTextBlock head = table->cellAt(0, 1).firstCursorPosition().block();
    ASSERT_EQ(head.textList(), list);
    EXPECT_EQ(list->count(), 2) << "the pieces are no items of their own";
    ASSERT_GE(head.layout()->lineCount(), 2);
    const qreal lineStart = head.layout()->position().x() + head.layout()->lineAt(1).x();
    int pieces = 0;
    // Pieces belong to no list, so the walk ends at the second item, the next block that has one.
    for (QTextBlock block = head.next(); block.isValid() && !block.textList(); block = block.next()) {
        ++pieces;
        EXPECT_EQ(block.blockFormat().topMargin(), 0);
        EXPECT_DOUBLE_EQ(FirstLineX(block), lineStart) << "piece " << pieces;
    }
    // 5,000 characters in blocks of 1,000 make five; the head is one of them and four follow.
    EXPECT_EQ(pieces, 4);
    EXPECT_EQ(head.blockFormat().bottomMargin(), 0);

    JoinCutParagraphs(doc);
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(WriteNoteStream(doc) == stored) << "the joined note is the stored one";
}
