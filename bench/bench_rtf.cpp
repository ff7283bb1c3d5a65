// RTF leaves and enters notes on Save As, Copy, Paste and Insert File.
//  - A 200-page note (text, tables, pictures) saved as RTF and read back.
//  - The reader's throughput on a 5 MB RTF file against Debian's unrtf
//    converting the same file to text (the whole process: start, read,
//    convert, exit), in the same run.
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
#include <memory>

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

const QByteArray& NoteRtf()
{
    static const QByteArray rtf = [] {
        QTextDocument doc;
        BuildNote(doc, 200, true);
        return WriteRtf(doc);
    }();
    return rtf;
}

void BM_WriteRtf200Pages(benchmark::State& state)
{
    QTextDocument doc;
    BuildNote(doc, 200, true);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = WriteRtf(doc);
        bytes = rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    state.counters["rtf_bytes"] = double(bytes);
}
BENCHMARK(BM_WriteRtf200Pages)->Unit(benchmark::kMillisecond);

void BM_ReadRtf200Pages(benchmark::State& state)
{
    const QByteArray& rtf = NoteRtf();
    for (auto _ : state) {
        QTextDocument doc;
        const RtfReadResult result = ReadRtf(doc, rtf);
        if (!result.ok) state.SkipWithError("not read");
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_ReadRtf200Pages)->Unit(benchmark::kMillisecond);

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

void BM_ReadRtf5MB(benchmark::State& state)
{
    QFile file(LargeRtfFile());
    file.open(QIODevice::ReadOnly);
    const QByteArray rtf = file.readAll();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // As Insert File does it: the file is read, then parsed.
        QFile in(LargeRtfFile());
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QTextDocument doc;
        if (!ReadRtf(doc, bytes).ok) state.SkipWithError("not read");
        benchmark::DoNotOptimize(doc.characterCount());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_ReadRtf5MB)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UnrtfText5MB(benchmark::State& state)
{
    const QString path = LargeRtfFile();
    const qint64 size = QFile(path).size();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess unrtf;
        unrtf.setStandardOutputFile(QProcess::nullDevice());
        unrtf.start("unrtf", {"--text", path});
        if (!unrtf.waitForFinished(-1) || unrtf.exitCode() != 0) {
            state.SkipWithError("unrtf failed");
            break;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_UnrtfText5MB)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    workDir.reset();
    return 0;
}
