// Checking and suggestions against the real Debian dictionaries, and the
// dictionary encodings.
#include "SpellTestSupport.h"

#include <QTemporaryDir>
#include <memory>

namespace {

using namespace spelltest;

// Loading ru_RU takes a moment: one checker with both dictionaries serves the
// whole suite; tests that switch a dictionary off switch it on again.
class RealDictionaries : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        checker = std::make_unique<TSpellChecker>();
        const SpellResult en = checker->AddDictionary(english());
        const SpellResult ru = checker->AddDictionary(russian());
        ASSERT_TRUE(en.ok) << en.message.toStdString();
        ASSERT_TRUE(ru.ok) << ru.message.toStdString();
    }
    static void TearDownTestSuite() { checker.reset(); }
    void SetUp() override
    {
        ASSERT_EQ(checker->DictionaryCount(), 2);
        checker->SetDictionaryEnabled(0, true);
        checker->SetDictionaryEnabled(1, true);
    }

    static std::unique_ptr<TSpellChecker> checker;
};
std::unique_ptr<TSpellChecker> RealDictionaries::checker;

TEST_F(RealDictionaries, KeepsListOrderAndDetails)
{
    EXPECT_EQ(checker->Dictionary(0), english());
    EXPECT_EQ(checker->Dictionary(1), russian());
    EXPECT_TRUE(checker->CanCheck());
}

TEST_F(RealDictionaries, WordIsRightWhenAnyEnabledDictionaryAcceptsIt)
{
    struct Case { const char* word; bool both, englishOnly, russianOnly; };
    const Case cases[] = {
        {"hello", true, true, false},
        {"Hello", true, true, false},
        {"HELLO", true, true, false},
        {"dictionaries", true, true, false},
        {"helo", false, false, false},
        {"colour", false, false, false}, // American English
        {"привет", true, false, true},
        {"Привет", true, false, true},
        {"ПРИВЕТ", true, false, true},
        {"словарями", true, false, true},
        {"ёлка", true, false, true},
        {"превет", false, false, false},
        {"приветt", false, false, false},
    };
    for (const Case& c : cases) {
        const QString word = QString::fromUtf8(c.word);
        EXPECT_EQ(checker->IsWordCorrect(word), c.both) << c.word;
        checker->SetDictionaryEnabled(1, false);
        EXPECT_EQ(checker->IsWordCorrect(word), c.englishOnly) << c.word << " (English only)";
        checker->SetDictionaryEnabled(0, false);
        checker->SetDictionaryEnabled(1, true);
        EXPECT_EQ(checker->IsWordCorrect(word), c.russianOnly) << c.word << " (Russian only)";
        checker->SetDictionaryEnabled(0, true);
    }
}

TEST_F(RealDictionaries, NothingIsCheckedWithoutAnEnabledDictionary)
{
    checker->SetDictionaryEnabled(0, false);
    checker->SetDictionaryEnabled(1, false);
    EXPECT_FALSE(checker->CanCheck());
    EXPECT_TRUE(checker->IsWordCorrect("helo"));
    EXPECT_TRUE(checker->Suggestions("helo").isEmpty());
}

TEST_F(RealDictionaries, SuggestionsComeFromEnabledDictionariesWithoutRepeats)
{
    const QStringList english = checker->Suggestions("helo");
    EXPECT_TRUE(english.contains("hello")) << english.join(", ").toStdString();
    const QStringList russian = checker->Suggestions(QString::fromUtf8("превет"));
    EXPECT_TRUE(russian.contains(QString::fromUtf8("привет"))) << russian.join(", ").toStdString();
    EXPECT_EQ(QSet<QString>(russian.begin(), russian.end()).size(), russian.size());

    checker->SetDictionaryEnabled(1, false);
    EXPECT_FALSE(checker->Suggestions(QString::fromUtf8("превет")).contains(QString::fromUtf8("привет")));
    EXPECT_TRUE(checker->Suggestions("helo").contains("hello"));
}

TEST_F(RealDictionaries, OddInputIsHandled)
{
    EXPECT_TRUE(checker->IsWordCorrect(""));
    EXPECT_TRUE(checker->IsWordCorrect("   "));
    EXPECT_FALSE(checker->IsWordCorrect(QString(500, 'a')));
    EXPECT_TRUE(checker->Suggestions(QString(500, 'a')).isEmpty());
    EXPECT_FALSE(checker->IsWordCorrect(QString(QChar(0xD800)) + "abc")); // unpaired surrogate
    EXPECT_FALSE(checker->IsWordCorrect(QString::fromUtf8("日本語")));
}

