// Pages of a note: header and footer macros, and a real PDF printed through
// QPrinter, read back with pdftotext (poppler-utils).
#include "NoteTestSupport.h"
#include "platform/notes/NotePaginator.h"
#include "support/FailureInjection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

using namespace notetest;

namespace {

const QDateTime Fixed(QDate(2026, 3, 7), QTime(14, 5, 9));

TEST(NoteHeaderMacros, Expand)
{
    const QLocale locale;
    const QString date = locale.toString(Fixed.date(), QLocale::ShortFormat);
    const QString time = locale.toString(Fixed.time(), QLocale::LongFormat);
    const struct
    {
        const char* text;
        QString expected;
    } cases[] = {
        {"- &p -", "- 3 -"},
        {"Page &p of &P", "Page 3 of 7"},
        {"&&p", "&3"},
        {"&p&p&P", "337"},
        {"&d &t", date + " " + time},
        {"&x & p &", "&x & p &"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandNoteHeaderMacros(c.text, 3, 7, Fixed), c.expected) << c.text;
}

// A note of exactly three pages: a page break before pages 2 and 3.
void ThreePages(QTextDocument& doc)
{
    QTextCursor c(&doc);
    for (int page = 1; page <= 3; ++page) {
        QTextBlockFormat f;
        if (page > 1) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (page == 1)
            c.setBlockFormat(f);
        else
            c.insertBlock(f);
        c.insertText(QStringLiteral("Body of page %1").arg(page));
    }
}

TNotePageSetup PageSetup()
{
    TNotePageSetup setup;
    setup.Header.Text = "Header &p of &P";
    setup.Header.Alignment = "Center";
    setup.Footer.Text = "Footer - &p - &d";
    setup.Footer.Alignment = "Right";
    setup.Now = Fixed;
    return setup;
}

// The text of each page of a PDF, in reading order.
QStringList PdfPages(const QString& pdf, int pages)
{
    QStringList out;
    for (int page = 1; page <= pages; ++page) {
        QProcess p;
        p.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
        out.append(QString::fromUtf8(p.readAllStandardOutput()));
    }
    return out;
}

class NotePrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Print(const TNotePaginator& paginator)
    {
        const QString pdf = m_dir.filePath("note.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QString error;
        EXPECT_TRUE(paginator.Print(printer, &error)) << error.toStdString();
        return pdf;
    }
    QTemporaryDir m_dir;
};

TEST_F(NotePrint, ThreePagesWithHeaderAndFooterOnEach)
{
    TNoteDocument doc;
    ThreePages(doc);
    TNotePaginator paginator(doc, PageSetup());
    ASSERT_EQ(paginator.PageCount(), 3);
    const QStringList pages = PdfPages(Print(paginator), 3);
    ASSERT_EQ(pages.size(), 3);
    const QString date = QLocale().toString(Fixed.date(), QLocale::ShortFormat);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const QString& text = pages[i];
        const QString header = QStringLiteral("Header %1 of 3").arg(i + 1);
        const QString body = QStringLiteral("Body of page %1").arg(i + 1);
        const QString footer = QStringLiteral("Footer - %1 - %2").arg(i + 1).arg(date);
        ASSERT_TRUE(text.contains(header)) << text.toStdString();
        ASSERT_TRUE(text.contains(body)) << text.toStdString();
        ASSERT_TRUE(text.contains(footer)) << text.toStdString();
        EXPECT_LT(text.indexOf(header), text.indexOf(body)) << "header above the text";
        EXPECT_LT(text.indexOf(body), text.indexOf(footer)) << "footer below the text";
        for (int other = 1; other <= 3; ++other)
            if (other != i + 1) {
                EXPECT_FALSE(text.contains(QStringLiteral("Body of page %1").arg(other)));
            }
    }
    // The footer is right-aligned: it ends further right than the centred header.
    const QStringList lines = pages[0].split('\n');
    const auto column = [&](const QString& what) -> qsizetype {
        for (const QString& l : lines)
            if (l.contains(what)) return l.indexOf(what) + what.size();
        return -1;
    };
    EXPECT_GT(column("Footer"), column("Header 1 of 3"));
}

TEST_F(NotePrint, FirstPageRuleAndEmptyOrUnknownParts)
{
    TNoteDocument doc;
    ThreePages(doc);
    TNotePageSetup setup = PageSetup();
    setup.Header.OnFirstPage = false; // page 1 without header, the others with it
    setup.Footer.Alignment = "Middle"; // not an alignment: no footer at all
    const QStringList pages = PdfPages(Print(TNotePaginator(doc, setup)), 3);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_FALSE(pages[0].contains("Header"));
    EXPECT_TRUE(pages[1].contains("Header 2 of 3"));
    EXPECT_TRUE(pages[2].contains("Header 3 of 3"));
    for (const QString& page : pages) EXPECT_FALSE(page.contains("Footer"));

    setup.Header.Text.clear();
    setup.Footer.Alignment = "Left";
    const QStringList again = PdfPages(Print(TNotePaginator(doc, setup)), 3);
    ASSERT_EQ(again.size(), 3);
    for (const QString& page : again) {
        EXPECT_FALSE(page.contains("Header"));
        EXPECT_TRUE(page.contains("Footer"));
    }
}

// A job to a file that stops on the way (cancelled, a full disk, a folder
// that cannot be written) leaves the file that was there, or none, and no
// temporary beside it; a finished job replaces the file and keeps its
// permissions, or gives a new one those the umask leaves.
TEST_F(NotePrint, AJobThatStopsLeavesTheFileThatWasThere)
{
    TNoteDocument doc;
    ThreePages(doc);
    const TNotePaginator paginator(doc, PageSetup());
    enum Stop { Finished, Cancelled, FullDisk, FolderReadOnly };
    const QByteArray old = "the file that was there";
    const QFileDevice::Permissions oldPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    testsupport::ScopedUmask umask(027);
    int folderNumber = 0;
    for (const Stop stop : {Finished, Cancelled, FullDisk, FolderReadOnly}) {
        for (const bool hadFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << "stop " << int(stop) << ", had a file " << hadFile);
            const QString folder = m_dir.filePath(QString::number(++folderNumber));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString pdf = folder + "/note.pdf";
            if (hadFile) {
                QFile file(pdf);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
                file.close();
                ASSERT_TRUE(file.setPermissions(oldPermissions));
            }
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            QString error;
            bool printed = false;
            {
                std::optional<testsupport::ScopedFileSizeLimit> limit;
                std::optional<testsupport::ScopedUnprivilegedFiles> unprivileged;
                // The test's folders are the test user's; an ordinary user may enter them.
                const QFileDevice::Permissions enter = testsupport::ReadAndEnterOnly | QFileDevice::WriteOwner;
                if (stop == FullDisk) limit.emplace(4096);
                if (stop == FolderReadOnly) {
                    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), enter));
                    ASSERT_TRUE(QFile::setPermissions(folder, testsupport::ReadAndEnterOnly));
                    unprivileged.emplace();
                }
                printed = paginator.Print(printer, &error, [stop](int page, int) { return stop != Cancelled || page < 1; });
            }
            QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            EXPECT_EQ(printer.outputFileName(), pdf) << "the printer keeps the user's file name";
            EXPECT_EQ(printed, stop == Finished);
            if (stop == Finished || stop == Cancelled)
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            else
                EXPECT_TRUE(error.contains(pdf)) << error.toStdString();
            const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
            EXPECT_EQ(left, (hadFile || stop == Finished) ? QStringList{"note.pdf"} : QStringList{});
            if (stop == Finished) {
                const QStringList pages = PdfPages(pdf, 3);
                ASSERT_EQ(pages.size(), 3);
                EXPECT_TRUE(pages[2].contains("Body of page 3"));
                const QFileDevice::Permissions expected =
                    hadFile ? oldPermissions : oldPermissions | QFileDevice::ReadGroup; // 0640 under the umask 027
                EXPECT_EQ(QFileInfo(pdf).permissions(), expected);
            } else if (hadFile) {
                QFile file(pdf);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), old);
            }
        }
    }
}

