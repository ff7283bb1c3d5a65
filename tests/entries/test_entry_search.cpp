// The find dialog's matching without documents: titles as plain text and
// notes through the note stream's raw-text reader must match exactly where a
// document's forward search matches (the way the dialog searched before).
#include "entries/EntrySearch.h"
#include "platform/notes/NoteStream.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {

bool documentFinds(const QTextDocument& document, const QString& text, bool caseSensitive, bool wholeWords)
{
    QTextDocument::FindFlags flags;
    if (caseSensitive) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords) flags |= QTextDocument::FindWholeWords;
    return !document.find(text, 0, flags).isNull();
}

const QString needles[] = {
    "contract", "Contract", "a", "-", "ab", " call", "call ", "50%", "O'Brien", "line two", "one\ntwo",
    QStringLiteral("договор"), QStringLiteral("ДОГОВОР"), QStringLiteral("e\u00A0f"), "e f", "x", "ß", "SS",
    QString(QChar(0xFFFC)), "cell", "after", "last",
};

// Every needle with every option against a title set as plain text.
TEST(TextMatcher, TitlesMatchAsADocumentOfThemWould)
{
    const QString titles[] = {
        "Contract signing", "Lunch, contract, coffee", "Contractor call", "a--", "aa a", "ab-ab", "xab ab",
        "one\ntwo", "one\r\ntwo line two", QStringLiteral("Встреча: ДОГОВОР"), QStringLiteral("e\u00A0f and e f"),
        "50% off", "O'Brien's party", "Straße", "STRASSE", "", " call me", "x", "xx x-x",
        QStringLiteral("line\u2028two"), QStringLiteral("para\u2029two call"),
    };
    for (const QString& title : titles) {
        QTextDocument document;
        document.setPlainText(title);
        for (const QString& needle : needles)
            for (const bool caseSensitive : {false, true})
                for (const bool wholeWords : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("title \"%1\", text \"%2\", case %3, whole words %4")
                                     .arg(title, needle)
                                     .arg(caseSensitive)
                                     .arg(wholeWords)
                                     .toStdString());
                    EXPECT_EQ(TTextMatcher(needle, caseSensitive, wholeWords).Matches(title),
                              documentFinds(document, needle, caseSensitive, wholeWords));
                }
    }
}

// Notes with paragraphs, line breaks, a table, a frame, a list and a picture:
// the raw text of the stream against the document the stream builds.
TEST(TextMatcher, NotesMatchAsTheirDocumentsWould)
{
    std::vector<QByteArray> notes;
    {
        QTextDocument d;
        d.setPlainText("Bring the contract\nline two\nlast");
        notes.push_back(WriteNoteStream(d));
    }
    {
        QTextDocument d;
        QTextCursor c(&d);
        c.insertText(QStringLiteral("before a table e\u00A0f"));
        QTextTable* table = c.insertTable(2, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText("cell");
        table->cellAt(0, 1).firstCursorPosition().insertText("one");
        table->cellAt(1, 0).firstCursorPosition().insertText("two");
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("ДОГОВОР a"));
        c.movePosition(QTextCursor::End);
        c.insertText("after");
        c.insertBlock();
        c.insertFrame(QTextFrameFormat())->firstCursorPosition().insertText("x-x in a frame");
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("soft\u2028break"));
        notes.push_back(WriteNoteStream(d));
    }
    {
        QTextDocument d;
        QTextCursor c(&d);
        c.insertList(QTextListFormat::ListDisc);
        c.insertText("item ab");
        c.insertBlock();
        c.insertText("-ab-");
        c.insertBlock();
        QTextImageFormat picture;
        picture.setName("missing.png");
        c.insertImage(picture);
        c.insertText("a--");
        notes.push_back(WriteNoteStream(d));
    }
    for (size_t n = 0; n < notes.size(); ++n) {
        QTextDocument document;
        ASSERT_TRUE(ReadNoteStream(notes[n], document));
        QString raw;
        ASSERT_TRUE(ReadNoteStreamRawText(notes[n], raw));
        for (const QString& needle : needles)
            for (const bool caseSensitive : {false, true})
                for (const bool wholeWords : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("note %1, text \"%2\", case %3, whole words %4")
                                     .arg(n)
                                     .arg(needle)
                                     .arg(caseSensitive)
                                     .arg(wholeWords)
                                     .toStdString());
                    EXPECT_EQ(TTextMatcher(needle, caseSensitive, wholeWords).Matches(raw),
                              documentFinds(document, needle, caseSensitive, wholeWords));
                }
    }
}

} // namespace
