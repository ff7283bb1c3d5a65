// The spell checker's settings in the registry and the "Dictionaries" folder.
#include "app/settings/SpellCheckSettings.h"
#include "platform/core/ProgramFolder.h"
#include "platform/registry/Registry.h"
#include "platform/spell/SpellChecker.h"
#include "support/ShippedLanguage.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The tests write and read these values directly, so the stored form is checked apart from the
// functions that use it.
const QString kDictionariesKey = "\\Software\\Velmora\\Morvanta\\SpellCheck\\Dictionaries";
// The Hunspell dictionaries have to be installed here. A symbolic link can be made to a missing
// file, so their absence would show up later, as a failed load, and not in SetUp.
const QString kSystemDir = "/usr/share/hunspell";

// One stored entry as the registry has it. The default type 0 is the one that is accepted; an
// entry of type 1 is skipped.
struct RegEntry
{
    // The word file (.dic) comes first and the affix file (.aff) second, the reverse of
    // TSpellDictionaryInfo. Mind the order when writing rows for the tables.
    QString path, grammarPath;
    int type = 0, language = 0;
    bool enabled = true;
};

// A test home whose "Dictionaries" holds the system's English and Russian pairs
// (as links: they are large) unless a test removes them.
class SpellSettings : public ::testing::Test
{
protected:
    // No User file is put in the folder, so a test that finds one knows that the code under test,
    // or the test itself, made it.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dictionaries()));
        for (const char* name : {"en_US.aff", "en_US.dic", "ru_RU.aff", "ru_RU.dic"})
            ASSERT_TRUE(QFile::link(kSystemDir + "/" + name, file(name)));
    }

    QString dictionaries() const { return home.path("Dictionaries"); }
    QString file(const QString& name) const { return dictionaries() + "/" + name; }
    // Builds the expected entry for two files in the folder that share a base name, affix file
    // first.
    TSpellDictionaryInfo pair(const QString& name, int language, bool enabled = true) const
    {
        return {file(name + ".aff"), file(name + ".dic"), language, enabled};
    }

    // Writes the entries numbered from 0 and does not clear the key first. Values from earlier and
    // longer lists stay, so a test that needs a clean key has to empty it itself.
    static void writeEntries(const QList<RegEntry>& entries, int count = -1)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDictionariesKey, true));
        for (int n = 0; n < entries.size(); ++n) {
            const QString p = QStringLiteral("Dictionary_%1_").arg(n);
            reg.WriteString(p + "Path", entries[n].path);
            reg.WriteString(p + "GrammarPath", entries[n].grammarPath);
            reg.WriteInteger(p + "Type", entries[n].type);
            reg.WriteInteger(p + "Language", entries[n].language);
            reg.WriteBool(p + "Enabled", entries[n].enabled);
        }
        reg.WriteInteger("DictionaryCount", count < 0 ? int(entries.size()) : count);
    }
    // Leaves the request as a value beside the list. The next LoadDictionaries is expected to act
    // on it and remove it.
    static void requestRussian()
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDictionariesKey, true));
        reg.WriteString("AddDictionary", "1");
    }
    // The stored list, checked value by value: nothing but the five values of
    // each entry and the count.
    static QList<TSpellDictionaryInfo> storedList()
    {
        TRegistry reg;
        // EXPECT is used because ASSERT works only in functions that return void.
        EXPECT_TRUE(reg.OpenKey(kDictionariesKey, false));
        QList<TSpellDictionaryInfo> out;
        // A missing count means that no list has been stored, which is not the same as a stored
        // count of 0.
        if (!reg.ValueExists("DictionaryCount")) return out;
        const int count = reg.ReadInteger("DictionaryCount");
        // Two entries make 5 * 2 + 1 = 11 values. Anything left over, such as an old entry or a
        // pending request, makes the numbers differ.
        EXPECT_EQ(reg.GetValueNames().size(), 5 * count + 1);
        for (int n = 0; n < count; ++n) {
            const QString p = QStringLiteral("Dictionary_%1_").arg(n);
            EXPECT_EQ(reg.ReadInteger(p + "Type"), 0);
            // The grammar path goes first because TSpellDictionaryInfo begins with the affix file.
            out.append({reg.ReadString(p + "GrammarPath"), reg.ReadString(p + "Path"), reg.ReadInteger(p + "Language"),
                        reg.ReadBool(p + "Enabled")});
        }
        return out;
    }
    // Also false when the key itself cannot be opened.
    static bool valueExists(const QString& key, const QString& name)
    {
        TRegistry reg;
        return reg.OpenKey(key, false) && reg.ValueExists(name);
    }
    // Reads the list in the checker's own order, so comparing it with an expected list also checks
    // the order.
    static QList<TSpellDictionaryInfo> listOf(const TSpellChecker& checker)
    {
        QList<TSpellDictionaryInfo> out;
        for (int i = 0; i < checker.DictionaryCount(); ++i) out.append(checker.Dictionary(i));
        return out;
    }

    testsupport::ScopedTestHome home;
};

