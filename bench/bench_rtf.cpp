// RTF leaves and enters notes on Save As, Copy, Paste and Insert File.
//  - A 200-page note (text, tables, pictures) saved as RTF and read back,
//    against Qt's own rich-text writer and reader (HTML) on the same note.
//  - The reader on a 5 MB RTF file against Debian's unrtf converting the same
//    file to text (the whole process: start, read, convert, exit).
// Each comparison times both sides in every run, the one going first changing
// from run to run; the end prints each side's first run and median.
#include "BenchSupport.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/RtfReader.h"
#include "platform/notes/RtfWriter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString kCyrillic = QString::fromUtf8("Съешь же ещё этих мягких французских булок, да выпей чаю. ");
const QString kLatin = QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank. ");

QByteArray Png(QColor color, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// About `pages` printed pages: per page a heading, four paragraphs of mixed
// formatting, a list; every fifth page a picture, every tenth a 6 x 4 table.
void BuildNote(QTextDocument& doc, int pages, bool pictures)
{
    QTextCursor c(&doc);
    QTextCharFormat plain, bold, link;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(0x20, 0x40, 0x80));
    link.setAnchor(true);
    link.setAnchorHref("https://example.org/notes");
    link.setFontUnderline(true);
    const QString picture = pictures ? AddNotePicture(doc, Png(Qt::darkCyan, 64)) : QString();
    for (int page = 0; page < pages; ++page) {
        QTextBlockFormat heading;
        heading.setTopMargin(8);
        c.insertBlock(heading);
        c.insertText(QString("Page %1").arg(page + 1), bold);
        for (int p = 0; p < 4; ++p) {
            c.insertBlock(QTextBlockFormat());
            c.insertText(kLatin.repeated(2), plain);
            c.insertText(kCyrillic, bold);
            c.insertText("link", link);
            c.insertText(kLatin, plain);
        }
        c.insertBlock(QTextBlockFormat());
        c.createList(QTextListFormat::ListDecimal);
        c.insertText(kLatin, plain);
        c.insertBlock();
        c.insertText(kCyrillic, plain);
        if (pictures && page % 5 == 0) {
            c.insertBlock(QTextBlockFormat());
            InsertNotePicture(c, picture);
        }
        if (page % 10 == 0) {
            c.insertBlock(QTextBlockFormat());
            QTextTable* table = c.insertTable(6, 4);
            for (int r = 0; r < 6; ++r)
                for (int col = 0; col < 4; ++col)
                    table->cellAt(r, col).firstCursorPosition().insertText(QString("cell %1.%2").arg(r).arg(col));
            c.movePosition(QTextCursor::End);
        }
    }
}

using benchsupport::RunLog;

double SecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Runs the two sides of a comparison once each, the one going first changing
// from run to run.
void InTurns(int run, const std::function<void()>& ours, const std::function<void()>& yardstick)
{
    if (run % 2) yardstick();
    ours();
    if (!(run % 2)) yardstick();
}