// Hunspell compares bytes of the dictionary's own encoding: a word must be
// converted to it, and a word the encoding cannot write is simply not there
// (never turned into "?" and matched against some other entry).
TEST(DictionaryEncodings, WordsAndSuggestionsPassThroughTheDeclaredEncoding)
{
    QTemporaryDir dir;
    struct Case { const char* set; const char* converter; const char* word; const char* typo; const char* foreign; };
    const Case cases[] = {
        {"KOI8-R", "KOI8-R", "привет", "привте", "zürich"},
        {"microsoft-cp1251", "windows-1251", "привет", "привте", "zürich"},
        {"ISO8859-1", "ISO-8859-1", "zürich", "zürihc", "привет"},
        {"ISO8859-15", "ISO-8859-15", "œuvre€", "œuvr€e", "привет"},
        {"UTF-8", "UTF-8", "zürich", "zürihc", "日本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const QString word = QString::fromUtf8(c.word);
        // "??????" stands where a lossy conversion of the foreign word would land.
        const auto info = writePair(dir.path(), c.converter, c.converter,
                                    QStringLiteral("SET %1\nTRY %2\n").arg(c.set, word),
                                    {word, "??????", "??", "???"});
        TSpellChecker checker;
        const SpellResult r = checker.AddDictionary(info);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_TRUE(checker.IsWordCorrect(word));
        EXPECT_TRUE(checker.IsWordCorrect(word.toUpper()));
        EXPECT_FALSE(checker.IsWordCorrect(QString::fromUtf8(c.typo)));
        EXPECT_FALSE(checker.IsWordCorrect(QString::fromUtf8(c.foreign)));
        EXPECT_TRUE(checker.Suggestions(QString::fromUtf8(c.typo)).contains(word));
    }
}

TEST(DictionaryEncodings, MissingSetMeansLatin1)
{
    QTemporaryDir dir;
    const auto info = writePair(dir.path(), "latin", "ISO-8859-1", "TRY abc\n", {QString::fromUtf8("café")});
    TSpellChecker checker;
    ASSERT_TRUE(checker.AddDictionary(info).ok);
    EXPECT_TRUE(checker.IsWordCorrect(QString::fromUtf8("café")));
}

} // namespace

// The custom-dictionary editor hands back the whole word list: words taken out
// stop counting as right (also for Hunspell, which had been taught them),
// words of the main list stay right, and a list with an unstorable word
// changes nothing.
TEST(UserWords, EditedListReplacesTheUserDictionary)
{
    QTemporaryDir dir;
    TSpellChecker checker;
    ASSERT_TRUE(checker.AddDictionary(english()).ok);
    const QString path = dir.filePath("User.dic");
    ASSERT_TRUE(checker.OpenUserDictionary(path).ok);
    ASSERT_TRUE(checker.AddWord("Zorblatt").ok);
    ASSERT_TRUE(checker.AddWord("color").ok); // also in the main list
    ASSERT_TRUE(checker.IsWordCorrect("Zorblatt"));

    const SpellResult edited = checker.SetUserWords({" Quuxinary ", "", "Quuxinary", "Flurbish"});
    ASSERT_TRUE(edited.ok) << edited.message.toStdString();
    EXPECT_FALSE(checker.IsWordCorrect("Zorblatt"));
    EXPECT_TRUE(checker.IsWordCorrect("color")) << "a main-list word survives its removal from the user list";
    EXPECT_TRUE(checker.IsWordCorrect("Quuxinary"));
    EXPECT_TRUE(checker.IsWordCorrect("Flurbish"));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("Quuxinary\nFlurbish\n"));

    const SpellResult refused = checker.SetUserWords({"Good", "two words"});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(checker.User().Words(), QStringList({"Quuxinary", "Flurbish"}));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("Quuxinary\nFlurbish\n"));

    // A reopened dictionary reads what the editor left.
    TSpellChecker again;
    ASSERT_TRUE(again.OpenUserDictionary(path).ok);
    EXPECT_EQ(again.User().Words(), QStringList({"Quuxinary", "Flurbish"}));
}