TEST_F(SpellSettings, FirstStartListsTheEnglishPairAndCreatesTheLists)
{
    // Written before the load, which has to find it in the folder by its name, as no stored entry
    // points to it.
    ASSERT_TRUE(writeFile(file("User.dic"), "helo\n"));
    TSpellChecker checker;
    // The returned list holds the problems met on the way, so empty means that nothing failed to
    // load.
    EXPECT_TRUE(LoadDictionaries(checker).isEmpty());

    // The Russian pair lies in the folder too, but without a request the default takes just the
    // English one.
    const QList<TSpellDictionaryInfo> english = {pair("en_US", 1033)};
    EXPECT_EQ(listOf(checker), english);
    EXPECT_EQ(storedList(), english);
    EXPECT_TRUE(checker.IsWordCorrect("helo")); // the user dictionary, never listed
    EXPECT_FALSE(checker.IsWordCorrect("heloo"));
    for (const char* name : {"User.lst", "User.la", "User.lc"}) {
        EXPECT_TRUE(readFile(file(name)).contains("block-list:block-list")) << name;
        // The space after "block" matters: the root element's name begins with the same letters,
        // and without the space the empty list would seem to have an entry.
        EXPECT_FALSE(readFile(file(name)).contains("block-list:block ")) << name;
    }
}

TEST_F(SpellSettings, TheShippedRussianPairIsListedBesideTheEnglishOneWhenRequested)
{
    // The first start fills the folder with both pairs and asks for the
    // Russian one, as an installer does: both are listed, the request is gone.
    RequestShippedRussianDictionary();
    // The request alone changes no list; it waits for the next load.
    EXPECT_TRUE(valueExists(kDictionariesKey, "AddDictionary"));
    TSpellChecker checker;
    EXPECT_TRUE(LoadDictionaries(checker).isEmpty());
    const QList<TSpellDictionaryInfo> both = {pair("en_US", 1033), pair("ru_RU", 1049)};
    EXPECT_EQ(listOf(checker), both);
    EXPECT_EQ(storedList(), both);
    EXPECT_FALSE(valueExists(kDictionariesKey, "AddDictionary"));
    // Being listed is not enough: a Russian word that is accepted shows that the pair was really
    // loaded.
    EXPECT_TRUE(checker.IsWordCorrect(QString::fromUtf8("календарь")));

    // Without the Russian pair in the folder nothing is asked.
    QFile::remove(file("ru_RU.aff"));
    // The word file is still there, but half a pair is no dictionary, so no request is made.
    RequestShippedRussianDictionary();
    EXPECT_FALSE(valueExists(kDictionariesKey, "AddDictionary"));
}

TEST_F(SpellSettings, WordsAddedWithoutAUserDictionaryFileCreateIt)
{
    TSpellChecker checker;
    LoadDictionaries(checker);
    ASSERT_TRUE(checker.AddWord(QString::fromUtf8("Морванта")).ok);
    // The second checker shares nothing with the first but the files, and no save was called in
    // between. The word must therefore have reached the disk with AddWord itself.
    TSpellChecker later;
    LoadDictionaries(later);
    EXPECT_TRUE(later.IsWordCorrect(QString::fromUtf8("Морванта")));
}

