#pragma once
// Helpers for the cabinet tests: the independent tools (cabextract, gcab),
// test contents, raw cabinet edits and a file-size limit that makes writes fail
// like a full disk.
#include <QByteArray>
#include <QDir>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/FailureInjection.h"

#include <csignal>
#include <sys/resource.h>

namespace cabtest {

struct ProcessResult
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out, err;
};

inline ProcessResult run(const QString& program, const QStringList& arguments, const QString& workDir = {})
{
    QProcess process;
    if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    ProcessResult result;
    result.finished = process.waitForStarted(30000) && process.waitForFinished(120000) &&
                      process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

struct ListedItem
{
    QString name; // cabextract shows "\" as "/"
    qint64 size = -1;
    bool operator==(const ListedItem&) const = default;
};

// The items as `cabextract -l` lists them; empty when it reports an error.
inline QList<ListedItem> cabextractList(const QString& cabinet)
{
    const ProcessResult result = run("cabextract", {"-l", cabinet});
    QList<ListedItem> items;
    if (!result.finished || result.exitCode != 0) return items;
    bool inTable = false;
    for (const QByteArray& line : result.out.split('\n')) {
        if (line.startsWith("-----------+")) { inTable = true; continue; }
        if (!inTable) continue;
        const QList<QByteArray> columns = line.split('|');
        if (columns.size() != 3) break; // the blank line after the table
        items.append({QString::fromUtf8(columns[2].mid(1)), columns[0].trimmed().toLongLong()});
    }
    return items;
}

// Extracts every item with `cabextract -d` into a fresh folder below `into`.
// Returns the folder, or an empty string when cabextract failed.
inline QString cabextractAll(const QString& cabinet, const QString& into)
{
    const QString folder = into + "/cabextract-out";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const ProcessResult result = run("cabextract", {"-q", "-d", folder, cabinet});
    return result.finished && result.exitCode == 0 ? folder : QString();
}

// Random bytes interleaved with repeated text: part of it compresses, part not.
inline QByteArray mixedContent(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes;
    bytes.reserve(size);
    int row = 0;
    while (bytes.size() < size) {
        if (random.bounded(4) == 0) {
            QByteArray noise(4 * random.bounded(1, 750), Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
            bytes += noise;
        } else {
            bytes += QByteArray("Row ") + QByteArray::number(++row) + " | Meeting with the team | 2024-03-05 10:00 |\n";
        }
    }
    bytes.truncate(size);
    return bytes;
}

// Every name in a folder, hidden ones included: shows any left-over file.
inline QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Replaces the only occurrence of `from` with `to` (same length) in a cabinet
// image; names are outside the data checksums, so the cabinet stays readable.
inline bool replaceOnce(QByteArray& image, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = image.indexOf(from);
    if (at < 0 || from.size() != to.size() || image.indexOf(from, at + 1) >= 0) return false;
    image.replace(at, from.size(), to);
    return true;
}

inline quint32 readLe32(const QByteArray& image, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(image.constData() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24;
}
inline quint16 readLe16(const QByteArray& image, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(image.constData() + at);
    return quint16(p[0] | p[1] << 8);
}
inline void writeLe16(QByteArray& image, qsizetype at, quint16 value)
{
    image[at] = char(value & 0xff);
    image[at + 1] = char(value >> 8);
}
inline void writeLe32(QByteArray& image, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i) image[at + i] = char(value >> (8 * i));
}

// A cabinet of ours as the writer made it before backups were sealed: the
// header's reserved area (the seal) taken out and the offsets after it moved.
inline QByteArray withoutSeal(QByteArray image)
{
    if (!(readLe16(image, 30) & 0x4)) return image;
    const qsizetype removed = 4 + readLe16(image, 36);
    image.remove(36, removed);
    writeLe16(image, 30, quint16(readLe16(image, 30) & ~0x4));
    writeLe32(image, 8, quint32(readLe32(image, 8) - removed));   // cabinet size
    writeLe32(image, 16, quint32(readLe32(image, 16) - removed)); // file table
    for (int folder = 0; folder < readLe16(image, 26); ++folder)
        writeLe32(image, 36 + 8 * folder, quint32(readLe32(image, 36 + 8 * folder) - removed));
    return image;
}

// Field offsets of a cabinet without reserved areas (what gcab writes).
namespace layout {
inline constexpr qsizetype Folders = 26, Files = 28, Flags = 30, SetId = 32;
inline constexpr qsizetype FolderDataOffset = 36, FolderBlocks = 40, FolderCompression = 42;
inline constexpr qsizetype FirstFile = 44; // CFFILE: size, offset, folder, date, time, attributes, name
} // namespace layout

using testsupport::ScopedFileSizeLimit;

} // namespace cabtest