// A 200-page note written as RTF, against Qt's own writer of rich text (its
// HTML) writing the same document.
void BM_Write200PagesInTurns(benchmark::State& state)
{
    QTextDocument doc;
    BuildNote(doc, 200, true);
    qint64 rtfBytes = 0, htmlBytes = 0;
    int run = 0;
    for (auto _ : state) {
        InTurns(
            run++,
            [&] {
                RunLog::Instance().Add("write RTF, 200 pages", SecondsOf([&] {
                                           const QByteArray rtf = WriteRtf(doc);
                                           rtfBytes = rtf.size();
                                           benchmark::DoNotOptimize(rtf.data());
                                       }));
            },
            [&] {
                RunLog::Instance().Add("Qt toHtml, 200 pages", SecondsOf([&] {
                                           const QString html = doc.toHtml();
                                           htmlBytes = html.size();
                                           benchmark::DoNotOptimize(html.data());
                                       }));
            });
    }
    state.counters["rtf_bytes"] = double(rtfBytes);
    state.counters["html_chars"] = double(htmlBytes);
}
BENCHMARK(BM_Write200PagesInTurns)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same note's RTF read into a document, against Qt's HTML reader reading
// the same note's HTML.
void BM_Read200PagesInTurns(benchmark::State& state)
{
    QTextDocument source;
    BuildNote(source, 200, true);
    const QByteArray rtf = WriteRtf(source);
    const QString html = source.toHtml();
    int run = 0;
    for (auto _ : state) {
        InTurns(
            run++,
            [&] {
                RunLog::Instance().Add("read RTF, 200 pages", SecondsOf([&] {
                                           QTextDocument doc;
                                           if (!ReadRtf(doc, rtf).ok) state.SkipWithError("not read");
                                           benchmark::DoNotOptimize(doc.characterCount());
                                       }));
            },
            [&] {
                RunLog::Instance().Add("Qt setHtml, 200 pages", SecondsOf([&] {
                                           QTextDocument doc;
                                           doc.setHtml(html);
                                           benchmark::DoNotOptimize(doc.characterCount());
                                       }));
            });
    }
    state.counters["rtf_bytes"] = double(rtf.size());
}
BENCHMARK(BM_Read200PagesInTurns)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- 5 MB: our reader against unrtf ------------------------------------

std::unique_ptr<QTemporaryDir> workDir;

QString LargeRtfFile()
{
    static QString path;
    if (!path.isEmpty()) return path;
    QTextDocument doc;
    int pages = 200;
    QByteArray rtf;
    // Text and tables only: unrtf's text output has no pictures either.
    for (;;) {
        doc.clear();
        BuildNote(doc, pages, false);
        rtf = WriteRtf(doc);
        if (rtf.size() >= 5 * 1024 * 1024) break;
        pages = int(pages * (5.0 * 1024 * 1024 / rtf.size())) + 10;
    }
    workDir = std::make_unique<QTemporaryDir>();
    path = workDir->filePath("large.rtf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

// As Insert File reads it (the file read, then parsed), against unrtf
// converting the same file to text (the whole process: start, read, convert,
// exit).
void BM_Read5MBAndUnrtfInTurns(benchmark::State& state)
{
    const QString path = LargeRtfFile();
    int run = 0;
    for (auto _ : state) {
        InTurns(
            run++,
            [&] {
                RunLog::Instance().Add("read RTF, 5 MB file", SecondsOf([&] {
                                           QFile in(path);
                                           in.open(QIODevice::ReadOnly);
                                           const QByteArray bytes = in.readAll();
                                           QTextDocument doc;
                                           if (!ReadRtf(doc, bytes).ok) state.SkipWithError("not read");
                                           benchmark::DoNotOptimize(doc.characterCount());
                                       }));
            },
            [&] {
                QProcess unrtf;
                unrtf.setStandardOutputFile(QProcess::nullDevice());
                const double seconds = SecondsOf([&] {
                    unrtf.start("unrtf", {"--text", path});
                    unrtf.waitForFinished(-1);
                });
                if (unrtf.exitStatus() != QProcess::NormalExit || unrtf.exitCode() != 0)
                    state.SkipWithError("unrtf failed");
                else
                    RunLog::Instance().Add("unrtf --text, 5 MB file", seconds);
            });
    }
    state.counters["file_bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_Read5MBAndUnrtfInTurns)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!benchsupport::RunInterleaved(argc, argv)) return 1;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& pair : {std::pair<std::string, std::string>{"write RTF, 200 pages", "Qt toHtml, 200 pages"},
                             {"read RTF, 200 pages", "Qt setHtml, 200 pages"},
                             {"read RTF, 5 MB file", "unrtf --text, 5 MB file"}})
        if (RunLog::Instance().Median(pair.first) > 0) pairs.push_back(pair);
    if (!pairs.empty()) RunLog::Instance().Report(pairs);
    workDir.reset();
    return 0;
}
