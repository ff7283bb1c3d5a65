// Opening a long note: the stored stream read into a document and laid out
// into pages, against Qt's own HTML import of the same content plus the same
// layout. Target: the stream side at most 1.5 times the HTML side. Every run
// times both sides, the one going first changing from run to run.
//
//   bench_notes
// prints both sides' first run and median and the ratio of the medians.
#include "BenchSupport.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// A4 at 96 per inch with 20 mm margins: the print area the pages are cut to.
const QSizeF PageArea(794 - 2 * 76, 1123 - 2 * 76);
constexpr int TargetPages = 200;

QByteArray Picture(const char* format, QColor color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    for (int y = 0; y < size.height(); y += 4)
        for (int x = 0; x < size.width(); ++x) image.setPixelColor(x, y, color.darker(130));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct Content
{
    QByteArray stream;
    QString html; // pictures as data: addresses, so both sides decode them
    int pages = 0;
};

// Text with mixed formats, a table on every page and a picture on every other.
const Content& LongNote()
{
    static const Content content = [] {
        TNoteDocument doc;
        doc.setPageSize(PageArea);
        const QStringList pictures = {AddNotePicture(doc, Picture("PNG", Qt::darkCyan, {120, 80})),
                                      AddNotePicture(doc, Picture("JPEG", Qt::darkYellow, {160, 100})),
                                      AddNotePicture(doc, Picture("PNG", Qt::darkMagenta, {64, 64}))};
        QTextCursor c(&doc);
        QTextCharFormat plain, bold, colour;
        bold.setFontWeight(QFont::Bold);
        colour.setForeground(QColor(0x12, 0x34, 0x56));
        colour.setFontItalic(true);
        int section = 0;
        while (doc.pageCount() < TargetPages) {
            for (int part = 0; part < 8; ++part, ++section) {
                c.insertBlock();
                c.insertText(QStringLiteral("Section %1. ").arg(section), bold);
                c.insertText(QStringLiteral("The meeting notes of the week go on in plain words about plans, people and "
                                            "places, long enough to wrap over a few lines of the page. "),
                             plain);
                c.insertText(QStringLiteral("Some of it is marked in colour "), colour);
                c.insertText(QStringLiteral("and the rest is plain again, with a few more words to fill the line."), plain);
                if (part == 3) {
                    QTextTableFormat tf;
                    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
                    tf.setBorder(1);
                    tf.setCellPadding(2);
                    QTextTable* table = c.insertTable(4, 3, tf);
                    for (int r = 0; r < 4; ++r)
                        for (int col = 0; col < 3; ++col)
                            table->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("cell %1.%2").arg(r).arg(col));
                    c.movePosition(QTextCursor::End);
                }
                if (part == 6 && section % 2 == 0) {
                    c.insertBlock();
                    InsertNotePicture(c, pictures[section % pictures.size()]);
                }
            }
        }
        Content out;
        out.pages = doc.pageCount();
        out.stream = WriteNoteStream(doc);
        QString html = doc.toHtml();
        for (const QString& name : pictures) {
            const QString data = QStringLiteral("data:image/%1;base64,%2")
                                     .arg(NotePictureFormat(doc, name), QString::fromLatin1(NotePictureBytes(doc, name).toBase64()));
            html.replace(QStringLiteral("src=\"%1\"").arg(name), QStringLiteral("src=\"%1\"").arg(data));
        }
        out.html = html;
        return out;
    }();
    return content;
}

using benchsupport::RunLog;
using Clock = std::chrono::steady_clock;

double LoadStreamAndLayOut(const Content& content, bool& ok)
{
    const auto start = Clock::now();
    TNoteDocument doc;
    doc.setPageSize(PageArea);
    ok = ReadNoteStream(content.stream, doc);
    const int pages = doc.pageCount(); // lays the whole note out
    benchmark::DoNotOptimize(pages);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ok = ok && pages == content.pages;
    return seconds;
}

double SetHtmlAndLayOut(const Content& content)
{
    const auto start = Clock::now();
    QTextDocument doc;
    doc.setPageSize(PageArea);
    doc.setHtml(content.html);
    const int pages = doc.pageCount();
    benchmark::DoNotOptimize(pages);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both sides in every run, the one that goes first changing from run to run.
void BM_StreamAndHtmlInTurns(benchmark::State& state)
{
    const Content& content = LongNote();
    int run = 0;
    for (auto _ : state) {
        bool ok = true;
        const bool streamFirst = run++ % 2 == 0;
        if (!streamFirst) RunLog::Instance().Add("setHtml + layout", SetHtmlAndLayOut(content));
        RunLog::Instance().Add("stream + layout", LoadStreamAndLayOut(content, ok));
        if (streamFirst) RunLog::Instance().Add("setHtml + layout", SetHtmlAndLayOut(content));
        if (!ok) state.SkipWithError("the stream did not read, or its page count differs");
    }
    state.counters["pages"] = content.pages;
    state.counters["stream_bytes"] = double(content.stream.size());
    state.counters["html_bytes"] = double(content.html.toUtf8().size());
}
BENCHMARK(BM_StreamAndHtmlInTurns)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (!benchsupport::RunInterleaved(argc, argv)) return 1;
    if (RunLog::Instance().Median("stream + layout") > 0) {
        std::printf("\n%d-page note\n", LongNote().pages);
        RunLog::Instance().Report({{"stream + layout", "setHtml + layout"}});
    }
    return 0;
}
