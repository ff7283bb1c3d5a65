// Saving a note as RTF, HTML (with its pictures folder), ANSI and Unicode
// text; failed saves reported; and the document services that go with
// saving: HasContent, ConvertPictureToJpeg, MatchTableColumnWidths.
#include "NoteTestSupport.h"

#include "platform/notes/NoteSaves.h"
#include "platform/notes/RtfReader.h"
#include "support/FailureInjection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace notetest;

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// with the expected bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class NoteSavesTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

TEST_F(NoteSavesTest, HtmlPutsPicturesFromTheirBytesInTheImagesFolder)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(U("Заметка & <text>"));
    const QByteArray gif = GifBytes();
    const QByteArray jpeg = PictureBytes("JPEG", Qt::green, {10, 5});
    const QString gifName = AddNotePicture(doc, gif);
    InsertNotePicture(c, gifName);
    InsertNotePicture(c, gifName); // the same picture twice: one file
    // The set size, 40 x 20, differs from the JPEG's own 10 x 5, so the HTML shows which of the
    // two was written.
    QTextImageFormat sized;
    sized.setName(AddNotePicture(doc, jpeg));
    sized.setWidth(40);
    sized.setHeight(20);
    c.insertImage(sized);
    c.insertBlock();
    // The check box is one object replacement character, which with the three picture places makes
    // the four counted at the end.
    InsertNoteCheckBox(c, true);
    c.insertText(" done");

    const QString file = dir.filePath("report.htm");
    QString error;
    ASSERT_TRUE(SaveNote(doc, file, NoteFileFormat::Html, {}, &error)) << error.toStdString();
    const QString images = dir.filePath("report.images");
    EXPECT_EQ(NoteHtmlImagesFolder(file), images);
    const QStringList files = QDir(images).entryList(QDir::Files, QDir::Name);
    // Files are numbered by picture, not by place: the GIF used twice is img1 and the JPEG is
    // img2.
    EXPECT_EQ(files, (QStringList{"img1.gif", "img2.jpg"}));
    // Byte for byte the same, so the GIF keeps its comment block and the JPEG is not compressed a
    // second time.
    EXPECT_EQ(ReadAll(images + "/img1.gif"), gif);
    EXPECT_EQ(ReadAll(images + "/img2.jpg"), jpeg);

    const QString html = QString::fromUtf8(ReadAll(file));
    EXPECT_TRUE(html.contains("<title>report</title>")) << html.toStdString();
    EXPECT_EQ(html.count("src=\"report.images/img1.gif\""), 2) << html.toStdString();
    EXPECT_TRUE(html.contains(QRegularExpression("src=\"report.images/img1.gif\" width=\"2\" height=\"1\""))) << html.toStdString();
    EXPECT_TRUE(html.contains("src=\"report.images/img2.jpg\" width=\"40\" height=\"20\"")) << html.toStdString();
    EXPECT_TRUE(html.contains(U("Заметка &amp; &lt;text&gt;")));
    EXPECT_TRUE(html.contains(U("☒")) && html.contains(" done")) << html.toStdString();
    // The document itself is not changed by saving.
    EXPECT_EQ(doc.toPlainText().count(QChar::ObjectReplacementCharacter), 4);
}

TEST_F(NoteSavesTest, TextSavesInTheCodePageAndInUtf16)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(U("Ёжик €5 Ω"));
    c.insertBlock();
    InsertNoteCheckBox(c, false);
    c.insertText(" open");
    c.insertBlock();
    InsertNoteHorizontalLine(c, Qt::red, 2);
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDecimal);
    c.createList(lf);
    c.insertText("point");
    // A fresh block format holds no list, so this paragraph leaves the numbered list; a plain
    // insertBlock() would make it item 2.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QString("tab\there") + QChar::LineSeparator + "next");

    // Objects get a text form: an unchecked box is [ ], the rule is a row of dashes, the list
    // number is followed by a tab. A line separator ends a line just like a paragraph, and nothing
    // follows the last line.
    const QString lines = U("Ёжик €5 Ω\r\n[ ] open\r\n") + QString(NoteTextLineWidth, '-') + "\r\n1.\tpoint\r\ntab\there\r\nnext";

    NoteSaveOptions cyrillic;
    cyrillic.codePage = 1251;
    ASSERT_TRUE(SaveNote(doc, dir.filePath("a.txt"), NoteFileFormat::Text, cyrillic));
    QByteArray expected = lines.toUtf8();
    // Only the first line has characters outside ASCII, so it alone is swapped for its
    // windows-1251 bytes. The page has the euro at 0x88 but no omega, which becomes a question
    // mark. The literal is split after 0x88 because the digit 5 would otherwise be read as part of
    // the escape.
    expected.replace(U("Ёжик €5 Ω").toUtf8(), QByteArray("\xA8\xE6\xE8\xEA \x88" "5 ?"));
    EXPECT_EQ(ReadAll(dir.filePath("a.txt")), expected);

    ASSERT_TRUE(SaveNote(doc, dir.filePath("w.txt"), NoteFileFormat::UnicodeText));
    const QByteArray utf16 = ReadAll(dir.filePath("w.txt"));
    ASSERT_TRUE(utf16.startsWith("\xFF\xFE"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData() + 2), (utf16.size() - 2) / 2), lines);

    ASSERT_TRUE(SaveNote(doc, dir.filePath("n.rtf"), NoteFileFormat::Rtf, cyrillic));
    const QByteArray rtf = ReadAll(dir.filePath("n.rtf"));
    EXPECT_TRUE(rtf.contains("\\ansicpg1251"));
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(back, rtf).ok);
    // The omega is not in the declared page but must still come back, so RTF may not fall back to
    // a question mark as the text save does.
    EXPECT_EQ(back.begin().text(), U("Ёжик €5 Ω"));
}

