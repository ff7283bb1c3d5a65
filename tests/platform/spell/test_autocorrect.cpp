// The auto-correct lists and their files.
#include "SpellTestSupport.h"

#include <QTemporaryDir>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Texts that trip naive file formats: separators, markup, line ends, blanks at
// either end, characters outside Latin-1 and outside the BMP.
const QStringList kAwkward = {
    "tab\there", "line\nbreak", "cr\rlf\r\n", "<b>&amp;</b>", "\"quoted\" 'single'", "  padded  ",
    QString::fromUtf8("ёлка"), QString::fromUtf8("smile 😀"), "a=b;c", "]]>", "\\backslash\\",
};

// Saves a list and loads it into a second one that already has content, so the test covers both
// the escaping in the file and the replacing of what was there before.
TEST(AutoCorrectLists, ReplacementListRoundTripsAwkwardText)
{
    QTemporaryDir dir;
    TAutoCorrectReplacementList list;
    // Each text is used once as the text to replace and once as the replacement: with 11 texts,
    // index i is paired with index 10 - i. The middle one, "  padded  " at index 5, maps to
    // itself.
    for (int i = 0; i < kAwkward.size(); ++i)
        ASSERT_TRUE(list.Add(kAwkward[i], kAwkward[kAwkward.size() - 1 - i])) << kAwkward[i].toStdString();
    // An empty replacement is a valid entry, although an empty text to replace is refused. The
    // file must therefore keep an empty name apart from a missing one, because blocks with no name
    // attribute are dropped on loading.
    ASSERT_TRUE(list.Add("empty", ""));
    const QString path = dir.path() + "/User.lst";
    const SpellResult saved = list.SaveToFile(path);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();

    TAutoCorrectReplacementList back;
    // Loading must replace the content, not merge into it: this entry is in no file and has to be
    // gone afterwards.
    ASSERT_TRUE(back.Add("stale", "gone"));
    const SpellResult loaded = back.LoadFromFile(path);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    EXPECT_EQ(back.Items(), list.Items());
    QString replacement;
    EXPECT_FALSE(back.Find("stale", &replacement));
    // XML parsers turn a raw line break inside an attribute into a space, so this lookup fails
    // unless the break was written as a character reference. The key has index 1, so its
    // replacement is at index 9, "]]>".
    ASSERT_TRUE(back.Find("line\nbreak", &replacement));
    EXPECT_EQ(replacement, kAwkward[kAwkward.size() - 2]);
}

TEST(AutoCorrectLists, WordListsRoundTripAwkwardText)
{
    QTemporaryDir dir;
    TAutoCorrectWordList list;
    for (const QString& w : kAwkward) ASSERT_TRUE(list.Add(w));
    EXPECT_FALSE(list.Add(kAwkward[0])); // listed once
    const QString path = dir.path() + "/User.la";
    ASSERT_TRUE(list.SaveToFile(path).ok);
    TAutoCorrectWordList back;
    ASSERT_TRUE(back.LoadFromFile(path).ok);
    // Compares order as well as content, blanks at the ends included, and shows that the repeated
    // word refused above left no second entry.
    EXPECT_EQ(back.Words(), kAwkward);
}

TEST(AutoCorrectLists, FilesAreBlockListXml)
{
    QTemporaryDir dir;
    TAutoCorrectReplacementList list;
    list.Add("teh", "the");
    TAutoCorrectWordList words;
    words.Add("e.g.");
    ASSERT_TRUE(list.SaveToFile(dir.path() + "/User.lst").ok);
    ASSERT_TRUE(words.SaveToFile(dir.path() + "/User.lc").ok);
    // Looks at the raw bytes, because a round trip alone would also pass with a format that only
    // this program understands.
    const QByteArray lst = readFile(dir.path() + "/User.lst");
    EXPECT_TRUE(lst.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << lst.toStdString();
    EXPECT_TRUE(lst.contains("<block-list:block-list ")) << lst.toStdString();
    // This is a literal comparison: a writer that swapped the two attributes or used a separate
    // end tag would fail here, although the XML would mean the same.
    EXPECT_TRUE(lst.contains("<block-list:block block-list:abbreviated-name=\"teh\" block-list:name=\"the\"/>"))
        << lst.toStdString();
    const QByteArray lc = readFile(dir.path() + "/User.lc");
    // A word list uses the same element with the abbreviated name alone.
    EXPECT_TRUE(lc.contains("<block-list:block block-list:abbreviated-name=\"e.g.\"/>")) << lc.toStdString();

    TAutoCorrectWordList empty;
    ASSERT_TRUE(empty.SaveToFile(dir.path() + "/User.la").ok);
    // The list still holds "e.g." at this point. A well-formed file without blocks loads
    // successfully and empties it, whereas a file of zero bytes is treated as damaged in the
    // replacement list test below.
    ASSERT_TRUE(words.LoadFromFile(dir.path() + "/User.la").ok);
    EXPECT_TRUE(words.Words().isEmpty());
}

TEST(AutoCorrectLists, ReadsFilesWrittenElsewhere)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/User.lst";
    // No prefix declaration, unknown parts, blocks without a usable name, a
    // repeated text (the later replacement wins), character references.
    ASSERT_TRUE(writeFile(path,
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<block-list:block-list>\n"
        "  <other/>\n"
        "  <block-list:block block-list:abbreviated-name=\"teh\" block-list:name=\"the\" extra=\"1\"/>\n"
        "  <block-list:block block-list:name=\"nameless\"/>\n"
        "  <block-list:block block-list:abbreviated-name=\"\" block-list:name=\"blank\"/>\n"
        "  <block-list:block block-list:abbreviated-name=\"no replacement\"/>\n"
        "  <block-list:block block-list:abbreviated-name=\"a&#9;b\" block-list:name=\"&lt;&#x451;&gt;\"/>\n"
        "  <block-list:block block-list:abbreviated-name=\"teh\" block-list:name=\"THE\"/>\n"
        "</block-list:block-list>\n"));
    TAutoCorrectReplacementList list;
    const SpellResult r = list.LoadFromFile(path);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Six blocks give two entries. Those with a missing or empty abbreviated name, or without a
    // name, are skipped. "teh" keeps its first position but takes the later "THE". The references
    // &#9; and &#x451; become a tab and ё.
    const QList<TAutoCorrectReplacement> expected = {{"teh", "THE"}, {"a\tb", QString::fromUtf8("<ё>")}};
    EXPECT_EQ(list.Items(), expected);
}

