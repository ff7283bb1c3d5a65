// Dictionary pairs that must not reach Hunspell, or that fail to load: each is
// reported with a reason, left out of the list, and never crashes.
#include "SpellTestSupport.h"
#include "support/FailureInjection.h"
#include "platform/spell/DictionaryFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

using namespace spelltest;
using testsupport::readFile;
using testsupport::writeFile;

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) c = char(gen.bounded(256));
    return bytes;
}

struct BrokenPair
{
    const char* name;
    QByteArray aff; // a null array: the file is not created
    QByteArray dic;
    const char* reason; // part of the message
};

TEST(BrokenDictionaries, AreReportedAndNotKept)
{
    const QByteArray realAff = readFile(SystemDir + "/en_US.aff");
    const QByteArray realDic = readFile(SystemDir + "/en_US.dic");
    ASSERT_FALSE(realDic.isEmpty());
    const QByteArray goodAff = "SET UTF-8\nTRY abc\n";
    const QByteArray goodDic = "2\nabc\nabd\n";

    const BrokenPair cases[] = {
        {"truncated dic", realAff, realDic.left(4096), "cut short"},
        {"dic cut in its count", realAff, realDic.left(3), "cut short"},
        {"empty dic", goodAff, QByteArray(""), "empty"},
        {"missing dic", goodAff, QByteArray(), "does not exist"},
        {"missing aff", QByteArray(), goodDic, "does not exist"},
        {"garbage aff", randomBytes(3000, 7), goodDic, "not a text file"},
        {"garbage aff without zeros", randomBytes(3000, 11).replace('\0', 'x'), goodDic, "line"},
        {"text that is no aff", "Dear diary,\ntoday I wrote a dictionary.\n", goodDic, "not an affix file directive"},
        {"aff with unknown encoding", "SET NO-SUCH-CODE\n", goodDic, "not supported"},
        {"aff not valid UTF-8", "SET UTF-8\nTRY \xC3\x28\n", goodDic, "not valid"},
        {"aff table beyond its end", "SET UTF-8\nREP 99999999\nREP a b\n", goodDic, "more entries"},
        {"aff affix beyond its end", "SET UTF-8\nSFX A Y 500\nSFX A 0 s .\n", goodDic, "more entries"},
        {"aff huge affix count", "SET UTF-8\nSFX A Y 99999999999\n", goodDic, "invalid entry count"},
        {"dic count not a number", goodAff, "abc\nabd\n", "word count"},
        {"dic count negative", goodAff, "-5\nabc\n", "word count"},
        {"dic count zero", goodAff, "0\nabc\n", "word count"},
        {"dic count far too large", goodAff, "999999999\nabc\n", "cut short"},
        {"dic count overflowing", goodAff, "99999999999999999999\nabc\n", "word count"},
        {"dic binary", goodAff, QByteArray("2\nab\0c\nabd\n", 11), "not a text file"},
        {"dic not valid UTF-8", goodAff, "2\nab\xFF\nabd\n", "not valid UTF-8"},
    };
    QTemporaryDir dir;
    TSpellChecker checker;
    ASSERT_TRUE(checker.AddDictionary(english()).ok);
    int n = 0;
    for (const BrokenPair& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = dir.path() + "/pair" + QString::number(n++);
        TSpellDictionaryInfo info{base + ".aff", base + ".dic", 0, true};
        if (!c.aff.isNull()) {
            ASSERT_TRUE(writeFile(info.GrammarPath, c.aff));
        }
        if (!c.dic.isNull()) {
            ASSERT_TRUE(writeFile(info.DictionaryPath, c.dic));
        }
        const SpellResult r = checker.AddDictionary(info);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.reason))) << r.message.toStdString();
        EXPECT_EQ(checker.DictionaryCount(), 1);
    }
    // The good dictionary goes on working.
    EXPECT_TRUE(checker.IsWordCorrect("hello"));
    EXPECT_FALSE(checker.IsWordCorrect("helo"));
}

