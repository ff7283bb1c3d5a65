#include "platform/cabinet/Cabinet.h"

#include "platform/cabinet/GcabBackend.h"
#include "platform/core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>
#include <sys/statvfs.h>

namespace Cabinet {

namespace {

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString text(const std::string& s) { return QString::fromLocal8Bit(s.data(), qsizetype(s.size())); }

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

CabinetFault faultOf(gcabbackend::Fault fault)
{
    switch (fault) {
    case gcabbackend::Fault::None: return CabinetFault::None;
    case gcabbackend::Fault::Unreadable: return CabinetFault::Unreadable;
    case gcabbackend::Fault::NotACabinet: return CabinetFault::NotACabinet;
    case gcabbackend::Fault::Truncated: return CabinetFault::Truncated;
    case gcabbackend::Fault::Damaged: return CabinetFault::Damaged;
    case gcabbackend::Fault::ItemLargerThanData: return CabinetFault::ItemLargerThanData;
    case gcabbackend::Fault::DataLargerThanItem: return CabinetFault::DataLargerThanItem;
    case gcabbackend::Fault::NoSuchItem: return CabinetFault::ItemCount;
    case gcabbackend::Fault::WriteFailed: return CabinetFault::WriteFailed;
    }
    return CabinetFault::Damaged;
}

// A stored name as it can appear in a message: control characters shown as "?".
QString printable(QString name)
{
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control) c = u'?';
    return name;
}

} // namespace

bool IsSafeItemName(const QString& name, ItemNameRule rule)
{
    if (name.isEmpty()) return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter || c == u':') return false;
        if (rule == ItemNameRule::PlainName && isSeparator(c)) return false;
    }
    qsizetype start = 0;
    while (start <= name.size()) {
        qsizetype end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        const QStringView part = QStringView(name).mid(start, end - start);
        if (part.isEmpty() || part == u"." || part == u"..") return false;
        start = end + 1;
    }
    return true;
}

QString ItemFileName(const QString& itemName)
{
    qsizetype i = itemName.size();
    while (i > 0 && !isSeparator(itemName[i - 1])) --i;
    return itemName.mid(i);
}

QString ItemNameForPath(const QString& filePath)
{
    // This system has no drives: "less the drive" is less the root.
    QString path = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    while (path.startsWith(u'/')) path.remove(0, 1);
    // Folder names here may hold characters a cabinet name must not.
    for (QChar& c : path)
        if (c == u':' || c.category() == QChar::Other_Control) c = u'_';
    path.replace(u'/', u'\\');
    return path;
}

namespace {

CabinetStatus writeCabinet(const QString& cabinetPath, const QString& sourcePath, const QString& itemName,
                           bool replace)
{
    const QString context = QStringLiteral("Cannot write the cabinet file \"%1\": ").arg(cabinetPath);
    if (!IsSafeItemName(itemName, ItemNameRule::RelativePath))
        return CabinetStatus::Failed(
            context + QStringLiteral("the item name \"%1\" is not allowed").arg(printable(itemName)),
            CabinetFault::UnsafeItemName);
    const std::optional<unsigned> mode = PrivateFiles::ModeOf(sourcePath);
    const gcabbackend::Status status =
        replace ? gcabbackend::WriteSingle(localPath(cabinetPath), localPath(sourcePath), itemName.toStdString(),
                                           mode ? *mode : PrivateFiles::FileMode)
                : gcabbackend::WriteNew(localPath(cabinetPath), localPath(sourcePath), itemName.toStdString());
    if (!status.ok)
        return CabinetStatus::Failed(context + text(status.error), faultOf(status.fault), status.systemError);
    return {};
}

} // namespace

CabinetStatus WriteSingleFileCabinet(const QString& cabinetPath, const QString& sourcePath, const QString& itemName)
{
    return writeCabinet(cabinetPath, sourcePath, itemName, true);
}

CabinetStatus WriteSingleFileCabinetNew(const QString& path, const QString& sourcePath, const QString& itemName)
{
    return writeCabinet(path, sourcePath, itemName, false);
}

CabinetListing ListItems(const QString& cabinetPath)
{
    CabinetListing listing;
    std::vector<gcabbackend::Entry> entries;
    const gcabbackend::Status status = gcabbackend::List(localPath(cabinetPath), entries);
    if (!status.ok) {
        listing.status = CabinetStatus::Failed(
            QStringLiteral("Cannot read the cabinet file \"%1\": %2").arg(cabinetPath, text(status.error)),
            faultOf(status.fault), status.systemError);
        return listing;
    }
    for (const gcabbackend::Entry& entry : entries)
        listing.items.append(CabinetItem{QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size())),
                                         qint64(entry.size)});
    return listing;
}

qint64 FreeSpace(const QString& folder)
{
    struct statvfs info{};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0) return -1;
    const quint64 bytes = quint64(info.f_bavail) * info.f_frsize;
    return bytes > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(bytes);
}

CabinetStatus ExtractSingleItem(const QString& cabinetPath, const QString& destination, ItemNameRule rule,
                                CabinetItem* item, const FreeSpaceProbe& freeSpace)
{
    const CabinetListing listing = ListItems(cabinetPath);
    if (!listing.status) return listing.status;
    const QString context = QStringLiteral("Cannot extract from the cabinet file \"%1\": ").arg(cabinetPath);
    if (listing.items.size() != 1)
        return CabinetStatus::Failed(
            context + QStringLiteral("it holds %1 items instead of one").arg(listing.items.size()),
            CabinetFault::ItemCount);
    const CabinetItem& only = listing.items.front();
    if (!IsSafeItemName(only.name, rule))
        return CabinetStatus::Failed(
            context + QStringLiteral("the item name \"%1\" is not allowed").arg(printable(only.name)),
            CabinetFault::UnsafeItemName);
    // The item is written whole into a scratch folder beside the destination
    // before it takes its place: it must fit there, judged before writing.
    const QString folder = QFileInfo(destination).absolutePath();
    const qint64 available = freeSpace ? freeSpace(folder) : -1;
    if (available >= 0 && only.size > available)
        return CabinetStatus::Failed(
            context + QStringLiteral("the item needs %1 bytes, but the folder %2 has only %3 bytes free")
                          .arg(only.size)
                          .arg(folder)
                          .arg(available),
            CabinetFault::NoSpace);
    const gcabbackend::Status status = gcabbackend::ExtractOne(localPath(cabinetPath), 0, localPath(destination));
    if (!status.ok)
        return CabinetStatus::Failed(context + text(status.error), faultOf(status.fault), status.systemError);
    if (item) *item = only;
    return {};
}

} // namespace Cabinet
