// The spelling files a user or a dictionary package may hand the program: the
// checks of a Hunspell affix and word file, the user dictionary and the two
// autocorrect lists, each read from any bytes without a crash; what they read
// is found again, and the bounded read gives exactly the file's first bytes.
#include "FuzzCheck.h"
#include "platform/spell/AutoCorrectLists.h"
#include "platform/spell/DictionaryCodec.h"
#include "platform/spell/DictionaryFiles.h"
#include "platform/spell/UserDictionary.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QString writeFile(const QByteArray& bytes)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the reader (and the limit of the bounded read).
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    switch (pick % 5) {
    case 0: {
        QString encoding;
        if (DictionaryFiles::CheckAffixFile(bytes, encoding)) {
            DictionaryCodec codec(encoding);
            if (codec.IsValid()) (void)DictionaryFiles::CheckWordFile(bytes, codec);
        }
        break;
    }
    case 1: {
        UserDictionary dictionary;
        if (dictionary.Open(writeFile(bytes)))
            for (const QString& word : dictionary.Words()) FUZZ_CHECK(dictionary.Contains(word));
        break;
    }
    case 2: {
        TAutoCorrectReplacementList list;
        if (list.LoadFromFile(writeFile(bytes)))
            for (const TAutoCorrectReplacement& item : list.Items()) {
                QString replacement;
                FUZZ_CHECK(list.Find(item.Text, &replacement));
            }
        break;
    }
    case 3: {
        TAutoCorrectWordList list;
        if (list.LoadFromFile(writeFile(bytes)))
            for (const QString& word : list.Words()) FUZZ_CHECK(list.Contains(word));
        break;
    }
    default: {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        FUZZ_CHECK(buffer.open(QIODevice::ReadOnly));
        const qint64 limit = 1 + pick / 5;
        FUZZ_CHECK(DictionaryFiles::ReadAtMost(buffer, limit) == bytes.left(limit));
        break;
    }
    }
    return 0;
}