TEST_F(NoteSavesTest, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // 20,000 characters are far more than the 4,096 limit below lets through, even at one byte
    // each.
    c.insertText(QString(20000, 'x'));
    InsertNotePicture(c, AddNotePicture(doc, PictureBytes("PNG", Qt::blue, {64, 64})));

    // A path under a regular file: no folder can be made there.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (NoteFileFormat format : {NoteFileFormat::Rtf, NoteFileFormat::Html, NoteFileFormat::Text, NoteFileFormat::UnicodeText}) {
        QString error;
        EXPECT_FALSE(SaveNote(doc, dir.filePath("file/note.out"), format, {}, &error)) << int(format);
        EXPECT_FALSE(error.isEmpty()) << int(format);
    }

    // A full disk: the old file stays whole.
    const QString target = dir.filePath("kept.rtf");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    // The formats all save over the same file, so each round also relies on the one before having
    // left it alone.
    for (NoteFileFormat format : {NoteFileFormat::Rtf, NoteFileFormat::Text, NoteFileFormat::UnicodeText, NoteFileFormat::Html}) {
        QString error;
        bool saved = true;
        {
            testsupport::ScopedFileSizeLimit limit(4096);
            saved = SaveNote(doc, target, format, {}, &error);
        }
        EXPECT_FALSE(saved) << int(format);
        EXPECT_FALSE(error.isEmpty()) << int(format);
        EXPECT_EQ(ReadAll(target), "old content") << int(format);
    }
}

TEST(NoteServices, HasContent)
{
    // The builder gets the document as well as the cursor because a picture must be added to the
    // document before it can be inserted by name.
    struct Case { const char* name; std::function<void(QTextDocument&, QTextCursor&)> build; bool content; };
    // Tabs and paragraph ends do not count as content, but a single space does, and so do an empty
    // table and an empty list item.
    const Case cases[] = {
        {"empty", [](QTextDocument&, QTextCursor&) {}, false},
        {"empty paragraphs and tabs", [](QTextDocument&, QTextCursor& c) { c.insertText("\t\t"); c.insertBlock(); c.insertBlock(); }, false},
        {"a space", [](QTextDocument&, QTextCursor& c) { c.insertBlock(); c.insertText(" "); }, true},
        {"text", [](QTextDocument&, QTextCursor& c) { c.insertText("a"); }, true},
        {"only a picture", [](QTextDocument& d, QTextCursor& c) { InsertNotePicture(c, AddNotePicture(d, GifBytes())); }, true},
        {"only an empty table", [](QTextDocument&, QTextCursor& c) { c.insertTable(1, 1); }, true},
        {"only a check box", [](QTextDocument&, QTextCursor& c) { InsertNoteCheckBox(c); }, true},
        {"only a line", [](QTextDocument&, QTextCursor& c) { InsertNoteHorizontalLine(c, Qt::black, 1); }, true},
        {"an empty list item", [](QTextDocument&, QTextCursor& c) { c.createList(QTextListFormat::ListDisc); }, true},
    };
    for (const Case& tc : cases) {
        QTextDocument doc;
        QTextCursor c(&doc);
        tc.build(doc, c);
        EXPECT_EQ(HasContent(doc), tc.content) << tc.name;
    }
}

