/*
 * Checks the INI reader: how it picks an encoding, splits lines, compares names, and copes with
 * damaged or unusual input. The same content is fed in as bytes and through files, and the results
 * are read back by section and key. Validity and content are tested separately, because a damaged
 * source may be reported as invalid and still give up the values that could be read. The default
 * code page is shared by the whole process, so the test that changes it sets it back.
 */
#include "platform/core/IniFile.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the file bytes by hand, so the reader is not tested against Qt's own encoder.
QByteArray utf16(const QString& text, bool bigEndian)
{
    // Starts with the byte-order mark U+FEFF, stored high byte first for big endian and low byte
    // first for little endian.
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // Goes by UTF-16 code units, so a character such as 😀 is written as its two surrogates, four
    // bytes in all.
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

QByteArray utf8Bom(const QString& text) { return "\xEF\xBB\xBF" + text.toUtf8(); }

// The same two sections in every Unicode encoding; the 8-bit files hold the
// part their code page can spell, written as bytes so Qt is not its own oracle.
const QString Mixed = QString::fromUtf8(
    "; Русский язык\r\n"
    "[Сообщения]\r\n"
    "Ключ=Значение «ё»\r\n"
    "[Général]\r\n"
    "Clé=Café € naïve 😀\r\n");

// The first part of Mixed in windows-1251, one byte to a letter. These bytes are not valid UTF-8,
// so without a mark they are read by the code page.
const QByteArray Cp1251Bytes = "; \xD0\xF3\xF1\xF1\xEA\xE8\xE9 \xFF\xE7\xFB\xEA\r\n"
                               "[\xD1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xFF]\r\n"
                               "\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5 \xAB\xB8\xBB\r\n";
// Here 0x80 is the euro sign. The emoji of Mixed is left out, as windows-1252 has no byte for it.
const QByteArray Cp1252Bytes = "[G\xE9n\xE9ral]\r\n"
                               "Cl\xE9=Caf\xE9 \x80 na\xEFve\r\n";

// One read by section and key. For something that must not be found, expected holds the default
// passed to ReadString.
struct Lookup
{
    QString section, key, expected;
};

// The sections are compared in file order and with the file's own spelling, unlike the lookups,
// whose names may differ in case.
struct EncodingCase
{
    const char* what;
    QByteArray bytes;
    QByteArray codePage; // empty: the default code page
    QList<Lookup> lookups;
    QStringList sections;
};

// The file writes these names in mixed case; asking in capitals and in small letters shows that
// the comparison goes beyond ASCII.
const Lookup CyrillicUpper{QString::fromUtf8("СООБЩЕНИЯ"), QString::fromUtf8("КЛЮЧ"), QString::fromUtf8("Значение «ё»")};
const Lookup CyrillicLower{QString::fromUtf8("сообщения"), QString::fromUtf8("ключ"), QString::fromUtf8("Значение «ё»")};
const Lookup AccentUpper{QString::fromUtf8("GÉNÉRAL"), QString::fromUtf8("CLÉ"), QString::fromUtf8("Café € naïve 😀")};

TEST(IniFile, ReadsEachEncoding)
{
    const QStringList both{QString::fromUtf8("Сообщения"), QString::fromUtf8("Général")};
    const QList<Lookup> unicodeLookups{CyrillicUpper, CyrillicLower, AccentUpper};
    // The Unicode cases are given windows-1251 on purpose: it must have no effect on them. In the
    // last case C3 A9 would be a valid é, but the cut-off E2 82 makes the whole text fall back to
    // the code page, so the é turns into Ã© as well. The choice is made once for the file, not per
    // character.
    const EncodingCase cases[] = {
        {"UTF-16 LE", utf16(Mixed, false), "windows-1251", unicodeLookups, both},
        {"UTF-16 BE", utf16(Mixed, true), "windows-1251", unicodeLookups, both},
        {"UTF-8 with BOM", utf8Bom(Mixed), "windows-1251", unicodeLookups, both},
        {"windows-1251", Cp1251Bytes, "windows-1251", {CyrillicUpper, CyrillicLower}, {both[0]}},
        {"windows-1252", Cp1252Bytes, "windows-1252",
         {{QString::fromUtf8("général"), QString::fromUtf8("clé"), QString::fromUtf8("Café € naïve")}},
         {both[1]}},
        // Without a mark, valid UTF-8 is UTF-8 whatever the code page; anything else is the code page.
        {"UTF-8 without BOM", Mixed.toUtf8(), "windows-1251", unicodeLookups, both},
        {"a UTF-8 sequence cut off at the end is the code page", "[S]\nK=Caf\xC3\xA9 \xE2\x82", "windows-1252",
         {{"s", "k", QString::fromUtf8("CafÃ© â‚")}}, {"S"}},
    };
    QTemporaryDir dir;
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what) + ".mrln");
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        // Both ways in, by path and by bytes, must give the same result for the same content.
        for (const TIniFile& ini : {TIniFile(path, c.codePage), TIniFile::FromBytes(c.bytes, c.codePage)}) {
            EXPECT_TRUE(ini.IsValid()) << ini.ErrorText().toStdString();
            EXPECT_EQ(ini.ReadSections(), c.sections);
            for (const Lookup& l : c.lookups) {
                EXPECT_TRUE(ini.ValueExists(l.section, l.key));
                EXPECT_EQ(ini.ReadString(l.section, l.key, "default"), l.expected);
            }
        }
    }
}

