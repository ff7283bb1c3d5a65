// The user dictionary: words that last, in UTF-8, and what a word may be.
#include "SpellTestSupport.h"
#include "platform/spell/AutoCorrectLists.h"
#include "platform/spell/UserDictionary.h"
#include "support/FailureInjection.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace spelltest;
using testsupport::readFile;
using testsupport::writeFile;

class UserDictionaryTest : public ::testing::Test
{
protected:
    // The temporary folder starts out empty, so the Dictionaries folder does not exist at first. A
    // test that begins by adding words relies on the service to create it.
    QString userPath() const { return dir.path() + "/Dictionaries/User.dic"; }
    QTemporaryDir dir;
};

TEST_F(UserDictionaryTest, AddedWordsSurviveARestart)
{
    // "helo" is a misspelling that the English dictionary refuses, so its acceptance later can
    // only come from the user's list. The others bring in Cyrillic, accents, a hyphen and a digit.
    const QStringList words = {QString::fromUtf8("Морванта"), QString::fromUtf8("naïveté"), "helo",
                               QString::fromUtf8("Zürichsee"), QString::fromUtf8("ёжик-2")};
    {
        // The inner scope destroys this checker, so the one created after it can know the words
        // only through the file.
        TSpellChecker checker;
        ASSERT_TRUE(checker.AddDictionary(english()).ok);
        ASSERT_TRUE(checker.OpenUserDictionary(userPath()).ok); // no file yet: empty
        EXPECT_FALSE(checker.IsWordCorrect("helo"));
        for (const QString& w : words) {
            const SpellResult r = checker.AddWord(w);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_TRUE(checker.IsWordCorrect(w)) << w.toStdString();
        }
        EXPECT_TRUE(checker.AddWord("helo").ok); // again: no change
    }
    // One word to a line in the order of adding, with a line end after the last. The second "helo"
    // must not appear again.
    EXPECT_EQ(readFile(userPath()), (words.join('\n') + '\n').toUtf8());

    // A new service reads them back, and dictionaries loaded after the user
    // dictionary learn its words too.
    TSpellChecker checker;
    ASSERT_TRUE(checker.OpenUserDictionary(userPath()).ok);
    ASSERT_TRUE(checker.AddDictionary(english()).ok);
    EXPECT_EQ(checker.User().Words(), words);
    for (const QString& w : words) EXPECT_TRUE(checker.IsWordCorrect(w)) << w.toStdString();
    // A word added in lower case also counts when capitalised or in all capitals, but not in mixed
    // case such as "hElo". A word added capitalised accepts all capitals, but not lower case.
    EXPECT_TRUE(checker.IsWordCorrect("Helo"));
    EXPECT_TRUE(checker.IsWordCorrect("HELO"));
    EXPECT_TRUE(checker.IsWordCorrect(QString::fromUtf8("МОРВАНТА")));
    EXPECT_FALSE(checker.IsWordCorrect("hElo"));
    EXPECT_FALSE(checker.IsWordCorrect(QString::fromUtf8("морванта"))); // added capitalised
    // Shows that the user's words are also offered as suggestions, not just accepted.
    EXPECT_TRUE(checker.Suggestions("heloo").contains("helo"));
}

TEST_F(UserDictionaryTest, UserWordsCountWhereNoDictionaryCanWriteThem)
{
    // A Latin-1 dictionary cannot hold a Cyrillic word; the user's word is still right.
    const auto info = writePair(dir.path(), "latin", "ISO-8859-1", "SET ISO8859-1\n", {"word"});
    TSpellChecker checker;
    ASSERT_TRUE(checker.AddDictionary(info).ok);
    ASSERT_TRUE(checker.OpenUserDictionary(userPath()).ok);
    ASSERT_TRUE(checker.AddWord(QString::fromUtf8("слово")).ok);
    EXPECT_TRUE(checker.IsWordCorrect(QString::fromUtf8("слово")));
    // Guards against a shortcut that would accept any word the dictionary's encoding cannot write.
    EXPECT_FALSE(checker.IsWordCorrect(QString::fromUtf8("слава")));
}

TEST_F(UserDictionaryTest, ReadsWhatAnotherEditorLeft)
{
    ASSERT_TRUE(writeFile(userPath(), "\xEF\xBB\xBF" "first\r\n\r\n  second  \nfirst\nthird"));
    UserDictionary user;
    ASSERT_TRUE(user.Open(userPath()).ok);
    // The byte order mark and the blanks around "second" are dropped, the empty line gives no
    // entry, the repeated "first" keeps its first place, and "third" counts without a line end.
    EXPECT_EQ(user.Words(), QStringList({"first", "second", "third"}));
}