TEST(NoteServices, ConvertPictureToJpegLeavesJpegGifAndPngAlone)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    const QByteArray png = PictureBytes("PNG"), jpeg = PictureBytes("JPEG"), gif = GifBytes();
    const QByteArray bmp = PictureBytes("BMP", Qt::magenta, {12, 7});
    // The order matters: these pictures take positions 0 to 2 and the BMP position 3, and the
    // checks below use the same indexes.
    for (const QByteArray& bytes : {png, jpeg, gif}) InsertNotePicture(c, AddNotePicture(doc, bytes));
    InsertNotePicture(c, AddNotePicture(doc, bmp), NotePictureAlign::AbsTop);
    QTextCharFormat tagged = c.charFormat();

    EXPECT_EQ(ConvertPicturesToJpeg(doc), 1);
    QList<QTextImageFormat> images;
    // Neighbouring characters with equal formats share a fragment, so the format is taken once per
    // character, which gives one entry for each picture.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        for (int i = 0; i < it.fragment().length(); ++i) images.append(it.fragment().charFormat().toImageFormat());
    ASSERT_EQ(images.size(), 4);
    EXPECT_EQ(NotePictureBytes(doc, images[0].name()), png);
    EXPECT_EQ(NotePictureBytes(doc, images[1].name()), jpeg);
    EXPECT_EQ(NotePictureBytes(doc, images[2].name()), gif);
    EXPECT_EQ(NotePictureFormat(doc, images[3].name()), "jpeg");
    // A JPEG file starts with the bytes FF D8, so the data itself was converted, not just the
    // recorded format.
    EXPECT_TRUE(NotePictureBytes(doc, images[3].name()).startsWith("\xFF\xD8"));
    EXPECT_EQ(NotePictureImage(doc, images[3].name()).size(), QSize(12, 7));
    EXPECT_EQ(NotePictureAlignOf(images[3]), NotePictureAlign::AbsTop);
    EXPECT_FALSE(ConvertPictureToJpeg(doc, 0)); // PNG
    EXPECT_FALSE(ConvertPictureToJpeg(doc, 99)); // past the end
    EXPECT_EQ(ConvertPicturesToJpeg(doc), 0);  // nothing left to do
}

// Adds a two-column table at the end of the note and fills it row by row: four cells make two
// rows, and cell 3 goes to row 1, column 1. The number of cells must be even and not zero. The
// caller's cursor is left inside the new table, so it has to go to the end before text is added
// after it.
QTextTable* AddReportTable(QTextCursor& c, const QStringList& cells, QList<QTextLength> widths, QColor colour = {})
{
    c.movePosition(QTextCursor::End);
    QTextTableFormat tf;
    tf.setColumnWidthConstraints(widths);
    if (colour.isValid()) tf.setBackground(colour);
    QTextTable* t = c.insertTable(int(cells.size()) / 2, 2, tf);
    for (int i = 0; i < cells.size(); ++i) t->cellAt(i / 2, i % 2).firstCursorPosition().insertText(cells[i]);
    return t;
}

TEST(NoteServices, MatchTableColumnWidthsJoinsTablesOfTheSameLayout)
{
    const QList<QTextLength> widths = {QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 50)};
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("Report");
    QTextTable* first = AddReportTable(c, {"a", "b", "c", "d"}, widths, Qt::white);
    QTextTable* second = AddReportTable(c, {"e", "f"}, widths, Qt::yellow);
    QTextTableCell own = second->cellAt(0, 1);
    QTextTableCellFormat ownFormat = own.format().toTableCellFormat();
    ownFormat.setBackground(QColor(Qt::cyan));
    own.setFormat(ownFormat);
    c.movePosition(QTextCursor::End);
    c.insertText("End");

    // The second table's row moves into the first and the second leaves the document, so the
    // pointer to it must not be used after this.
    ASSERT_TRUE(MatchTableColumnWidths(doc, second));
    const QList<QTextFrame*> frames = doc.rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    ASSERT_EQ(frames[0], first);
    ASSERT_EQ(first->rows(), 3);
    const QStringList expected = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(first->cellAt(i / 2, i % 2).firstCursorPosition().block().text(), expected[i]);
    // Yellow was the background of the second table, not of this cell; joining has to hand it
    // down, or the first table's white would show here. The cell with its own cyan keeps it.
    EXPECT_EQ(first->cellAt(2, 0).format().background().color(), QColor(Qt::yellow));
    EXPECT_EQ(first->cellAt(2, 1).format().background().color(), QColor(Qt::cyan));
    EXPECT_EQ(first->format().background().color(), QColor(Qt::white));
    EXPECT_EQ(doc.lastBlock().text(), "End");

    // Different widths or cell counts: both stay.
    QTextTable* wide = AddReportTable(c, {"g", "h"}, {QTextLength(QTextLength::FixedLength, 90), widths[1]});
    EXPECT_FALSE(MatchTableColumnWidths(doc, wide));
    EXPECT_EQ(doc.rootFrame()->childFrames().size(), 2);
    EXPECT_EQ(wide->rows(), 1);
    EXPECT_EQ(first->rows(), 3);
    // Text between the tables: not the table before.
    c.movePosition(QTextCursor::End);
    c.insertText("text");
    // Widths and column count equal those of the table before, so the text between them is what
    // prevents the join.
    QTextTable* after = AddReportTable(c, {"i", "j"}, {QTextLength(QTextLength::FixedLength, 90), widths[1]});
    EXPECT_FALSE(MatchTableColumnWidths(doc, after));
    EXPECT_FALSE(MatchTableColumnWidths(doc, first)); // nothing before the first
}

} // namespace