TEST(IniFile, DefaultCodePageAppliesWithoutBom)
{
    // Kept to be put back at the end; the next line also fails if an earlier test left another
    // default behind.
    const QByteArray oldDefault = TIniFile::DefaultCodePage();
    EXPECT_EQ(oldDefault, "windows-1252");
    // 0x80 is the euro sign in windows-1252 and Ђ in windows-1251 (Latin-1 would give U+0080).
    const QByteArray bytes = "[S]\nK=\x80\n";
    EXPECT_EQ(TIniFile::FromBytes(bytes).ReadString("S", "K", ""), QString::fromUtf8("€"));
    TIniFile::SetDefaultCodePage("windows-1251");
    // The default is looked up at each read, so the same bytes now give another letter. A code
    // page passed in the call still wins over it.
    EXPECT_EQ(TIniFile::FromBytes(bytes).ReadString("S", "K", ""), QString::fromUtf8("Ђ"));
    EXPECT_EQ(TIniFile::FromBytes(bytes, "windows-1252").ReadString("S", "K", ""), QString::fromUtf8("€"));
    // A byte-order mark overrides any code page.
    EXPECT_EQ(TIniFile::FromBytes(utf8Bom("[S]\nK=€\n")).ReadString("S", "K", ""), QString::fromUtf8("€"));
    // Tests later in this process read without naming a code page and would otherwise get
    // windows-1251.
    TIniFile::SetDefaultCodePage(oldDefault);
}