TEST(NotePaginator, LongNoteFlowsOverPagesAndPreviewMatches)
{
    TNoteDocument doc;
    QTextCursor c(&doc);
    for (int i = 0; i < 200; ++i) {
        if (i) c.insertBlock();
        c.insertText(QStringLiteral("Line %1 of a long note").arg(i));
    }
    TNotePageSetup setup = PageSetup();
    TNotePaginator paginator(doc, setup);
    const int pages = paginator.PageCount();
    EXPECT_GE(pages, 3);
    // A4 at 96 per inch with 20 mm margins.
    EXPECT_NEAR(paginator.PageSize().width(), 210 / 25.4 * 96, 1);
    EXPECT_NEAR(paginator.PrintArea().left(), 20 / 25.4 * 96, 1);

    // The preview of a page is white paper with text only inside the print
    // area and the header and footer bands.
    const QImage page = paginator.RenderPage(1);
    ASSERT_EQ(page.size(), paginator.PageSize().toSize());
    const QRectF area = paginator.PrintArea();
    bool inkOutside = false, inkInside = false;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y) == QColor(Qt::white)) continue;
            const bool inArea = area.adjusted(-1, -1, 1, 1).contains(x, y);
            const bool inBands = x >= area.left() - 1 && x <= area.right() + 1
                                 && ((y < area.top() && y > area.top() - 60) || (y > area.bottom() && y < area.bottom() + 60));
            inkInside = inkInside || inArea;
            inkOutside = inkOutside || (!inArea && !inBands);
        }
    EXPECT_TRUE(inkInside);
    EXPECT_FALSE(inkOutside);

    // The paginator keeps its own copy: the note may change afterwards.
    doc.clear();
    EXPECT_EQ(paginator.PageCount(), pages);
}