TEST(AutoCorrectLists, DamagedFileFailsAndLeavesTheListAlone)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/User.lst";
    struct Case { const char* name; QByteArray bytes; };
    // In the entity case every level repeats the one before ten times: a is 10 characters, b 100,
    // c 1,000, d 10,000 and e 100,000. The loader has to refuse it although the file itself is
    // tiny.
    const Case cases[] = {
        {"cut short", "<?xml version=\"1.0\"?><block-list:block-list><block-list:block block-list:abbr"},
        {"not xml", "teh\tthe\n"},
        {"other root", "<?xml version=\"1.0\"?><list/>"},
        {"empty", ""},
        {"entity bomb", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                        "<block-list:block-list><block-list:block block-list:abbreviated-name=\"&e;\" "
                        "block-list:name=\"x\"/></block-list:block-list>"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(path, c.bytes));
        TAutoCorrectReplacementList list;
        // The entry must outlive the failed load, so a loader may not clear or fill the list
        // before the whole file has proved readable.
        list.Add("keep", "me");
        const SpellResult r = list.LoadFromFile(path);
        EXPECT_FALSE(r.ok) << c.name;
        // The message has to name the file, since the caller may show it without any other
        // context.
        EXPECT_TRUE(r.message.contains(path)) << r.message.toStdString();
        EXPECT_EQ(list.Items(), (QList<TAutoCorrectReplacement>{{"keep", "me"}})) << c.name;
    }
    TAutoCorrectWordList words;
    EXPECT_FALSE(words.LoadFromFile(dir.path() + "/missing.la").ok);
    EXPECT_FALSE(words.LoadFromFile(dir.path()).ok);
}

TEST(AutoCorrectLists, RefusesWhatXmlCannotCarry)
{
    TAutoCorrectReplacementList list;
    TAutoCorrectWordList words;
    // XML 1.0 has no way to write U+0000, U+0007, U+FFFF or half a surrogate pair, not even as a
    // character reference. Refusing them in Add keeps a list from reaching a state that could not
    // be saved and read back.
    for (const QString& bad : {QString("nul") + QChar(0), QString("bell\a"), QString(QChar(0xFFFF)),
                               QString(QChar(0xD800)) + "x"}) {
        EXPECT_FALSE(list.Add(bad, "ok"));
        EXPECT_FALSE(list.Add("ok", bad));
        EXPECT_FALSE(words.Add(bad));
    }
    EXPECT_FALSE(list.Add("", "x"));
    EXPECT_FALSE(words.Add(""));
    // The valid partner "ok" must not slip in either: a refused pair leaves nothing behind.
    EXPECT_TRUE(list.Items().isEmpty());
    EXPECT_TRUE(words.Words().isEmpty());
}

TEST(AutoCorrectLists, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    // A plain file stands where the save needs a folder. This blocks the write for root as well,
    // which removing permissions would not.
    ASSERT_TRUE(writeFile(dir.path() + "/blocked", "x"));
    TAutoCorrectWordList words;
    words.Add("e.g.");
    const SpellResult r = words.SaveToFile(dir.path() + "/blocked/User.la");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(readFile(dir.path() + "/blocked"), "x");
}

TEST(AutoCorrectLists, EditingTheLists)
{
    TAutoCorrectReplacementList list;
    list.Add("teh", "the");
    list.Add("adn", "and");
    list.Add("teh", "THE"); // replaced in place
    EXPECT_EQ(list.Items(), (QList<TAutoCorrectReplacement>{{"teh", "THE"}, {"adn", "and"}}));
    QString r;
    EXPECT_FALSE(list.Find("Teh", &r)); // exact text only
    EXPECT_TRUE(list.Remove("teh"));
    // The result tells whether something was removed, so the second call returns false.
    EXPECT_FALSE(list.Remove("teh"));
    EXPECT_EQ(list.Items().size(), 1);

    TAutoCorrectWordList words;
    words.Add("Inc.");
    EXPECT_TRUE(words.Contains("Inc."));
    EXPECT_FALSE(words.Contains("inc."));
    EXPECT_TRUE(words.Remove("Inc."));
    EXPECT_TRUE(words.Words().isEmpty());
}

} // namespace