TEST(IniFile, LineRules)
{
    // Covers CR LF, LF and a lone CR as line ends: the CR after "Empty=" closes that line, or the
    // next text would become its value. Only the first equals sign splits, so "Value With = Sign"
    // stays whole. Lines before any section, without an equals sign or without a key are dropped,
    // and a section header that lacks its bracket still opens a section.
    const TIniFile ini = TIniFile::FromBytes("Outside=ignored\r\n"
                                             "[ Options ]  \r\n"
                                             " \tName = Value With = Sign \t\n"
                                             ";Commented=yes\n"
                                             "  ; Indented=comment\n"
                                             "Empty=\r"
                                             "No equals sign\n"
                                             "=no key\n"
                                             "NAME=later duplicate\n"
                                             "Inner=  keep  inner  blanks  \n"
                                             "\n"
                                             "[Other]\n"
                                             "Name=other\n"
                                             "[Broken\n"
                                             "Key=in broken\n"
                                             "[options]\n"
                                             "Extra=continues the first Options");
    EXPECT_TRUE(ini.IsValid());
    // The later [options] adds to the first Options instead of making a new entry, so the list
    // keeps the order and spelling of first appearance.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Options", "Other", "Broken"}));
    // Name appears once despite the later NAME line, and Extra, from the reopened section, comes
    // last.
    EXPECT_EQ(ini.ReadSection("OPTIONS"), QStringList({"Name", "Empty", "Inner", "Extra"}));
    EXPECT_EQ(ini.ReadString("options", "name", "d"), "Value With = Sign"); // first wins, spelling kept
    EXPECT_EQ(ini.ReadString("Options", "Inner", "d"), "keep  inner  blanks");
    EXPECT_EQ(ini.ReadString("Options", "Extra", "d"), "continues the first Options");
    EXPECT_EQ(ini.ReadString("Other", "Name", "d"), "other");
    EXPECT_EQ(ini.ReadString("Broken", "Key", "d"), "in broken");

    // An empty value exists and is returned as empty, not as the default.
    EXPECT_TRUE(ini.ValueExists("Options", "Empty"));
    EXPECT_EQ(ini.ReadString("Options", "Empty", "d"), "");

    // Names that look present but are not: commented keys with and without the semicolon, the line
    // without an equals sign, and the key that stood before the first section, asked for under
    // Options and under an empty section name.
    const Lookup absent[] = {
        {"Options", "Commented", ""}, {"Options", ";Commented", ""}, {"Options", "Indented", ""},
        {"Options", "No equals sign", ""}, {"Options", "", ""}, {"Options", "Outside", ""},
        {"Option", "Name", ""}, {"Missing", "Name", ""}, {"", "Outside", ""}};
    for (const Lookup& l : absent) {
        SCOPED_TRACE((l.section + "/" + l.key).toStdString());
        // Asking both ways separates a missing key from one whose value merely equals the default.
        EXPECT_FALSE(ini.ValueExists(l.section, l.key));
        EXPECT_EQ(ini.ReadString(l.section, l.key, "default"), "default");
    }
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ReadSection("Missing").isEmpty());
}

TEST(IniFile, NamesCompareWithoutCase)
{
    const TIniFile ini = TIniFile::FromBytes(utf8Bom(QString::fromUtf8("[Messages]\n"
                                                                        "Database message1=Cannot open\n"
                                                                        "Database message10=Ten\n"
                                                                        "[Ёлка]\n"
                                                                        "Ключ Ё=Значение\n")));
    // Case is folded but letters are not simplified: ё matches Ё, while Е does not. A name has to
    // match in full, so "Database message" finds neither of the longer keys.
    const Lookup cases[] = {
        {"messages", "DATABASE MESSAGE1", "Cannot open"},
        {"mEsSaGeS", "database message10", "Ten"},
        {"Messages", "Database message", "default"}, // a prefix is another key
        {"Message", "Database message1", "default"},
        {QString::fromUtf8("ЁЛКА"), QString::fromUtf8("ключ ё"), QString::fromUtf8("Значение")},
        {QString::fromUtf8("ёлка"), QString::fromUtf8("КЛЮЧ Ё"), QString::fromUtf8("Значение")},
        {QString::fromUtf8("Елка"), QString::fromUtf8("Ключ Ё"), "default"}, // Е is not Ё
    };
    for (const Lookup& l : cases) {
        SCOPED_TRACE((l.section + "/" + l.key).toStdString());
        EXPECT_EQ(ini.ReadString(l.section, l.key, "default"), l.expected);
    }
}

// What must remain readable from damaged bytes, with valid telling whether the reader also has to
// report a problem.
struct DamagedCase
{
    const char* what;
    QByteArray bytes;
    QByteArray codePage;
    bool valid;
    QList<Lookup> lookups; // what can still be read
};