TEST_F(SpellSettings, ListRoundTripKeepsOrderLanguagesAndEnabledState)
{
    const QString otherDir = home.path("Elsewhere");
    ASSERT_TRUE(QDir().mkpath(otherDir));
    // The names have a space and a letter outside ASCII, so the paths must pass through the
    // registry and on to Hunspell unharmed.
    ASSERT_TRUE(QFile::link(kSystemDir + "/en_US.aff", otherDir + "/en GB ё.aff"));
    ASSERT_TRUE(QFile::link(kSystemDir + "/en_US.dic", otherDir + "/en GB ё.dic"));
    // Russian comes first and the second entry is disabled, so neither the usual order nor the
    // usual state could pass for a correct round trip.
    const QList<TSpellDictionaryInfo> list = {
        pair("ru_RU", 1049),
        {otherDir + "/en GB ё.aff", otherDir + "/en GB ё.dic", 2057, false},
    };
    TSpellChecker checker;
    for (const auto& d : list) ASSERT_TRUE(checker.AddDictionary(d).ok);
    ASSERT_TRUE(checker.OpenUserDictionary(file("User.dic")).ok);
    checker.ReplacementList().Add("teh", "the");
    // A tab, markup characters and a line break would spoil the list file if they were written
    // without escaping.
    checker.ReplacementList().Add("a\tb", "<&>\n");
    checker.FirstLetterExceptions().Add(QString::fromUtf8("т.е."));
    checker.InitialCapsExceptions().Add("IDs");
    SaveDictionaries(checker);
    EXPECT_EQ(storedList(), list); // the user dictionary is not listed

    TSpellChecker back;
    // Loading has to replace the lists and not add to them, so this entry must be gone afterwards.
    back.ReplacementList().Add("stale", "entry");
    EXPECT_TRUE(LoadDictionaries(back).isEmpty());
    EXPECT_EQ(listOf(back), list);
    EXPECT_EQ(back.ReplacementList().Items(), checker.ReplacementList().Items());
    EXPECT_EQ(back.FirstLetterExceptions().Words(), checker.FirstLetterExceptions().Words());
    EXPECT_EQ(back.InitialCapsExceptions().Words(), checker.InitialCapsExceptions().Words());
    EXPECT_FALSE(back.IsWordCorrect("hello")); // the English copy is disabled
    EXPECT_TRUE(back.IsWordCorrect(QString::fromUtf8("привет")));
}

TEST_F(SpellSettings, SaveReplacesEveryOldValue)
{
    // Three entries are stored and one is saved. The values of numbers 1 and 2 have to disappear
    // along with the lowered count.
    writeEntries({{file("en_US.dic"), file("en_US.aff"), 0, 1033}, {file("x.dic"), file("x.aff"), 0, 1049},
                  {file("y.dic"), file("y.aff"), 0, 0}});
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDictionariesKey, true));
        // A value that belongs to no entry: the save must clear the key as a whole and not just
        // the names it knows.
        reg.WriteString("Stray", "value");
    }
    requestRussian();
    TSpellChecker checker;
    ASSERT_TRUE(checker.AddDictionary(pair("en_US", 1033)).ok);
    SaveDictionaries(checker);
    // storedList also counts the values, so this line requires exactly 5 + 1 = 6 of them.
    EXPECT_EQ(storedList(), QList<TSpellDictionaryInfo>{pair("en_US", 1033)});
    EXPECT_FALSE(valueExists(kDictionariesKey, "AddDictionary"));
    EXPECT_FALSE(valueExists(kDictionariesKey, "Stray"));
}