TEST(BrokenDictionaries, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const auto good = writePair(dir.path(), "good", "UTF-8", "SET UTF-8\n", {"abc"});
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/folder.dic"));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.path() + "/pipe.dic").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(good.DictionaryPath, dir.path() + "/link.dic"));

    TSpellChecker checker;
    for (const QString& dic : {dir.path() + "/folder.dic", dir.path() + "/pipe.dic", QString(), QString("/dev/zero")}) {
        const SpellResult r = checker.AddDictionary({good.GrammarPath, dic, 0, true});
        EXPECT_FALSE(r.ok) << dic.toStdString();
        EXPECT_FALSE(r.message.isEmpty());
    }
    EXPECT_EQ(checker.DictionaryCount(), 0);
    // A link to a regular file is as good as the file.
    EXPECT_TRUE(checker.AddDictionary({good.GrammarPath, dir.path() + "/link.dic", 0, true}).ok);
}

TEST(BrokenDictionaries, UnreadableFileIsReported)
{
    QTemporaryDir dir;
    const auto info = writePair(dir.path(), "locked", "UTF-8", "SET UTF-8\n", {"abc"});
    // The folder and the grammar file stay open to everyone; only the word list is locked.
    QFile::setPermissions(dir.path(), testsupport::ReadAndEnterOnly | QFile::WriteOwner);
    QFile::setPermissions(info.GrammarPath, testsupport::ReadOnly);
    QFile::setPermissions(info.DictionaryPath, QFileDevice::Permissions());
    TSpellChecker checker;
    SpellResult r;
    {
        testsupport::ScopedUnprivilegedFiles asOrdinaryUser;
        r = checker.AddDictionary(info);
    }
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("cannot be read")) << r.message.toStdString();
    EXPECT_EQ(checker.DictionaryCount(), 0);
}

// The checks must not refuse real dictionaries' habits: a byte order mark, CR
// line ends, a rough word count, comments and indented lines.
TEST(BrokenDictionaries, TolerantOfHarmlessHabits)
{
    QTemporaryDir dir;
    const QString base = dir.path() + "/odd";
    ASSERT_TRUE(writeFile(base + ".aff", "\xEF\xBB\xBF" "# comment\r\nSET UTF-8\r\n  indented note\r\n"
                                         "SFX A Y 1\r\nSFX A 0 s .\r\n"));
    ASSERT_TRUE(writeFile(base + ".dic", "\xEF\xBB\xBF" "7\r\nword/A\r\nother"));
    TSpellChecker checker;
    const SpellResult r = checker.AddDictionary({base + ".aff", base + ".dic", 0, true});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(checker.IsWordCorrect("words"));
    EXPECT_TRUE(checker.IsWordCorrect("other"));
    EXPECT_FALSE(checker.IsWordCorrect("others"));
}

// A file that grows while it is read: it tells the size it had before.
class GrowingFile : public QBuffer
{
public:
    GrowingFile(const QByteArray& bytes, qint64 toldSize) : m_told(toldSize) { setData(bytes); }
    qint64 size() const override { return m_told; }

private:
    qint64 m_told;
};

// The dictionary files are read up to their limit (one byte past it shows a
// file too large), whole when shorter, and a file that grew since it was
// measured is read on to its end or the limit.
TEST(DictionaryFileReads, StopAtTheLimitAndFollowAGrowingFile)
{
    const QByteArray bytes = randomBytes(3 << 20, 7); // longer than a step of the reads
    const struct
    {
        const char* name;
        qint64 told; // the size the file tells
        qint64 limit;
        qint64 read;
    } cases[] = {
        {"shorter than the limit", bytes.size(), bytes.size() + 1, bytes.size()},
        {"as long as the limit", bytes.size(), bytes.size(), bytes.size()},
        {"longer than the limit", bytes.size(), 1000, 1000},
        {"grown, shorter than the limit", 10, bytes.size() + 1, bytes.size()},
        {"grown past the limit", 10, (2 << 20) + 5, (2 << 20) + 5},
        {"told empty", 0, bytes.size() + 1, bytes.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GrowingFile file(bytes, c.told);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(DictionaryFiles::ReadAtMost(file, c.limit), bytes.left(c.read));
    }
}

} // namespace