TEST_F(UserDictionaryTest, RefusesWhatIsNotAWord)
{
    TSpellChecker checker;
    ASSERT_TRUE(checker.OpenUserDictionary(userPath()).ok);
    // The file holds one word to a line, so a word with a line break would come back as two. The
    // 101 letters are over the length limit, and a lone surrogate has no UTF-8 form.
    for (const QString& bad : {QString(), QString(" "), QString("two words"), QString("line\nbreak"),
                               QString("tab\there"), QString("bell\a"), QString(101, 'x'),
                               QString(QChar(0xDC00)) + "x"}) {
        EXPECT_FALSE(checker.AddWord(bad).ok) << bad.toStdString();
    }
    EXPECT_TRUE(checker.User().Words().isEmpty());
    // Opening a path without a file does not create one, and neither does a refused word.
    EXPECT_FALSE(QFile::exists(userPath()));
}

TEST_F(UserDictionaryTest, FailedWriteKeepsTheWordOut)
{
    // The folder that should hold the file is a file: nothing can be written.
    ASSERT_TRUE(writeFile(dir.path() + "/blocked", "x"));
    TSpellChecker checker;
    // Opening succeeds because a file that is not there counts as an empty dictionary, so the
    // blocked path shows up only at the first write.
    ASSERT_TRUE(checker.OpenUserDictionary(dir.path() + "/blocked/User.dic").ok);
    const SpellResult r = checker.AddWord("helo");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    // The word must stay out of memory too, or it would count as right until the restart and then
    // be lost.
    EXPECT_TRUE(checker.User().Words().isEmpty());

    TSpellChecker none; // no user dictionary at all
    EXPECT_FALSE(none.AddWord("helo").ok);
}

TEST_F(UserDictionaryTest, DamagedFileIsNotOpenedSoNeverOverwritten)
{
    struct Case { const char* name; QByteArray bytes; };
    // 0xE9 followed by a line end is not valid UTF-8. The binary case passes its length of 6,
    // because a plain C string would end at the zero byte.
    const Case cases[] = {
        {"latin-1 text", QByteArray("caf\xE9\n")},
        {"binary", QByteArray("ab\0cd\n", 6)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(userPath(), c.bytes));
        TSpellChecker checker;
        const SpellResult r = checker.OpenUserDictionary(userPath());
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(checker.User().IsOpen()) << c.name;
        // A failed open leaves no dictionary to add to. Otherwise this call would replace the file
        // with just the new word.
        EXPECT_FALSE(checker.AddWord("word").ok) << c.name;
        EXPECT_EQ(readFile(userPath()), c.bytes) << c.name;
    }
    TSpellChecker checker;
    EXPECT_FALSE(checker.OpenUserDictionary(dir.path()).ok); // a folder
}

} // namespace

namespace {

// A write cut short while the file's last bytes are flushed (a full disk):
// the old file stays and the failure is reported, for each of the spelling
// service's small files.
TEST(SpellFilesOnAFullDisk, OldFileKeptAndFailureReported)
{
    QTemporaryDir dir;
    const QString words = dir.filePath("User.dic");
    UserDictionary user;
    ASSERT_TRUE(user.Open(words).ok);
    ASSERT_TRUE(user.Add("Alpha").ok);
    ASSERT_TRUE(user.Add("Bravo").ok);
    const QByteArray before = testsupport::readFile(words);

    const QString list = dir.filePath("User.lst");
    TAutoCorrectReplacementList replacements;
    ASSERT_TRUE(replacements.Add("teh", "the"));
    ASSERT_TRUE(replacements.SaveToFile(list).ok);
    const QByteArray listBefore = testsupport::readFile(list);
    // Makes the list in memory differ from the saved one, so a save that went through would be
    // noticed in the file.
    ASSERT_TRUE(replacements.Add("adn", "and"));
    {
        // The scope confines the limit to these three writes. Even the shortest content, "Delta"
        // and its line end, is too long for it.
        testsupport::ScopedFileSizeLimit limit(4);
        EXPECT_FALSE(user.Add("Charlie").ok);
        EXPECT_FALSE(user.Replace({"Delta"}).ok);
        EXPECT_FALSE(replacements.SaveToFile(list).ok);
    }
    EXPECT_EQ(testsupport::readFile(words), before);
    // Neither the added "Charlie" nor the replacing "Delta" may remain: the words in memory go on
    // matching the file.
    EXPECT_EQ(user.Words(), QStringList({"Alpha", "Bravo"}));
    EXPECT_EQ(testsupport::readFile(list), listBefore);
}

} // namespace
