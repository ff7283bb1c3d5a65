// The cabinet reader (backup files): any bytes as a cabinet are listed and,
// when they hold one item, extracted without a crash; an extracted item has
// the size the listing gave. Everything is written inside one temporary folder
// that is removed when the program ends.
#include "FuzzCheck.h"
#include "platform/cabinet/Cabinet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QTemporaryDir& scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/morvanta-fuzz-cabinet-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString cabinet = scratch().filePath(QStringLiteral("input.cab"));
    const QString destination = scratch().filePath(QStringLiteral("item"));
    {
        QFile file(cabinet);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    const Cabinet::CabinetListing listing = Cabinet::ListItems(cabinet);
    FUZZ_CHECK(listing.status.ok == listing.status.error.isEmpty());
    for (const Cabinet::CabinetItem& item : listing.items) {
        FUZZ_CHECK(item.size >= 0);
        const bool plain = Cabinet::IsSafeItemName(item.name, Cabinet::ItemNameRule::PlainName);
        const bool relative = Cabinet::IsSafeItemName(item.name, Cabinet::ItemNameRule::RelativePath);
        FUZZ_CHECK(!plain || relative); // a safe plain name is a safe relative path
        if (plain) FUZZ_CHECK(Cabinet::ItemFileName(item.name) == item.name);
    }

    Cabinet::CabinetItem extracted;
    const Cabinet::CabinetStatus status =
        Cabinet::ExtractSingleItem(cabinet, destination, Cabinet::ItemNameRule::RelativePath, &extracted);
    if (status) {
        FUZZ_CHECK(listing.status && listing.items.size() == 1);
        FUZZ_CHECK(QFileInfo(destination).size() == extracted.size);
    } else {
        FUZZ_CHECK(!QFileInfo::exists(destination));
    }
    QFile::remove(destination);
    // Nothing but the input and the extracted item may be left behind.
    FUZZ_CHECK(QDir(scratch().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
               == QStringList{QStringLiteral("input.cab")});
    return 0;
}
