// Our RTF read by an independent reader, Debian's unrtf: the text it finds is
// the note's text. Its plain-text output writes ISO-8859-1 (other characters
// become "?"), so text beyond Latin-1 is checked through its HTML output,
// which writes every \uN as a character reference.
#include "NoteTestSupport.h"

#include "platform/notes/RtfWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

using namespace notetest;

QByteArray RunUnrtf(const QString& mode, const QByteArray& rtf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("note.rtf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size()) return {};
    file.close();
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {mode, path});
    if (!unrtf.waitForFinished(60000) || unrtf.exitStatus() != QProcess::NormalExit) {
        unrtf.kill();
        unrtf.waitForFinished();
        return {};
    }
    return unrtf.readAllStandardOutput();
}

// unrtf's HTML as text: tags dropped, references resolved, spaces joined.
QString HtmlText(const QByteArray& html)
{
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(html));
    return doc.toPlainText().replace(QChar::Nbsp, ' ').simplified();
}

class UnrtfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable("unrtf").isEmpty()) << "unrtf is installed by scripts/install-deps";
    }
};

TEST_F(UnrtfTest, ReadsTheSameTextFromOurRtf)
{
    // unrtf's plain text is right for ASCII only; the rest is checked in its HTML.
    const QStringList ascii = {"Plain words in a note.", "Braces {and} back\\slashes",
                               "A mixed run of bold and italic words."};
    const QStringList wide = {U("Accents: café, naïve, Straße, ÆØÅ, ¿qué?"),
                              U("Привет, мир: съешь же ещё этих мягких булок"), U("Ελληνικά και 日本語のテキスト"),
                              U("Currency € and dashes — – and quotes “ ”")};
    QTextDocument doc;
    QTextCursor c(&doc);
    bool first = true;
    for (const QString& text : ascii + wide) {
        if (!first) c.insertBlock();
        first = false;
        if (text.startsWith("A mixed")) {
            c.insertText("A mixed run of ");
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            c.insertText("bold", bold);
            c.insertText(" and ", QTextCharFormat());
            QTextCharFormat italic;
            italic.setFontItalic(true);
            c.insertText("italic", italic);
            c.insertText(" words.", QTextCharFormat());
        } else {
            c.insertText(text);
        }
    }
    c.insertBlock();
    QTextTable* table = c.insertTable(2, 2);
    const QStringList cells = {"north west", "north east", "south west", "south east"};
    for (int i = 0; i < 4; ++i) table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(cells[i]);
    c.movePosition(QTextCursor::End);
    c.insertText("After the table.");

    for (int codePage : {1252, 1251}) {
        SCOPED_TRACE(codePage);
        RtfWriteOptions options;
        options.codePage = codePage;
        const QByteArray rtf = WriteRtf(doc, options);

        const QStringList lines = QString::fromLatin1(RunUnrtf("--text", rtf)).split('\n');
        ASSERT_GT(lines.size(), 1) << "unrtf produced no text";
        auto hasLine = [&](const QString& text) {
            for (const QString& line : lines)
                if (line.trimmed() == text) return true;
            return false;
        };
        for (const QString& text : ascii) EXPECT_TRUE(hasLine(text)) << text.toStdString() << "\n" << lines.join('\n').toStdString();
        // A row is a line of its cells, each after a tab.
        EXPECT_TRUE(hasLine(cells[0] + '\t' + cells[1]));
        EXPECT_TRUE(hasLine(cells[2] + '\t' + cells[3]));
        EXPECT_TRUE(hasLine("After the table."));

        const QString html = HtmlText(RunUnrtf("--html", rtf));
        for (const QString& text : ascii + wide + cells) EXPECT_TRUE(html.contains(text)) << text.toStdString() << "\n" << html.toStdString();
    }
}

TEST_F(UnrtfTest, ShowsCheckBoxesListsAndLinksAsText)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    InsertNoteCheckBox(c, true);
    c.insertText(" ticked item");
    c.insertBlock();
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDecimal);
    c.createList(lf);
    c.insertText("first point");
    c.insertBlock();
    c.insertText("second point");
    c.insertBlock(QTextBlockFormat());
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("https://example.org/");
    c.insertText("the link text", link);

    const QString html = HtmlText(RunUnrtf("--html", WriteRtf(doc)));
    EXPECT_TRUE(html.contains(U("☒ ticked item"))) << html.toStdString();
    EXPECT_TRUE(html.contains("1. first point")) << html.toStdString();
    EXPECT_TRUE(html.contains("2. second point")) << html.toStdString();
    // unrtf shows a link by its target.
    const QString text = QString::fromLatin1(RunUnrtf("--text", WriteRtf(doc)));
    EXPECT_TRUE(text.contains("https://example.org/")) << text.toStdString();
}

} // namespace