TEST(IniFile, DamagedInputNeverCrashes)
{
    QByteArray garbage(64 * 1024, '\0');
    // A fixed seed gives the same bytes in every run, so a failure can be repeated. The unsigned
    // product wraps modulo 2^32 by definition.
    quint32 seed = 12345;
    for (char& b : garbage) {
        seed = seed * 1103515245u + 12345u;
        // Takes the top byte, since the low bits of such a generator repeat in short cycles.
        b = char(seed >> 24);
    }
    const QString longValue(1'000'000, u'x');
    // The pair's first half is the last unit within the limit and its second half the first one
    // past it. A plain cut at MaxValueLength would leave half a character, so the expected value
    // is one unit shorter.
    const QString pairAtCut = QString(TIniFile::MaxValueLength - 1, u'y') + QString::fromUtf8("😀");

    // Cutting a long value is not an error, but an odd byte, a NUL, an unknown code page or too
    // large a source is. The NUL case passes its length of 16 to keep the bytes after the NUL, of
    // which "cd" is dropped and the next line is read as usual. After a UTF-8 mark there is no
    // fallback to the code page: the broken byte becomes U+FFFD.
    const DamagedCase cases[] = {
        {"UTF-16 LE with an odd byte count", utf16("[S]\r\nK=V", false) + 'x', {}, false, {{"S", "K", "V"}}},
        {"UTF-16 BE with an odd byte count", utf16("[S]\r\nK=V", true) + 'x', {}, false, {{"S", "K", "V"}}},
        {"NUL ends its line", QByteArray("[S]\nK=ab\0cd\nL=x\n", 16), {}, false, {{"S", "K", "ab"}, {"S", "L", "x"}}},
        {"invalid UTF-8 after the mark", "\xEF\xBB\xBF[S]\nK=a\xC3(\n", {}, false,
         {{"S", "K", QString::fromUtf8("a\xEF\xBF\xBD(")}}},
        {"unknown code page reads as Latin-1", "[S]\nK=\x80\n", "no-such-code-page", false,
         {{"S", "K", QString(QChar(0x80))}}},
        {"only a byte-order mark", "\xFF\xFE", {}, true, {{"S", "K", "default"}}},
        {"a single byte", "\xFF", {}, true, {{"S", "K", "default"}}},
        {"random bytes", garbage, {}, false, {}},
        {"a very long value is cut", "[S]\nK=" + longValue.toLatin1() + "\nL=after\n", {}, true,
         {{"S", "K", longValue.left(TIniFile::MaxValueLength)}, {"S", "L", "after"}}},
        {"the cut never splits a surrogate pair", utf8Bom("[S]\nK=" + pairAtCut), {}, true,
         {{"S", "K", pairAtCut.left(TIniFile::MaxValueLength - 1)}}},
        {"a very long section name", "[" + QByteArray(100'000, 'n') + "]\nK=V\n", {}, true,
         {{QString(100'000, u'N'), "k", "V"}}},
        {"too large", "[S]\nK=V\n" + QByteArray(TIniFile::MaxFileSize, ' '), {}, false, {{"S", "K", "default"}}},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TIniFile ini = TIniFile::FromBytes(c.bytes, c.codePage);
        EXPECT_EQ(ini.IsValid(), c.valid) << ini.ErrorText().toStdString();
        // The error text must be empty exactly when the result is valid, so callers may go by
        // either.
        EXPECT_EQ(ini.ErrorText().isEmpty(), c.valid);
        for (const Lookup& l : c.lookups)
            EXPECT_EQ(ini.ReadString(l.section, l.key, "default"), l.expected);
        // For the random bytes this walk is the only use made of the content, as nothing definite
        // can be expected from it.
        for (const QString& section : ini.ReadSections())
            ini.ReadSection(section); // walks whatever was read
    }
}

TEST(IniFile, Files)
{
    QTemporaryDir dir;

    // A missing file is empty, not an error: every read gives its default.
    const TIniFile missing(dir.filePath("English.mrln"));
    EXPECT_TRUE(missing.IsValid());
    EXPECT_EQ(missing.FileName(), dir.filePath("English.mrln"));
    EXPECT_EQ(missing.ReadString("Messages", "Database message1", "Database not found."), "Database not found.");
    EXPECT_TRUE(missing.ReadSections().isEmpty());

    // A folder exists but cannot be read as a file, so unlike a missing file it is reported as
    // invalid.
    const TIniFile folder(dir.path());
    EXPECT_FALSE(folder.IsValid());
    EXPECT_TRUE(folder.ReadSections().isEmpty());

    // Exactly at the limit is read; one byte more is refused as a whole.
    const QByteArray atLimit = "[S]\nK=V\n" + QByteArray(TIniFile::MaxFileSize - 8, ' ');
    const QString path = dir.filePath("big.mrln");
    ASSERT_TRUE(testsupport::writeFile(path, atLimit));
    const TIniFile big(path);
    EXPECT_TRUE(big.IsValid()) << big.ErrorText().toStdString();
    EXPECT_EQ(big.ReadString("S", "K", "d"), "V");
    // Adds one blank, which would not change the content; only the size can cause the refusal.
    ASSERT_TRUE(testsupport::writeFile(path, atLimit + ' '));
    const TIniFile tooBig(path);
    EXPECT_FALSE(tooBig.IsValid());
    EXPECT_EQ(tooBig.ReadString("S", "K", "d"), "d");
}

// Reads the file on another thread. Should the read block (a FIFO waits for
// a writer), the test opens the FIFO for writing and closes it, which lets a
// blocked reader go on: the test then fails instead of hanging.
std::optional<TIniFile> readWithin(const QString& path, const QString& fifoToRelease)
{
    // The thread gets its own copy of the path. A future from std::async waits for its thread when
    // destroyed, so a blocked reader would hang this function on return unless it is released
    // first.
    auto reading = std::async(std::launch::async, [path] { return TIniFile(path); });
    if (reading.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return reading.get();
    // With O_NONBLOCK the open fails at once if nobody is reading, instead of blocking the test
    // too. If a reader is waiting, the open lets it go on, and the close gives it the end of the
    // file.
    const int fd = ::open(QFile::encodeName(fifoToRelease).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // The released reader has to finish before the function returns; its result is dropped, and
    // the empty optional tells the caller that the read had blocked.
    reading.wait();
    return std::nullopt;
}

// A language file's name taken by something that is not a file is refused
// at once: a FIFO or device named like one used to hang the start.
TEST(IniFile, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("English.mrln");
    // No writer ever opens this FIFO during a normal run, so a plain blocking open for reading
    // would wait forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString regular = dir.filePath("Russian.mrln");
    ASSERT_TRUE(testsupport::writeFile(regular, "[S]\nK=V\n"));

    // Links are judged by what they lead to, not by being links. A dangling one counts as a
    // missing file: valid, and giving defaults.
    const struct {
        const char* what;
        QString linkTo; // empty: the path itself
        bool valid;
        QString value;
    } cases[] = {
        {"a FIFO", fifo, false, "d"},
        {"a link to a FIFO", fifo, false, "d"},
        {"a link to /dev/zero", "/dev/zero", false, "d"},
        {"a link to /dev/null", "/dev/null", false, "d"},
        {"a link to a folder", dir.path(), false, "d"},
        {"a link to a regular file", regular, true, "V"},
        {"a dangling link (a missing file)", dir.filePath("gone.mrln"), true, "d"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString path = c.linkTo;
        // The first case uses the FIFO's own path, and the later ones get a link. The counter has
        // already moved on when the name is made, so the links run from link2 to link7.
        if (n++ > 0) {
            path = dir.filePath(QStringLiteral("link%1.mrln").arg(n));
            // symlink does not check its target, which is what allows the dangling case.
            ASSERT_EQ(::symlink(QFile::encodeName(c.linkTo).constData(), QFile::encodeName(path).constData()), 0);
        }
        // The FIFO is passed along in every case, as it is what a blocked reader of the first two
        // cases would be waiting on.
        const std::optional<TIniFile> ini = readWithin(path, fifo);
        ASSERT_TRUE(ini.has_value()) << "the read blocked";
        EXPECT_EQ(ini->IsValid(), c.valid) << ini->ErrorText().toStdString();
        EXPECT_EQ(ini->ReadString("S", "K", "d"), c.value);
    }

    // A device by its own name, and a name under a regular file (no such file).
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        const std::optional<TIniFile> ini = readWithin(device, fifo);
        ASSERT_TRUE(ini.has_value()) << device;
        EXPECT_FALSE(ini->IsValid()) << device;
    }
    // A regular file stands where the path needs a folder, so nothing can exist there; the result
    // is that of a missing file, not an error.
    const TIniFile underFile(regular + "/English.mrln");
    EXPECT_TRUE(underFile.IsValid());
    EXPECT_TRUE(underFile.ReadSections().isEmpty());
}

} // namespace