// Entries that never reach Hunspell: each is skipped and, with nothing else
// listed, the English default takes its place; the next save forgets it.
TEST_F(SpellSettings, EntriesThatCannotBeUsedAreSkipped)
{
    ASSERT_TRUE(QDir().mkpath(file("folder.dic")));
    // The good files have a name of their own, so an entry taken by mistake could not be confused
    // with the English default.
    ASSERT_TRUE(QFile::copy(kSystemDir + "/ru_RU.aff", file("copy.aff")));
    ASSERT_TRUE(writeFile(file("copy.dic"), "1\nслово\n"));
    struct Case { const char* name; RegEntry entry; };
    // Each row spoils one thing and leaves the rest usable, so a failure points to the check that
    // is missing.
    const Case cases[] = {
        {"affix file deleted", {file("copy.dic"), file("gone.aff"), 0, 1049}},
        {"word file missing", {file("gone.dic"), file("copy.aff"), 0, 1049}},
        {"path is a folder", {file("folder.dic"), file("copy.aff"), 0, 1049}},
        {"grammar path is a folder", {file("copy.dic"), dictionaries(), 0, 1049}},
        {"relative path", {"Dictionaries/copy.dic", file("copy.aff"), 0, 1049}},
        {"empty path", {"", file("copy.aff"), 0, 1049}},
        {"other type", {file("copy.dic"), file("copy.aff"), 1, 1049}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entry 0 is written over each time, so nothing of the case before remains in it.
        writeEntries({c.entry});
        TSpellChecker checker;
        // A skipped entry is not reported as a problem, unlike one whose files exist but fail to
        // load.
        EXPECT_TRUE(LoadDictionaries(checker).isEmpty());
        EXPECT_EQ(listOf(checker), QList<TSpellDictionaryInfo>{pair("en_US", 1033)});
        // The default is stored at once, during the load, and the unusable entry is lost with
        // that.
        EXPECT_EQ(storedList(), QList<TSpellDictionaryInfo>{pair("en_US", 1033)});
    }
    // The same files as a proper entry are taken.
    writeEntries({{file("copy.dic"), file("copy.aff"), 0, 1049}});
    TSpellChecker checker;
    LoadDictionaries(checker);
    EXPECT_EQ(listOf(checker), QList<TSpellDictionaryInfo>{pair("copy", 1049)});
    EXPECT_TRUE(checker.IsWordCorrect(QString::fromUtf8("слово")));
    // One usable entry is enough to keep the English default out.
    EXPECT_FALSE(checker.IsWordCorrect("hello"));
}

TEST_F(SpellSettings, DictionaryThatFailsToLoadIsLeftOutSilently)
{
    ASSERT_TRUE(writeFile(file("broken.aff"), "SET UTF-8\n"));
    // The first line of a word file gives the number of words. This one claims 999999999 and has a
    // single word, so both files exist but the load fails.
    ASSERT_TRUE(writeFile(file("broken.dic"), "999999999\nword\n"));
    writeEntries({{file("broken.dic"), file("broken.aff"), 0, 1049}, {file("en_US.dic"), file("en_US.aff"), 0, 1033}});
    requestRussian();
    TSpellChecker checker;
    const QStringList problems = LoadDictionaries(checker);
    // The failure comes back as text for the caller and does not stop the entries that follow.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(file("broken.dic"))) << problems[0].toStdString();
    // Listed as Russian, so the request adds nothing; English was loaded, so
    // no default was added and nothing was saved.
    EXPECT_EQ(listOf(checker), QList<TSpellDictionaryInfo>{pair("en_US", 1033)});
    EXPECT_FALSE(valueExists(kDictionariesKey, "AddDictionary"));
    // The failed entry stays stored, so it can work again once its files are repaired.
    EXPECT_EQ(storedList().size(), 2);
    // A save would have created this list file, so its absence shows that none took place.
    EXPECT_FALSE(QFile::exists(file("User.lst")));
}

// Runs through the ways a request can meet the stored list. The request is used up in each of
// them, whether or not it adds something, and the list is saved only when the load has changed it.
TEST_F(SpellSettings, RussianRequestFromOutside)
{
    struct Case
    {
        const char* name;
        QList<RegEntry> listed;
        // Tells whether the word file is present; the affix file is there in either case.
        bool russianFiles;
        QList<TSpellDictionaryInfo> expected;
        // Whether the load should write the list back.
        bool saved;
    };
    // A Russian word file outside the folder. The entry using it must count as Russian, or the
    // shipped pair would be listed a second time.
    const QString otherRu = home.path("ru.dic");
    ASSERT_TRUE(QFile::link(kSystemDir + "/ru_RU.dic", otherRu));
    const Case cases[] = {
        {"empty registry", {}, true, {pair("en_US", 1033), pair("ru_RU", 1049)}, true},
        {"English listed", {{file("en_US.dic"), file("en_US.aff"), 0, 1033}}, true,
         {pair("en_US", 1033), pair("ru_RU", 1049)}, true},
        {"Russian already listed", {{otherRu, file("ru_RU.aff"), 0, 1049}}, true,
         {{file("ru_RU.aff"), otherRu, 1049, true}}, false},
        {"Russian files missing, English listed", {{file("en_US.dic"), file("en_US.aff"), 0, 1033}}, false,
         {pair("en_US", 1033)}, false},
        {"Russian files missing, empty registry", {}, false, {pair("en_US", 1033)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Needed because writeEntries does not remove the values that the case before has
            // saved.
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kDictionariesKey, true));
            reg.DeleteAllValues();
        }
        // Removed so that finding it after the load proves a save in this very case.
        QFile::remove(file("User.lst"));
        QFile::remove(file("ru_RU.dic"));
        if (c.russianFiles) {
            ASSERT_TRUE(QFile::link(kSystemDir + "/ru_RU.dic", file("ru_RU.dic")));
        }
        // With no entries this still stores a count of 0, so the empty case has a count but no
        // entry.
        writeEntries(c.listed);
        requestRussian();

        TSpellChecker checker;
        EXPECT_TRUE(LoadDictionaries(checker).isEmpty());
        EXPECT_EQ(listOf(checker), c.expected);
        EXPECT_FALSE(valueExists(kDictionariesKey, "AddDictionary"));
        EXPECT_EQ(QFile::exists(file("User.lst")), c.saved);
        if (c.saved) {
            // Compared only after a save, as otherwise the key still holds what the test wrote.
            EXPECT_EQ(storedList(), c.expected);
        }
    }
}