// A note copied a stretch at a time prints exactly as one copied in one go:
// every page drawn alike and the same page breaks, for notes whose tables,
// frames and lists the stretches must not cut.
TEST(NotePaginator, ACopyTakenInSlicesPrintsAsTheWholeCopy)
{
    const auto mixedNote = [](TNoteDocument& doc) {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSize(11);
        doc.setDefaultFont(font);
        doc.setDocumentMargin(12);
        QTextCursor c(&doc);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.setBlockFormat(centred);
        c.insertText(QStringLiteral("A heading"), bold);
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        InsertNotePicture(c, AddNotePictureImage(doc, image));
        // A numbered list long enough that stretches would end inside it.
        QTextListFormat numbered;
        numbered.setStyle(QTextListFormat::ListDecimal);
        c.insertBlock();
        c.createList(numbered);
        for (int i = 0; i < 250; ++i) {
            if (i) c.insertBlock();
            c.insertText(QStringLiteral("Item %1 of the numbered list").arg(i + 1));
        }
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        // Tables one after another, one with a table inside a cell, a frame.
        for (int t = 0; t < 60; ++t) {
            QTextTableFormat tf;
            tf.setBorder(1);
            tf.setCellPadding(2);
            if (t % 3 == 0) tf.setBackground(QColor(0xF4, 0xF4, 0xF4));
            QTextTable* table = c.insertTable(2, 3, tf);
            for (int cell = 0; cell < 6; ++cell)
                table->cellAt(cell / 3, cell % 3).firstCursorPosition().insertText(
                    QStringLiteral("Table %1 cell %2 with some words").arg(t).arg(cell));
            if (t == 20) {
                QTextCursor inner = table->cellAt(1, 1).lastCursorPosition();
                inner.insertTable(2, 2)->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("Inner"));
            }
            c.movePosition(QTextCursor::End);
            if (t % 10 == 0) c.insertText(QStringLiteral("Between tables %1").arg(t));
        }
        QTextFrameFormat ff;
        ff.setBorder(2);
        ff.setPadding(6);
        QTextFrame* frame = c.insertFrame(ff);
        QTextCursor inFrame = frame->firstCursorPosition();
        for (int i = 0; i < 40; ++i) inFrame.insertText(QStringLiteral("Framed line %1\n").arg(i));
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("The last line"));
    };
    const auto oneTable = [](TNoteDocument& doc) {
        QTextCursor c(&doc);
        QTextTable* table = c.insertTable(150, 2);
        for (int r = 0; r < 150; ++r) table->cellAt(r, 0).firstCursorPosition().insertText(QString::number(r));
    };
    const auto empty = [](TNoteDocument& doc) {
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        QTextCursor(&doc).setBlockFormat(right);
    };
    const struct
    {
        const char* name;
        std::function<void(TNoteDocument&)> fill;
        bool manyStretches;
    } cases[] = {
        {"tables, a frame, a list and a picture", mixedNote, true},
        {"one long table", oneTable, false},
        {"an empty note", empty, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TNoteDocument doc;
        c.fill(doc);
        const TNotePaginator whole(doc, PageSetup());
        TNotePaginator sliced(doc, PageSetup(), TNotePaginator::CopyInSlices{});
        int slices = 0;
        qreal share = 0;
        while (!sliced.Copied()) {
            ASSERT_FALSE(sliced.LayOutSome(0));
            EXPECT_GE(sliced.LaidOutShare(), share);
            share = sliced.LaidOutShare();
            ++slices;
        }
        if (c.manyStretches) EXPECT_GT(slices, 5);
        while (!sliced.LayOutSome(5)) {}
        ASSERT_EQ(sliced.PageCount(), whole.PageCount());
        EXPECT_EQ(sliced.PageStartPositions(), whole.PageStartPositions());
        for (int page = 0; page < whole.PageCount(); ++page)
            EXPECT_TRUE(sliced.RenderPage(page, 0.4) == whole.RenderPage(page, 0.4)) << "page " << page + 1;
    }
}

// A note that goes while its copy is being taken leaves the part copied,
// laid out and drawn as it is.
TEST(NotePaginator, ANoteThatGoesWhileCopiedLeavesWhatWasCopied)
{
    auto doc = std::make_unique<TNoteDocument>();
    QTextCursor c(doc.get());
    for (int i = 0; i < 3000; ++i) {
        if (i) c.insertBlock();
        c.insertText(QStringLiteral("Line %1 of a long note").arg(i));
    }
    TNotePaginator sliced(*doc, PageSetup(), TNotePaginator::CopyInSlices{});
    EXPECT_FALSE(sliced.LayOutSome(0));
    EXPECT_FALSE(sliced.Copied());
    doc.reset();
    sliced.LayOutAll();
    EXPECT_TRUE(sliced.LaidOut());
    EXPECT_GE(sliced.PageCount(), 1);
    EXPECT_FALSE(sliced.RenderPage(0).isNull());
}

} // namespace