TEST_F(SpellSettings, AbsurdCountAndWrongTypesAreHarmless)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDictionariesKey, true));
        // The count promises two billion entries and there is one, whose path is a number and
        // whose type is a string. None is usable, so the load must end with the English default.
        reg.WriteInteger("DictionaryCount", 2000000000);
        reg.WriteInteger("Dictionary_0_Path", 5);
        reg.WriteString("Dictionary_0_GrammarPath", file("en_US.aff"));
        reg.WriteString("Dictionary_0_Type", "0");
    }
    TSpellChecker checker;
    LoadDictionaries(checker);
    EXPECT_EQ(listOf(checker), QList<TSpellDictionaryInfo>{pair("en_US", 1033)});

    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kDictionariesKey, true));
        // The first load has saved a proper list by now. Its count is replaced by text, and the
        // result must still be the one English pair.
        reg.WriteString("DictionaryCount", "3");
    }
    TSpellChecker again;
    LoadDictionaries(again);
    EXPECT_EQ(listOf(again), QList<TSpellDictionaryInfo>{pair("en_US", 1033)});
}

TEST_F(SpellSettings, DamagedAutoCorrectFileIsKeptAsideAndReported)
{
    // Tab-separated text is not the XML that the reader expects, so this file counts as damaged.
    ASSERT_TRUE(writeFile(file("User.lst"), "teh\tthe\n"));
    // The first name for a kept file is taken. The new one must get ".2" at the end, and the older
    // file must keep its content.
    ASSERT_TRUE(writeFile(file("User.lst.damaged"), "older"));
    // A sound second list, to show that one damaged file does not stop the others from being read.
    TAutoCorrectWordList words;
    words.Add("e.g.");
    ASSERT_TRUE(words.SaveToFile(file("User.la")).ok);

    TSpellChecker checker;
    try {
        LoadDictionaries(checker);
        // Reached when nothing was thrown. It marks the test as failed but lets the checks below
        // run.
        ADD_FAILURE() << "no error reported";
    } catch (const ESpellSettingsError& e) {
        EXPECT_TRUE(e.Message().contains(file("User.lst"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(file("User.lst.damaged.2"))) << e.Message().toStdString();
    }
    // Everything else was done: the default was added and saved, the other list read.
    EXPECT_EQ(listOf(checker), QList<TSpellDictionaryInfo>{pair("en_US", 1033)});
    EXPECT_EQ(storedList().size(), 1);
    EXPECT_EQ(checker.FirstLetterExceptions().Words(), QStringList{"e.g."});
    EXPECT_EQ(readFile(file("User.lst.damaged.2")), "teh\tthe\n");
    EXPECT_EQ(readFile(file("User.lst.damaged")), "older");
    // A fresh, empty list stands where the damaged one was, so the next start has nothing to
    // report.
    EXPECT_TRUE(readFile(file("User.lst")).contains("block-list:block-list"));
}

// With Russian chosen, a damaged list and one that cannot be written are
// reported in Russian (the XML reader's own words aside).
TEST_F(SpellSettings, ListProblemsAreToldInTheChosenLanguage)
{
    // The language is chosen for as long as this object lives, so it must be made before the first
    // message is built.
    const testsupport::ScopedShippedLanguage russian(QStringLiteral("Russian"));
    ASSERT_TRUE(writeFile(file("User.lst"), "teh\tthe\n"));
    TSpellChecker checker;
    try {
        LoadDictionaries(checker);
        ADD_FAILURE() << "no error reported";
    } catch (const ESpellSettingsError& e) {
        EXPECT_TRUE(e.Message().startsWith("Файл \"" + file("User.lst") + "\" повреждён: ")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(" (строка 1). Он сохранён как \"" + file("User.lst.damaged") + "\"."))
            << e.Message().toStdString();
    }

    // The first load saved the default and so created this file; it has to go before a folder can
    // take its name.
    QFile::remove(file("User.la"));
    ASSERT_TRUE(QDir().mkpath(file("User.la"))); // a folder where the file goes
    try {
        SaveDictionaries(checker);
        ADD_FAILURE() << "no error reported";
    } catch (const ESpellSettingsError& e) {
        EXPECT_TRUE(e.Message().startsWith("Не удаётся записать файл \"" + file("User.la") + "\": "))
            << e.Message().toStdString();
    }
}

TEST_F(SpellSettings, FailedListWriteIsReportedAfterTheRest)
{
    ASSERT_TRUE(QDir().mkpath(file("User.la"))); // a folder where the file goes
    TSpellChecker checker;
    ASSERT_TRUE(checker.AddDictionary(pair("en_US", 1033)).ok);
    checker.ReplacementList().Add("teh", "the");
    checker.InitialCapsExceptions().Add("IDs");
    // The error is thrown at the end. The registry, the replacement list and the initial caps list
    // must be written by then, although the file between them failed.
    EXPECT_THROW(SaveDictionaries(checker), ESpellSettingsError);
    EXPECT_EQ(storedList().size(), 1);
    EXPECT_TRUE(readFile(file("User.lst")).contains("teh"));
    EXPECT_TRUE(readFile(file("User.lc")).contains("IDs"));
    // The folder in the way must not be removed to make room for the file.
    EXPECT_TRUE(QFileInfo(file("User.la")).isDir());
}

TEST_F(SpellSettings, SpellingOptionsRoundTrip)
{
    // Ties a registry name to an option through a pointer to member; missing is the value the
    // option has when nothing is stored.
    struct Name { const char* value; bool TSpellingOptions::*member; bool missing; };
    const Name names[] = {
        {"AutoCorrectionActive", &TSpellingOptions::AutoCorrectionActive, true},
        {"AutomaticallyUseSuggestions", &TSpellingOptions::AutomaticallyUseSuggestions, true},
        {"CorrectCapsLock", &TSpellingOptions::CorrectCapsLock, true},
        {"CorrectInitialCaps", &TSpellingOptions::CorrectInitialCaps, true},
        {"CorrectSentenceCaps", &TSpellingOptions::CorrectSentenceCaps, true},
        {"DisableCapsLock", &TSpellingOptions::DisableCapsLock, false},
        {"ReplaceTextAsYouType", &TSpellingOptions::ReplaceTextAsYouType, true},
        {"IgnoreEmails", &TSpellingOptions::IgnoreEmails, true},
        {"IgnoreMixedCaseWords", &TSpellingOptions::IgnoreMixedCaseWords, true},
        {"IgnoreRepeatedWords", &TSpellingOptions::IgnoreRepeatedWords, false},
        {"IgnoreUpperCaseWords", &TSpellingOptions::IgnoreUpperCaseWords, true},
        {"IgnoreUrls", &TSpellingOptions::IgnoreUrls, true},
        {"IgnoreWordsWithNumbers", &TSpellingOptions::IgnoreWordsWithNumbers, true},
    };
    const QString key = "\\Software\\Velmora\\Morvanta\\SpellCheck";

    // Nothing stored: the defaults stand.
    TSpellChecker fresh;
    LoadSpellingOptions(fresh);
    for (const Name& n : names) EXPECT_EQ(fresh.Options().*n.member, n.missing) << n.value;

    // Each option alone flipped, saved and read back: names are not mixed up.
    for (const Name& n : names) {
        TSpellChecker checker;
        // Just one option differs from its default, so if two names were swapped, the wrong option
        // would come back changed.
        checker.Options().*n.member = !n.missing;
        SaveSpellingOptions(checker);
        TSpellChecker back;
        LoadSpellingOptions(back);
        EXPECT_EQ(back.Options(), checker.Options()) << n.value;
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, false));
        EXPECT_EQ(reg.GetDataType(n.value), rdInteger);
        // The flipped value is what is stored: an option that is on by default has to appear as 0.
        EXPECT_EQ(reg.ReadInteger(n.value), n.missing ? 0 : 1) << n.value;
        // A save writes the 13 options of the table even where they have their defaults.
        // CheckAsYouType is not among them, as it is stored under another key.
        EXPECT_EQ(reg.GetValueNames().size(), 13);
    }

    // A missing value leaves the option as it was; any non-zero is yes; a
    // value of another type counts as missing.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.DeleteValue("IgnoreUrls");
        // 7 stands for any number that is not 0, and the option's default is off, so yes can only
        // come from the stored value.
        reg.WriteInteger("DisableCapsLock", 7);
        reg.WriteString("IgnoreEmails", "0");
    }
    TSpellChecker checker;
    // Both options are on by default. Starting them at false tells "left as it was" apart from
    // "set to the default".
    checker.Options().IgnoreUrls = false;
    checker.Options().IgnoreEmails = false;
    LoadSpellingOptions(checker);
    EXPECT_FALSE(checker.Options().IgnoreUrls);
    EXPECT_FALSE(checker.Options().IgnoreEmails);
    EXPECT_TRUE(checker.Options().DisableCapsLock);
}

TEST_F(SpellSettings, AutomaticSpellCheckingRoundTrip)
{
    TSpellChecker checker;
    // Starts as the opposite of the expected result, so the load has to set the option as well as
    // return it.
    checker.Options().CheckAsYouType = false;
    EXPECT_TRUE(LoadAutoSpellCheck(checker)); // missing: on
    EXPECT_TRUE(checker.Options().CheckAsYouType);

    checker.Options().CheckAsYouType = false;
    SaveAutoSpellCheck(checker);
    TRegistry reg;
    // This switch lives in the general Options key and not with the other spelling settings.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Morvanta\\Options", false));
    EXPECT_EQ(reg.ReadInteger("AutomaticSpellChecking"), 0);
    TSpellChecker back;
    EXPECT_FALSE(LoadAutoSpellCheck(back));
    EXPECT_FALSE(back.Options().CheckAsYouType);
}

} // namespace
