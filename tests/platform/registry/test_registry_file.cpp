// The settings file: its text form, what is accepted when reading, damaged and
// unreadable files, and other processes changing it.
#include "RegistryTestSupport.h"
#include "platform/registry/RegFile.h"
#include "platform/core/PrivateFiles.h"
#include "support/FailureInjection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <csignal>
#include <cstring>

namespace {

// The header line of the key the tests open as kOptionsKey. Backslashes are doubled for C++ alone:
// a header holds the path with single ones, unlike quoted names and strings, where the file itself
// doubles them. It has to stand before kHead, which is built from it when the program starts.
const QByteArray kFileKey = "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]";

// Splits on line feeds and keeps empty parts, so a text ending in a blank line gives two empty
// strings at the end of the list, and a carriage return would stay on its line and show in a
// comparison.
QStringList lines(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).split(u'\n');
}

// Text as the registry editor writes it by default: UTF-16LE after a byte-order mark.
QByteArray utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    // Goes by UTF-16 code units, not characters: a character beyond U+FFFF comes out as its two
    // surrogates, and a lone surrogate passes through unchanged, which one of the damaged files
    // below depends on.
    for (QChar c : text) {
        // Low byte first, to fit the mark FF FE: U+20AC becomes AC 20.
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// The same keys and values in a tree of their own, built value by value: its
// text is written from scratch, none of it taken from a file.
RegFile::RegNode rebuilt(const RegFile::RegNode& from)
{
    // Serves as the yardstick in the tests below: if Serialise gives the same for a tree and for
    // its rebuilt twin, the text the tree kept from its file is what its values call for. Values
    // and children are copied in their order, since the order shows in the text.
    RegFile::RegNode to(from.name());
    for (const RegFile::RegValue& v : from.values()) to.setValue(v);
    // The new child is empty until the assignment replaces it as a whole with the finished copy,
    // so a subtree is built completely before it is put in its place.
    for (const RegFile::RegNode& c : from.children()) to.ensureChild(c.name()) = rebuilt(c);
    return to;
}

// ---- the text form ------------------------------------------------------------

using RegistryFormat = RegistryFixture;

TEST_F(RegistryFormat, WritesRegSyntax)
{
    // Each value takes a different path through the writer: escapes for quotes and backslashes,
    // eight hex digits for an integer, a byte list for binary data, and the byte list of type 1
    // for a string that a single quoted line cannot hold.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    reg.WriteString(QStringLiteral("Quote"), QStringLiteral("say \"hi\" in C:\\dir"));
    reg.WriteInteger(QStringLiteral("Count"), 31);
    reg.WriteInteger(QStringLiteral("Minus"), -1);
    // The length is given because the first byte is zero: without it the array would end before
    // its first byte and the case would equal the empty one below.
    reg.WriteBinaryData(QStringLiteral("Bin"), QByteArray("\x00\x01\xfe", 3));
    reg.WriteBinaryData(QStringLiteral("Empty"), QByteArray());
    // A line break cannot stand inside a quoted value, so the text is expected as UTF-16LE bytes
    // with the closing zero: a, line feed, b become 61,00,0a,00,62,00,00,00.
    reg.WriteString(QStringLiteral("Lines"), QStringLiteral("a\nb"));
    reg.WriteString(QStringLiteral("Ключ"), QStringLiteral("значение 😀"));
    reg.WriteString(QString(), QStringLiteral("default"));
    // The name is relative to the key already open, so Calendar lands below Options. It gets no
    // values, which shows that an empty key is still written with its header.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Calendar"), true));

    // Values stand in the order they were written, and parents that hold nothing have headers of
    // their own before their children. Each key ends with a blank line, so the last one accounts
    // for the two empty strings at the end: one for the blank line, one for what follows the final
    // line feed.
    const QStringList expected = {
        "Windows Registry Editor Version 5.00",
        "",
        "[HKEY_CURRENT_USER\\Software]",
        "",
        "[HKEY_CURRENT_USER\\Software\\Velmora]",
        "",
        "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta]",
        "",
        "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]",
        "\"Quote\"=\"say \\\"hi\\\" in C:\\\\dir\"",
        "\"Count\"=dword:0000001f",
        "\"Minus\"=dword:ffffffff",
        "\"Bin\"=hex:00,01,fe",
        "\"Empty\"=hex:",
        "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00",
        "\"Ключ\"=\"значение 😀\"",
        "@=\"default\"",
        "",
        "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options\\Calendar]",
        "",
        "",
    };
    EXPECT_EQ(lines(testsupport::readFile(hivePath())), expected);
}

TEST_F(RegistryFormat, LongHexIsWrappedAndReadBack)
{
    QByteArray data;
    // 7 and 256 share no factor, so the sequence runs through all 256 byte values before it
    // repeats; 1000 bytes cover each of them at least three times.
    for (int i = 0; i < 1000; ++i) data.append(char(i * 7));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    reg.WriteBinaryData(QStringLiteral("Layout"), data);
    // Written behind the long value so that the reader has to find where the continued lines end:
    // if it took one line too many, or stopped early, this value would be missing or damaged.
    reg.WriteString(QStringLiteral("After"), QStringLiteral("x"));

    const QStringList text = lines(testsupport::readFile(hivePath()));
    int continued = 0;
    for (const QString& line : text) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
        if (line.endsWith(u'\\')) ++continued;
    }
    // A loose bound that does not fix the exact width: 1000 bytes take about 3000 characters,
    // which at 80 a line is nearly 40 lines.
    EXPECT_GT(continued, 10);
    FreshReader fresh;
    ASSERT_TRUE(fresh.reg.OpenKey(kOptionsKey, false));
    EXPECT_EQ(fresh.reg.ReadBinaryData(QStringLiteral("Layout")), data);
    EXPECT_EQ(fresh.reg.GetValueNames(), QStringList({"Layout", "After"}));
}

// Forms a .reg file may hold besides the ones we write.
TEST(RegFileParse, AcceptsRegeditForms)
{
    // A case is one text and the single value to look for in it. The key is given as names below
    // HKEY_CURRENT_USER, and an empty name stands for the default value.
    struct Case
    {
        const char* what;
        QByteArray text;
        QStringList key;
        QString name;
        quint32 type;
        QByteArray data;
    };
    // Ends inside the open key A, so a case can add its value lines directly after it.
    const QByteArray head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n";
    // Data is what the value holds in memory, not its spelling: DWORD:0000001F has to become the
    // bytes 1f 00 00 00, low byte first, and the three continued hex lines the five bytes 1 to 5.
    // Several cases look a key or value up in another case than the file has (p, q, r for P\Q\R),
    // and the key listed twice, as A and a, has to end up as one key holding both values.
    const Case cases[] = {
        {"CRLF and BOM", "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"V\"=\"x\"\r\n",
         {"A"}, "V", RegFile::REG_SZ, RegFile::EncodeString("x")},
        {"continued hex", head + "\"V\"=hex:01,02,\\\n  03,04,\\\n  05\n", {"A"}, "V", RegFile::REG_BINARY,
         QByteArray("\1\2\3\4\5")},
        {"upper-case digits", head + "\"V\"=DWORD:0000001F\n", {"A"}, "V", RegFile::REG_DWORD,
         QByteArray("\x1f\0\0\0", 4)},
        {"hex(1) string", head + "\"V\"=hex(1):61,00,62,00,00,00\n", {"A"}, "V", RegFile::REG_SZ,
         RegFile::EncodeString("ab")},
        {"expandable string kept", head + "\"V\"=hex(2):25,00,00,00\n", {"A"}, "V", RegFile::REG_EXPAND_SZ,
         QByteArray("%\0\0\0", 4)},
        {"other types kept", head + "\"V\"=hex(b):01,00,00,00,00,00,00,00\n", {"A"}, "V", 0xb,
         QByteArray("\1\0\0\0\0\0\0\0", 8)},
        {"comments and blank lines", head + "; a comment\n\n   \n\"V\"=dword:00000002\n", {"A"}, "V",
         RegFile::REG_DWORD, QByteArray("\2\0\0\0", 4)},
        {"default value", head + "@=\"d\"\n", {"A"}, "", RegFile::REG_SZ, RegFile::EncodeString("d")},
        {"spaces around =", head + "\"V\" = \"s\"\n", {"A"}, "V", RegFile::REG_SZ, RegFile::EncodeString("s")},
        {"implied parents", "Windows Registry Editor Version 5.00\n\n[hkey_current_user\\P\\Q\\R]\n\"V\"=\"r\"\n",
         {"p", "q", "r"}, "v", RegFile::REG_SZ, RegFile::EncodeString("r")},
        {"key listed twice", head + "\"W\"=\"1\"\n\n[HKEY_CURRENT_USER\\a]\n\"V\"=\"2\"\n", {"A"}, "V",
         RegFile::REG_SZ, RegFile::EncodeString("2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RegFile::ParseResult r = RegFile::Parse(c.text);
        EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
        // The ASSERT lines leave the whole test, not just this case, because the pointer is used
        // right after; the cases behind a missing key are then not run. SCOPED_TRACE names the
        // case that stopped it.
        const RegFile::RegNode* node = r.root.find(c.key);
        ASSERT_NE(node, nullptr);
        const RegFile::RegValue* v = node->value(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, c.type);
        EXPECT_EQ(v->data, c.data);
        // And written back, it reads the same.
        const RegFile::ParseResult again = RegFile::Parse(RegFile::Serialise(r.root));
        EXPECT_TRUE(again.problems.isEmpty());
        const RegFile::RegNode* node2 = again.root.find(c.key);
        ASSERT_NE(node2, nullptr);
        ASSERT_NE(node2->value(c.name), nullptr);
        EXPECT_EQ(node2->value(c.name)->type, c.type);
        EXPECT_EQ(node2->value(c.name)->data, c.data);
    }
}

// Whatever damage a file has, reading it never fails, and what was read is
// written back in a form that reads without problems and to the same tree.
// Saving keeps each key's written text and writes it anew only when the key
// changed: after any series of changes the text is what writing the same tree
// from scratch gives.
// The encodings other editors write: UTF-16LE with a byte-order mark (the
// registry editor's default), and the older format in the ANSI code page, whose
// string types hold one byte a character.
TEST(RegFileParse, ReadsTheOtherEditorsEncodings)
{
    struct Case
    {
        const char* what;
        QByteArray text;
        QString name;
        quint32 type;
        QByteArray data;
    };
    const QString key = QStringLiteral("[HKEY_CURRENT_USER\\A]\r\n");
    const QString unicodeHead = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n") + key;
    // The first line decides how the rest is read: under REGEDIT4 bytes above 7F are characters of
    // the ANSI code page, while the same bytes under the newer signature would have to be UTF-8.
    const QByteArray ansiHead = "REGEDIT4\r\n\r\n" + key.toLatin1();
    // Mixes letters that Latin-1 has, the euro sign, which it lacks, and a character that needs
    // two UTF-16 units, so that a reader cutting units to a byte or handling them singly fails.
    const QString greeting = QStringLiteral("Gr\u00fc\u00dfe \u20ac \U0001F600");
    // In the older format the string types are widened when read: the five bytes 61,00,62,00,00 of
    // the multi-string become ten, two for each. Plain hex is binary, so its e9,00 has to stay two
    // bytes. Byte 80 has to read as the euro sign, which tells the code page from Latin-1, where
    // 80 is a control character.
    const Case cases[] = {
        {"UTF-16 string", utf16File(unicodeHead + "\"V\"=\"" + greeting + "\"\r\n"), "V", RegFile::REG_SZ,
         RegFile::EncodeString(greeting)},
        {"UTF-16 name", utf16File(unicodeHead + "\"" + greeting + "\"=dword:00000007\r\n"), greeting,
         RegFile::REG_DWORD, QByteArray("\7\0\0\0", 4)},
        {"UTF-16 continued hex", utf16File(unicodeHead + "\"V\"=hex(2):25,00,50,00,\\\r\n  00,00\r\n"), "V",
         RegFile::REG_EXPAND_SZ, QByteArray("%\0P\0\0\0", 6)},
        {"ANSI string", ansiHead + "\"V\"=\"Caf\xe9 \x80\"\r\n", "V", RegFile::REG_SZ,
         RegFile::EncodeString(QStringLiteral("Caf\u00e9 \u20ac"))},
        {"ANSI name", ansiHead + "\"N\xe4me\"=dword:00000002\r\n", QStringLiteral("N\u00e4me"), RegFile::REG_DWORD,
         QByteArray("\2\0\0\0", 4)},
        {"ANSI expandable string", ansiHead + "\"V\"=hex(2):25,e9,00\r\n", "V", RegFile::REG_EXPAND_SZ,
         RegFile::EncodeString(QStringLiteral("%\u00e9"))},
        {"ANSI multi-string", ansiHead + "\"V\"=hex(7):61,00,62,00,00\r\n", "V", RegFile::REG_MULTI_SZ,
         QByteArray("a\0\0\0b\0\0\0\0\0", 10)},
        {"ANSI binary kept", ansiHead + "\"V\"=hex:e9,00\r\n", "V", RegFile::REG_BINARY, QByteArray("\xe9\0", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RegFile::ParseResult r = RegFile::Parse(c.text);
        EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
        const RegFile::RegNode* node = r.root.find({"A"});
        ASSERT_NE(node, nullptr);
        const RegFile::RegValue* v = node->value(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, c.type);
        EXPECT_EQ(v->data, c.data);
        // Written back (UTF-8, the current format), it reads the same.
        const RegFile::ParseResult again = RegFile::Parse(RegFile::Serialise(r.root));
        EXPECT_TRUE(again.problems.isEmpty());
        ASSERT_NE(again.root.find({"A"}), nullptr);
        ASSERT_NE(again.root.find({"A"})->value(c.name), nullptr);
        EXPECT_EQ(again.root.find({"A"})->value(c.name)->data, c.data);
    }
}

// A file as it was written reads back to the same bytes, and keeps doing so
// through changes; the same values in any other form are written anew.
TEST(RegFileSerialise, AFileInTheWrittenFormIsWrittenBackAsItWas)
{
    RegFile::RegNode root;
    RegFile::RegNode& options = root.ensure({"Software", "Velmora", "Morvanta", "Options"});
    options.setValue({"Text", RegFile::REG_SZ, RegFile::EncodeString("a \"quoted\" C:\\path")});
    options.setValue({"", RegFile::REG_SZ, RegFile::EncodeString("default")});
    // The bytes make the number ab00001f. The letters among its digits are needed by the
    // upper-case form below, which would otherwise differ from the written one in the word DWORD
    // alone.
    options.setValue({"Count", RegFile::REG_DWORD, QByteArray("\x1f\0\0\xab", 4)});
    root.ensure({"Software", "Velmora", "Morvanta", "Empty"});
    root.ensure({"Software", "Velmora", "Morvanta", "Other"}).setValue({"N", RegFile::REG_DWORD, QByteArray(4, 1)});
    const QByteArray written = RegFile::Serialise(root);

    RegFile::ParseResult read = RegFile::Parse(written);
    ASSERT_TRUE(read.problems.isEmpty());
    // Compares bytes, not values: a reader that lost the order of values, an empty key or a blank
    // line would pass a comparison by name but fail here.
    EXPECT_EQ(RegFile::Serialise(read.root), written);
    RegFile::RegNode* other = read.root.find({"Software", "Velmora", "Morvanta", "Other"});
    ASSERT_NE(other, nullptr);
    // The same change goes into the tree that was read and the one that was built, and both are
    // written. Only the key Other changes, so the text kept for Options, Empty and the parents has
    // to fit together with newly written text for Other.
    other->setValue({"M", RegFile::REG_DWORD, QByteArray(4, 2)});
    root.find({"Software", "Velmora", "Morvanta", "Other"})->setValue({"M", RegFile::REG_DWORD, QByteArray(4, 2)});
    EXPECT_EQ(RegFile::Serialise(read.root), RegFile::Serialise(root));

    const QByteArray header = "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]\n";
    // Each entry is a replacement in the written text that leaves it valid but no longer the way
    // Serialise spells it. The replacement is made wherever the text matches, so the carriage
    // returns go into all lines, while those built on the header touch Options alone.
    const struct
    {
        const char* what;
        QByteArray from, to;
    } forms[] = {
        {"upper-case DWORD", "dword:ab00001f", "DWORD:AB00001F"},
        {"spaces around =", "\"Count\"=", "\"Count\" = "},
        {"carriage returns", "\n", "\r\n"},
        {"a comment", header, header + "; note\n"},
        {"a value listed twice", header, header + "\"Count\"=dword:00000000\n"},
        {"two blank lines", header + "\"Text\"", "\n" + header + "\"Text\""},
        {"a differently spelled parent", header, "[HKEY_CURRENT_USER\\software\\velmora\\Morvanta\\Options]\n"},
        {"an empty quoted name", "@=", "\"\"="},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        QByteArray text = written;
        text.replace(f.from, f.to);
        // If the layout of the written text changed and a pattern no longer occurred, the
        // replacement would do nothing and the case would pass without testing its form; this
        // stops that.
        ASSERT_NE(text, written);
        const RegFile::ParseResult other = RegFile::Parse(text);
        // The comparison is with the tree's own values and not with the text before the
        // replacement, because a form such as the doubled Count is free to change what the tree
        // holds; what matters is that none of the foreign spelling is written out.
        EXPECT_EQ(RegFile::Serialise(other.root), RegFile::Serialise(rebuilt(other.root)));
    }
}

TEST(RegFileSerialise, KeptTextFollowsEveryChange)
{
    using RegFile::RegNode;
    using RegFile::RegValue;
    const QStringList path = {"Software", "Velmora", "Morvanta", "Options"};
    // Repeats one byte four times, so the number reads the same in either byte order: 3 gives
    // dword:03030303.
    const auto dword = [](const char* name, char byte) {
        return RegValue{QString::fromLatin1(name), RegFile::REG_DWORD, QByteArray(4, byte)};
    };
    // The steps build on each other and their order matters: the removals need what earlier steps
    // added, and the last one uses the result of find without a check, which holds because earlier
    // steps have created the path. Each is a function so that it can be run again on a second
    // tree.
    const struct
    {
        const char* what;
        std::function<void(RegNode& root)> change;
    } steps[] = {
        {"values added", [&](RegNode& r) { r.ensure(path).setValue(dword("A", 1)); r.ensure(path).setValue(dword("B", 2)); }},
        {"a value added after the text was kept", [&](RegNode& r) { r.ensure(path).setValue(dword("C", 3)); }},
        {"a value replaced in its place", [&](RegNode& r) { r.ensure(path).setValue(dword("a", 9)); }},
        {"the same value again", [&](RegNode& r) { r.ensure(path).setValue(dword("B", 2)); }},
        {"a string with escapes", [&](RegNode& r) {
             // Both the name and the text hold a quote and a backslash, so the escapes are needed
             // on both sides of the equals sign.
             r.ensure(path).setValue({"Q\\\"", RegFile::REG_SZ, RegFile::EncodeString("x\"y\\z")});
         }},
        {"a value removed", [&](RegNode& r) { r.ensure(path).removeValue("B"); }},
        {"a subkey added", [&](RegNode& r) { r.ensure(path + QStringList{"Calendar"}).setValue(dword("D", 4)); }},
        {"a value of the root", [&](RegNode& r) { r.setValue(dword("Root", 5)); }},
        {"values cleared", [&](RegNode& r) { r.ensure(path).clearValues(); }},
        {"a value after clearing", [&](RegNode& r) { r.ensure(path).setValue(dword("E", 6)); }},
        {"a subkey removed", [&](RegNode& r) { r.find(path)->removeChild("calendar"); }},
    };
    // Keeps one tree through all steps and writes it after each, so that every change meets text
    // kept from the write before. A change that forgot to drop that text would show up as an old
    // line in the next result.
    RegNode kept; // written after every step
    for (size_t n = 0; n < std::size(steps); ++n) {
        SCOPED_TRACE(steps[n].what);
        steps[n].change(kept);
        RegNode fresh; // the same steps, written once
        // Replays the steps from the first up to this one: for the third step that is steps 0, 1
        // and 2. Nothing is written in between, so this tree has no earlier text it could wrongly
        // reuse.
        for (size_t i = 0; i <= n; ++i) steps[i].change(fresh);
        const QByteArray expected = RegFile::Serialise(fresh);
        EXPECT_EQ(RegFile::Serialise(kept), expected);
        EXPECT_EQ(RegFile::Serialise(RegFile::Parse(expected).root), expected);
    }
}

// A key in the written form (as this program saves it) has its value lines
// only checked when the file is read; they are read when the values are first
// asked for. Whatever a line deep in such a key holds, the key reads as its
// lines read one by one: the same key with a space after its header, which
// keeps it out of the written form.
QByteArray writtenKeyLines(int count)
{
    // Gives the lines of a key without its header or closing blank line: the default value, then
    // four kinds of line in turn. Number 16 gives \"Value16\"=dword:00000010, 5 gives \"Text5\",
    // 10 a name and a text with escapes, 7 an empty text. The tests use such names directly
    // (Value8000, text10001, path\10002), so a change of the pattern or of its period has to be
    // carried over to them.
    QByteArray lines = "@=\"default\"\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 4) {
        case 0: lines += "\"Value" + n + "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0') + '\n'; break;
        case 1: lines += "\"Text" + n + "\"=\"line " + n + "\"\n"; break;
        case 2: lines += "\"Path\\\\" + n + "\"=\"C:\\\\dir\\\"" + n + "\\\"\"\n"; break;
        default: lines += "\"" + n + " and space\"=\"\"\n"; break;
        }
    }
    return lines;
}

void expectSameValues(const RegFile::RegNode& node, const RegFile::RegNode& expected)
{
    // An ASSERT in a helper leaves the helper and not the test that called it. Here it keeps the
    // loop from reaching past the end of the shorter list; the caller goes on with the failure
    // recorded.
    ASSERT_EQ(node.values().size(), expected.values().size());
    int different = 0;
    for (qsizetype i = 0; i < node.values().size(); ++i) {
        const RegFile::RegValue& a = node.values()[i];
        const RegFile::RegValue& b = expected.values()[i];
        if (a.name != b.name || a.type != b.type || a.data != b.data) {
            // Three examples are enough to see what went wrong; without the limit one shifted line
            // would fill the log with thousands of entries. The rest are still counted for the
            // check at the end.
            if (++different <= 3) ADD_FAILURE() << "value " << i << ": " << a.name.toStdString() << " / " << b.name.toStdString();
        }
        // Found by name, however spelled.
        if (node.value(b.name.toUpper()) != &a) ++different;
    }
    EXPECT_EQ(different, 0);
}

// Bytes read as from a file: at most `step` of them a read, and none from
// `failAt` on (-1: never), as a file cut short meanwhile gives them.
class ReadSource : public RegFile::TextSource
{
public:
    ReadSource(const QByteArray& bytes, qint64 step, qint64 failAt = -1)
        : m_bytes(bytes), m_step(step), m_failAt(failAt) {}
    // Turns a pointer into the parsed text into its place in the source, or -1 when the bytes lie
    // elsewhere. This works because both arrays share one buffer: a test that changed its text
    // after making the source would get a buffer of its own, and the addresses would no longer
    // agree.
    qint64 OffsetOf(QByteArrayView bytes) const override
    {
        const qint64 at = bytes.data() - m_bytes.constData();
        return at >= 0 && at + bytes.size() <= m_bytes.size() ? at : -1;
    }
    qint64 ReadAt(qint64 offset, char* into, qint64 size) const override
    {
        // With failAt at 50, a read of 10 bytes at 48 gives 2, and the next one at 50 gives -1.
        // Without failAt, reaching the true end gives 0 instead. So a reader has to tell three
        // results apart: fewer bytes than asked for, the end, and an error.
        const qint64 end = m_failAt >= 0 ? m_failAt : m_bytes.size();
        if (offset >= end && offset < m_bytes.size()) return -1;
        const qint64 n = std::max<qint64>(0, std::min({size, m_step, end - offset}));
        std::memcpy(into, m_bytes.constData() + offset, size_t(n));
        return n;
    }

private:
    const QByteArray m_bytes; // shares the parsed bytes: the same addresses
    const qint64 m_step, m_failAt;
};

// Ways of reading the parsed bytes again apart from them.
const struct
{
    // The first way has a step larger than any text here, so it never cuts a read short. Seven
    // bytes end reads in the middle of names, escapes and numbers. The third gives whole blocks
    // and then errors; the tests place the failure at half the text's length.
    const char* what;
    qint64 step;
    bool failing; // from the middle on
} kSources[] = {
    {"read whole", qint64(1) << 40, false},
    {"read seven bytes at a time", 7, false},
    {"read in blocks, failing half way", 4096, true},
};

TEST(RegFileParse, AKeyReadOnFirstUseReadsAsItsLinesOneByOne)
{
    const QByteArray signature = "Windows Registry Editor Version 5.00\n\n";
    const QByteArray header = "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]";
    const QByteArray other = "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Other]\n\"N\"=dword:00000001\n\n";
    const QByteArray lines = writtenKeyLines(12000);
    const qsizetype deep = lines.indexOf("\"Value8000\"");
    ASSERT_GT(deep, 0);
    // Lines count from 1, so the number is the line feeds before the place, plus one. Signature
    // and blank line, header, default value and Value0 to Value7999 make 8004 line feeds, so the
    // line put in is number 8005.
    const QString deepLine = QString::number((signature + header + '\n' + lines.left(deep)).count('\n') + 1);
    // The line goes in deep in the key, after thousands of lines in the written form, so a check
    // that looks at the beginning alone would miss it. An empty problem means the line is valid,
    // though perhaps not in the written form, and must be read without a report. Names met before
    // and the key listed again test how the values merge.
    const struct
    {
        const char* what;
        QByteArray line; // put in before Value8000
        QByteArray end;  // after the key's lines
        QString problem;
    } cases[] = {
        {"nothing", "", "\n" + other, {}},
        {"a damaged DWORD", "\"Bad\"=dword:12\n", "\n" + other, "line " + deepLine + ": bad value"},
        {"an unknown escape", "\"Esc\"=\"a\\qb\"\n", "\n" + other, "line " + deepLine + ": bad value"},
        {"a name with a tab", "\"Tab\there\"=dword:00000001\n", "\n" + other, "line " + deepLine + ": bad value"},
        {"invalid UTF-8", "\"S\"=\"\xc3\x28\"\n", "\n" + other, "line " + deepLine + ": not text"},
        {"an unclosed quote", "\"Open\"=\"abc\n", "\n" + other, "line " + deepLine + ": bad value"},
        {"a name met before, spelled otherwise", "\"VALUE8\"=dword:00000077\n", "\n" + other, {}},
        {"the default value again", "@=\"again\"\n", "\n" + other, {}},
        {"a name met before, last in the key", "", "\"text5\"=\"last\"\n\n" + other, {}},
        {"a hex value", "\"Bin\"=hex:01,02,\\\n  03\n", "\n" + other, {}},
        {"a DWORD in upper case", "\"Upper\"=dword:0000ABCD\n", "\n" + other, {}},
        {"spaces around =", "\"Spaced\" = \"x\"\n", "\n" + other, {}},
        {"a comment", "; note\n", "\n" + other, {}},
        {"a carriage return", "\"Cr\"=dword:00000001\r\n", "\n" + other, {}},
        {"a text beyond ASCII", "\"Accent\"=\"caf\xc3\xa9\"\n", "\n" + other, {}},
        {"a name beyond ASCII", "\"Caf\xc3\xa9\"=dword:00000001\n", "\n" + other, {}},
        {"a NUL in a text", QByteArray("\"Nul\"=\"a\0b\"\n", 12), "\n" + other, "line " + deepLine + ": not text"},
        {"a byte beyond ASCII ending the line", "\"Last\"=\"abc\xe9\n", "\n" + other, "line " + deepLine + ": not text"},
        {"a carriage return after a text", "\"Crt\"=\"x\"\r\n", "\n" + other, {}},
        {"an empty quoted name", "\"\"=\"empty\"\n", "\n" + other, {}},
        {"a blank line", "\n", "\n" + other, {}},
        {"no blank line at the end", "", "", {}},
        {"the key again later", "", "\n" + other + header + "\n\"Value4\"=dword:00000004\n\"Later\"=\"x\"\n\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray keyLines = lines;
        keyLines.insert(deep, c.line);
        const QByteArray text = signature + header + '\n' + keyLines + c.end;
        // The space after the header changes no line number, so the problems of the two readings
        // can be compared word for word as well as their values.
        const QByteArray lineByLine = signature + header + " \n" + keyLines + c.end;
        const RegFile::ParseResult read = RegFile::Parse(text);
        const RegFile::ParseResult expected = RegFile::Parse(lineByLine);
        EXPECT_EQ(read.problemCount, c.problem.isEmpty() ? 0 : 1);
        EXPECT_EQ(read.problems, expected.problems);
        if (!c.problem.isEmpty()) EXPECT_EQ(read.problems.value(0), c.problem);
        const RegFile::RegNode* options = read.root.find({"Software", "Velmora", "Morvanta", "Options"});
        const RegFile::RegNode* expectedOptions = expected.root.find({"Software", "Velmora", "Morvanta", "Options"});
        ASSERT_TRUE(options && expectedOptions);
        expectSameValues(*options, *expectedOptions);
        // What is kept of the file's text is what writing the values gives,
        // and keys in the written form are written back as they were.
        const QByteArray written = RegFile::Serialise(read.root);
        EXPECT_EQ(written, RegFile::Serialise(rebuilt(read.root)));
        // Only the untouched key can be expected back byte for byte; the other cases may hold
        // spellings or doubled names that writing replaces.
        if (QByteArray(c.what) == "nothing") EXPECT_TRUE(written.endsWith(header + '\n' + keyLines + c.end));
        // Read again with the same bytes also to be had apart (as from the
        // mapped file): the same problems, values and written text, written
        // before the values are first asked for.
        for (const auto& way : kSources) {
            SCOPED_TRACE(way.what);
            // Half way through the text comes before the line put in at about two thirds of the
            // key, so for the failing source that line and all after it cannot be had from the
            // source, and the results still have to be the same.
            const auto source = std::make_shared<ReadSource>(text, way.step, way.failing ? text.size() / 2 : -1);
            const RegFile::ParseResult through = RegFile::Parse(text, {}, source);
            EXPECT_EQ(through.problems, read.problems);
            EXPECT_EQ(through.problemCount, read.problemCount);
            EXPECT_EQ(RegFile::Serialise(through.root), written);
            const RegFile::RegNode* throughOptions = through.root.find({"Software", "Velmora", "Morvanta", "Options"});
            ASSERT_TRUE(throughOptions);
            expectSameValues(*throughOptions, *expectedOptions);
        }
    }
}

// A key of megabytes read with its bytes to be had apart has its names looked
// through apart from the rest of the reading (on a thread of its own): written
// back, it is the file's text when its names are all different, and what
// writing its values gives when one is there twice, whatever is done first.
TEST(RegFileParse, ALargeKeyReadFromASourceIsWrittenAsItsValuesGive)
{
    const QByteArray signature = "Windows Registry Editor Version 5.00\n\n";
    const QByteArray header = "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Big]";
    const QByteArray other = "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Other]\n\"N\"=dword:00000001\n\n";
    const QByteArray lines = writtenKeyLines(48000);
    // The text has to be well over a size at which reading the names separately is worthwhile; if
    // the generated lines became shorter, this stops the test from passing on a small key.
    ASSERT_GT(lines.size(), 1 << 20);
    const qsizetype deep = lines.indexOf("\"Value40000\"");
    ASSERT_GT(deep, 0);
    const struct
    {
        const char* what;
        QByteArray line; // put in before Value40000
    } cases[] = {
        {"names all different", ""},
        {"a name there twice, spelled otherwise", "\"VALUE8\"=dword:00000077\n"},
        {"the default value twice", "@=\"again\"\n"},
    };
    // What happens first to the key after parsing: its text is written, one value is looked up, or
    // the whole result is destroyed.
    enum class First { Write, ReadAValue, Drop };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray keyLines = lines;
        keyLines.insert(deep, c.line);
        const QByteArray text = signature + header + '\n' + keyLines + '\n' + other;
        // Read line by line and without a source, once for each case, outside the loops over the
        // orders and sources, since all of those have to give this same result.
        const RegFile::ParseResult expected = RegFile::Parse(signature + header + " \n" + keyLines + '\n' + other);
        const QByteArray expectedText = RegFile::Serialise(expected.root);
        for (const First first : {First::Write, First::ReadAValue, First::Drop}) {
            for (const auto& way : kSources) {
                SCOPED_TRACE(way.what);
                SCOPED_TRACE(int(first));
                const auto source = std::make_shared<ReadSource>(text, way.step, way.failing ? text.size() / 2 : -1);
                // Held in an optional so that it can be destroyed at a chosen moment, while the
                // text and the source it was read from are still there.
                std::optional<RegFile::ParseResult> through = RegFile::Parse(text, {}, source);
                // Dropped while its names may still be looked through.
                if (first == First::Drop) {
                    through.reset();
                    continue;
                }
                EXPECT_EQ(through->problemCount, 0);
                const RegFile::RegNode* big = through->root.find({"Software", "Velmora", "Morvanta", "Big"});
                ASSERT_TRUE(big);
                // Value8 is among the generated lines, so it is there in each case. In the second
                // case VALUE8 is the same name once more, and asking for it makes the reader
                // settle the doubled name before anything is written.
                if (first == First::ReadAValue) EXPECT_NE(big->value("value8"), nullptr);
                const QByteArray written = RegFile::Serialise(through->root);
                EXPECT_EQ(written, expectedText);
                if (c.line.isEmpty()) EXPECT_TRUE(written.endsWith(header + '\n' + keyLines + '\n' + other));
                expectSameValues(*big, *expected.root.find({"Software", "Velmora", "Morvanta", "Big"}));
            }
        }
    }
}

// Each change, made as the first use of a key read on first use, leaves the
// key as the same change leaves the key read line by line.
TEST(RegFileParse, AKeyReadOnFirstUseFollowsAChangeMadeFirst)
{
    using RegFile::RegNode;
    using RegFile::RegValue;
    const QStringList path = {"Software", "Velmora", "Morvanta", "Options"};
    const QByteArray header = "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]";
    const QByteArray lines = writtenKeyLines(12000) + "\n";
    // Names Text10001 in another case, so the change has to find the value already there, far into
    // the key, and not add a second one.
    const RegValue changed{"text10001", RegFile::REG_SZ, RegFile::EncodeString("changed")};
    // The checks inside the functions run on both trees, so the results of setValue, removeValue
    // and clearValues are compared too: true when something changed, false when a value was set to
    // what it already held or a missing one was removed. Value16 holds 16, the bytes 10 00 00 00.
    const struct
    {
        const char* what;
        std::function<void(RegNode& key)> change;
    } changes[] = {
        {"a value read", [](RegNode& key) { ASSERT_NE(key.value("VALUE11996"), nullptr); }},
        {"a value replaced deep in the key", [&](RegNode& key) { EXPECT_TRUE(key.setValue(changed)); }},
        {"a value set as it is", [](RegNode& key) {
             EXPECT_FALSE(key.setValue({"Value16", RegFile::REG_DWORD, QByteArray("\x10\0\0\0", 4)}));
         }},
        {"a value added", [](RegNode& key) { EXPECT_TRUE(key.setValue({"New", RegFile::REG_DWORD, QByteArray(4, 7)})); }},
        {"a value removed", [](RegNode& key) { EXPECT_TRUE(key.removeValue("path\\10002")); }},
        {"a missing value removed", [](RegNode& key) { EXPECT_FALSE(key.removeValue("Missing")); }},
        {"the values cleared", [](RegNode& key) { EXPECT_TRUE(key.clearValues()); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        RegFile::ParseResult read = RegFile::Parse(header + '\n' + lines);
        RegFile::ParseResult expected = RegFile::Parse(header + " \n" + lines);
        ASSERT_TRUE(read.problems.isEmpty() && expected.problems.isEmpty());
        // Nothing has asked for the key's values yet, so the change itself is their first use. The
        // tree read line by line gets the same change and serves as the measure.
        c.change(*read.root.find(path));
        c.change(*expected.root.find(path));
        expectSameValues(*read.root.find(path), *expected.root.find(path));
        EXPECT_EQ(RegFile::Serialise(read.root), RegFile::Serialise(rebuilt(expected.root)));
        // A copy made before the first use reads as the key does.
        const RegFile::ParseResult again = RegFile::Parse(RegFile::Serialise(read.root));
        // Copies the node before any of its values has been asked for, so the copy has to be able
        // to read them by itself later.
        const RegNode copy = *again.root.find(path);
        expectSameValues(copy, *read.root.find(path));
    }
}

// The file's text kept as pieces is compared with what is on disk; every slice
// of it matches exactly the bytes of the joined text, across piece boundaries.
TEST(RegFileText, PiecesCompareAsTheirJoinedText)
{
    RegFile::FileText text;
    // The pieces end inside a word and at a line end, one of them is empty and the last is a
    // single byte, so slices begin, end and pass over borders of each kind.
    for (const char* piece : {"Wind", "", "ows\n", "[k]\n\"a\"=\"1\"\n\n", "x"}) text.append(QByteArray(piece));
    const QByteArray joined = "Windows\n[k]\n\"a\"=\"1\"\n\nx";
    ASSERT_EQ(text.joined(), joined);
    ASSERT_EQ(text.size(), joined.size());
    EXPECT_TRUE(text == joined);
    EXPECT_FALSE(text == joined.chopped(1));
    EXPECT_FALSE(text == joined + 'x');
    // Runs through all 276 slices of the 22 bytes, including the empty slice at each place and at
    // the very end, which has to match as well.
    for (qsizetype at = 0; at <= joined.size(); ++at) {
        for (qsizetype n = 0; at + n <= joined.size(); ++n) {
            const QByteArray slice = joined.mid(at, n);
            EXPECT_TRUE(text.matches(at, slice)) << at << "+" << n;
            for (qsizetype i = 0; i < n; ++i) {
                QByteArray other = slice;
                // Flipping one bit makes a byte that surely differs. Trying each place in turn
                // shows that no byte is skipped where a comparison moves from one piece to the
                // next.
                other[i] = char(other[i] ^ 0x20);
                EXPECT_FALSE(text.matches(at, other)) << at << "+" << n << " byte " << i;
            }
        }
        // The slice is right up to the end of the text and then one byte too long: the answer has
        // to be no, without looking for a piece that is not there.
        EXPECT_FALSE(text.matches(at, joined.mid(at) + 'x')) << "past the end from " << at;
    }
    EXPECT_TRUE(RegFile::FileText() == QByteArrayView());
}

TEST(RegFileParse, AnyDamageReadsAndWritesBackCleanly)
{
    RegFile::RegNode root;
    RegFile::RegNode& options = root.ensure({"Software", "Velmora", "Morvanta", "Options"});
    options.setValue({"Text", RegFile::REG_SZ, RegFile::EncodeString("a \"quoted\" C:\\path")});
    // The line break makes this value a byte list in the file, so the damage below also falls on a
    // string stored as hex. The 200 bytes of Layout add lines that are continued.
    options.setValue({"Lines", RegFile::REG_SZ, RegFile::EncodeString("one\ntwo")});
    options.setValue({"Count", RegFile::REG_DWORD, QByteArray("\x1f\0\0\0", 4)});
    options.setValue({"", RegFile::REG_SZ, RegFile::EncodeString("default")});
    root.ensure({"Software", "Velmora", "Morvanta", "Empty"});
    QByteArray layout;
    for (int i = 0; i < 200; ++i) layout.append(char(i));
    root.ensure({"Software", "Velmora", "Morvanta", "MainForm"}).setValue({"Layout", RegFile::REG_BINARY, layout});
    const QByteArray base = RegFile::Serialise(root);
    ASSERT_TRUE(RegFile::Parse(base).problems.isEmpty());

    // The fixed seed gives the same random numbers in each run, so the round named in a failure
    // can be looked at again.
    QRandomGenerator rng(20240601);
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = base;
        // One to three damages on top of each other: a byte overwritten, up to 40 removed, up to 8
        // equal ones put in, or the rest cut off. The text can become empty on the way, and then
        // the loop has to stop, because bounded needs a limit above zero.
        for (int n = 1 + rng.bounded(3); n > 0 && !text.isEmpty(); --n) {
            const auto at = qsizetype(rng.bounded(int(text.size())));
            switch (rng.bounded(4)) {
            case 0: text[at] = char(rng.bounded(256)); break;
            case 1: text.remove(at, 1 + rng.bounded(40)); break;
            case 2: text.insert(at, QByteArray(1 + rng.bounded(8), char(rng.bounded(256)))); break;
            default: text.truncate(at); break;
            }
        }
        const RegFile::ParseResult read = RegFile::Parse(text);
        const QByteArray written = RegFile::Serialise(read.root);
        // What the reader kept of the file's own text is what writing gives.
        ASSERT_EQ(written, RegFile::Serialise(rebuilt(read.root))) << "round " << round;
        const RegFile::ParseResult again = RegFile::Parse(written);
        // Reports are expected from reading the damaged text, so they are not looked at there.
        // What was written from it has to be free of them, and writing it a second time has to
        // change nothing, or each later save could alter the file further.
        ASSERT_TRUE(again.problems.isEmpty()) << "round " << round << ": " << again.problems.join('\n').toStdString();
        ASSERT_EQ(RegFile::Serialise(again.root), written) << "round " << round;
    }
}

// ---- damaged files --------------------------------------------------------------

struct Damage
{
    // Also becomes the name of the test after other characters are replaced by underscores, so two
    // entries must still differ then.
    const char* what;
    QByteArray text;
    const char* reported;  // part of the report naming the first bad line
    QStringList kept;      // values of Options that must survive
    QStringList dropped;   // values that must not appear in Options
};

const QByteArray kHead = "Windows Registry Editor Version 5.00\n\n" + kFileKey + "\n\"Before\"=dword:00000001\n";
const QByteArray kTail = "\"After\"=dword:00000002\n";

std::vector<Damage> damages()
{
    const QByteArray other = "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Other]\n";
    return {
        {"bad hex", kHead + "\"Bin\"=hex:01,zz,03\n" + kTail, "line 5", {"Before", "After"}, {"Bin"}},
        {"short dword", kHead + "\"D\"=dword:0001\n" + kTail, "line 5", {"Before", "After"}, {"D"}},
        {"unknown escape", kHead + "\"S\"=\"a\\qb\"\n" + kTail, "line 5", {"Before", "After"}, {"S"}},
        {"unclosed quote", kHead + "\"S\"=\"abc\n" + kTail, "line 5", {"Before", "After"}, {"S"}},
        {"deletion entry", kHead + "\"S\"=-\n" + kTail, "line 5", {"Before", "After"}, {"S"}},
        {"unknown line", kHead + "Foo=Bar\n" + kTail, "line 5", {"Before", "After"}, {}},
        {"binary junk", kHead + QByteArray("\x00\xff\xfe\x80junk\x00\x01", 11) + "\n" + kTail, "line 5",
         {"Before", "After"}, {}},
        {"invalid UTF-8", kHead + "\"S\"=\"\xc3\x28\"\n" + kTail, "line 5", {"Before", "After"}, {"S"}},
        {"huge line", kHead + "\"Big\"=\"" + QByteArray(9 << 20, 'x') + "\"\n" + kTail, "line 5",
         {"Before", "After"}, {"Big"}},
        {"wrong file header", "REGEDIT5\n\n" + kFileKey + "\n\"Before\"=dword:00000001\n" + kTail, "line 1",
         {"Before", "After"}, {}},
        {"UTF-16 with a bad line",
         utf16File(QString::fromLatin1(kHead + "garbage \xe9\n" + kTail).replace("\n", "\r\n")), "line 5",
         {"Before", "After"}, {}},
        {"UTF-16 with an unpaired surrogate",
         utf16File(QString::fromLatin1(kHead + "\"S\"=\"a") + QChar(0xD800) + QString::fromLatin1("\"\n" + kTail)),
         "line 5", {"Before", "After"}, {"S"}},
        {"older format with a bad line", "REGEDIT4\n\n" + kFileKey + "\n\"Before\"=dword:00000001\n" + QByteArray("\x81\x00junk\n", 7) + kTail,
         "line 5", {"Before", "After"}, {}},
        {"empty file", QByteArray(), "empty", {}, {}},
        {"cut in a value", kHead + "\"After\"=dword:000", "line 5", {"Before"}, {"After"}},
        {"cut in continued hex", kHead + "\"Bin\"=hex:01,02,\\\n", "line 5", {"Before"}, {"Bin"}},
        {"continued hex cut by a header", kHead + "\"Bin\"=hex:01,02,\\\n" + other + "\"InOther\"=dword:00000003\n",
         "line 5", {"Before"}, {"Bin", "InOther"}},
        {"broken header drops its values",
         kHead + "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Broken\n\"Lost\"=dword:00000005\n" + other
             + "\"InOther\"=dword:00000003\n",
         "line 5", {"Before"}, {"Lost", "InOther"}},
        {"another root", kHead + "[HKEY_LOCAL_MACHINE\\Software]\n\"Foreign\"=dword:00000001\n", "line 5",
         {"Before"}, {"Foreign"}},
        {"value before any key", "Windows Registry Editor Version 5.00\n\"Orphan\"=dword:00000001\n" + kFileKey
             + "\n" + kTail,
         "line 2", {"After"}, {"Orphan"}},
    };
}

// googletest finds this function through the type of its argument and uses it in messages; without
// it the parameter would be shown as the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.what;
}

// The fixture already brings googletest's Test as its base, so only the parameter interface is
// added; TestWithParam would bring in a second Test.
class RegistryDamage : public RegistryFixture, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(RegistryDamage, ReadsWhatIsValidReportsOnceAndKeepsACopy)
{
    const Damage& d = GetParam();
    ASSERT_TRUE(testsupport::writeFile(hivePath(), d.text));

    for (int pass = 0; pass < 3; ++pass) { // each routine opens its own object
        TRegistry reg;
        // An empty file has no key that could be opened; the probe after the loop makes sure that
        // this file is read too.
        if (d.kept.isEmpty()) continue;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
        for (const QString& name : d.kept) EXPECT_TRUE(reg.ValueExists(name)) << name.toStdString();
        for (const QString& name : d.dropped) EXPECT_FALSE(reg.ValueExists(name)) << name.toStdString();
    }
    TRegistry probe;
    probe.KeyExists(kOptionsKey);
    // Up to three objects have opened the key and a fourth has asked for it, yet there is a single
    // report: a damaged file is not told again for each object that uses it.
    ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
    EXPECT_TRUE(reports[0].contains(QLatin1String(d.reported))) << reports[0].toStdString();
    EXPECT_EQ(testsupport::readFile(hivePath()), d.text) << "reading never rewrites the file";
    EXPECT_FALSE(QFileInfo::exists(hivePath() + ".damaged")) << "no copy until something is saved";

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    // The first save replaces the damaged text with what could be read, so the original bytes have
    // to be in the copy by then. From here on the settings file itself reads without problems.
    reg.WriteInteger(QStringLiteral("New"), 9);

    EXPECT_EQ(testsupport::readFile(hivePath() + ".damaged"), d.text);
    EXPECT_TRUE(RegFile::Parse(testsupport::readFile(hivePath())).problems.isEmpty());
    FreshReader fresh;
    ASSERT_TRUE(fresh.reg.OpenKey(kOptionsKey, false));
    // Checks names and order together: the values that survived stand as they did, and the new one
    // comes last. For the empty file New is the only name.
    EXPECT_EQ(fresh.reg.GetValueNames(), d.kept + QStringList{"New"});
    if (d.kept.contains("Before")) {
        EXPECT_EQ(fresh.reg.ReadInteger("Before"), 1);
    }
    if (d.kept.contains("After")) {
        EXPECT_EQ(fresh.reg.ReadInteger("After"), 2);
    }
    EXPECT_EQ(reports.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Variants, RegistryDamage, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             QString name = QString::fromLatin1(info.param.what);
                             // googletest accepts only letters, digits and underscores in these
                             // names: \"UTF-16 with a bad line\" becomes UTF_16_with_a_bad_line.
                             name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return name.toStdString();
                         });

TEST_F(RegistryFixture, EachDamageKeepsItsOwnCopy)
{
    const QByteArray first = kHead + "\"Bin\"=hex:zz\n";
    const QByteArray second = kHead + "\"D\"=dword:1\n";
    ASSERT_TRUE(testsupport::writeFile(hivePath(), first));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    reg.WriteInteger(QStringLiteral("New"), 1);
    reg.WriteInteger(QStringLiteral("Newer"), 2); // one copy per damage, not per save
    // Replaced from outside while reg still has the key open and holds the values of the first
    // file. The next write has to notice this, keep the new damage in a copy of its own and build
    // on the new content.
    ASSERT_TRUE(testsupport::writeFile(hivePath(), second));
    reg.WriteInteger(QStringLiteral("Newest"), 3);

    EXPECT_EQ(testsupport::readFile(hivePath() + ".damaged"), first);
    EXPECT_EQ(testsupport::readFile(hivePath() + ".damaged.2"), second);
    EXPECT_FALSE(QFileInfo::exists(hivePath() + ".damaged.3"));
    EXPECT_EQ(reportsWith("is damaged"), 1) << "a file's damage is told once per run";
    // New and Newer went with the first file: the write started from what the second file holds
    // and did not bring back values remembered from before.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Before", "Newest"}));
}

// ---- files that cannot be read or written -------------------------------------------

TEST_F(RegistryFixture, UnreadableSettingsAreReportedAndNeverReplaced)
{
    // Gives the owner access again, so that the folder of the third case can be entered and
    // removed afterwards. It is called on both ways out of a case, also when the case could not be
    // set up.
    const auto restore = [](const QString& folder) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    struct Case
    {
        const char* what;
        std::function<bool(const QString& folder)> spoil; // false: cannot be set up here
    };
    const Case cases[] = {
        {"folder is a file", [](const QString& folder) { return testsupport::writeFile(folder, "not a folder"); }},
        {"file is a folder", [](const QString& folder) { return QDir().mkpath(folder + "/registry.reg"); }},
        {"folder without permissions", [](const QString& folder) {
             // The content is valid and holds V, so a later answer that V does not exist comes
             // from the missing access and not from a damaged or empty file.
             testsupport::writeFile(folder + "/registry.reg",
                                    "Windows Registry Editor Version 5.00\n\n" + kFileKey + "\n\"V\"=dword:00000001\n");
             QFile::setPermissions(folder, QFileDevice::Permissions());
             return !QFile(folder + "/registry.reg").open(QIODevice::ReadOnly); // privileged users read anyway
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a home of its own that lasts for one turn of the loop, so what one case
        // spoils cannot affect the next. The list of reports belongs to the fixture and lives
        // longer, so it is cleared by hand.
        testsupport::ScopedTestHome caseHome;
        reports.clear();
        const QString folder = caseHome.configDir() + "/Velmora";
        if (!c.spoil(folder)) {
            restore(folder);
            continue;
        }

        TRegistry reg;
        // Calls with a bool result answer false, while writing and deleting throw, so a change
        // that was not saved cannot go unnoticed. All of these calls together leave one report.
        EXPECT_FALSE(reg.OpenKey(kOptionsKey, false));
        EXPECT_FALSE(reg.KeyExists(kProductKey));
        EXPECT_FALSE(reg.OpenKey(kOptionsKey, true)) << "cannot be created";
        EXPECT_THROW(reg.WriteInteger(QStringLiteral("V"), 2), ERegistryException);
        EXPECT_THROW(reg.DeleteKey(kProductKey), ERegistryException);
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("V")));
        EXPECT_EQ(reportsWith("Cannot read the settings file"), 1) << reports.join('\n').toStdString();
        restore(folder);
    }
}

TEST_F(RegistryFixture, FailedSaveThrowsAndChangesNothing)
{
    // The settings file is a link into a folder that does not exist: there is no
    // file to read, and none can be saved.
    QDir().mkpath(home.configDir() + "/Velmora");
    // The link's own folder exists but the one it points into does not, so opening the file finds
    // nothing, as on a first start, and the trouble begins with the save.
    ASSERT_TRUE(QFile::link(home.configDir() + "/missing/registry.reg", hivePath()));
    TRegistry reg;
    EXPECT_THROW(reg.WriteInteger(QStringLiteral("V"), 1), ERegistryException);
    // The value must not stay in memory after the failed save, or this process would go on showing
    // a setting that no file holds.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("V")));
    EXPECT_FALSE(reg.OpenKey(kOptionsKey, true));
    EXPECT_FALSE(reg.KeyExists(kOptionsKey));
    // The write told its failure by the exception and added no report. OpenKey can only answer
    // false, so the one report is the place where its reason is given.
    EXPECT_EQ(reports.size(), 1) << "OpenKey tells why it failed";
}

TEST_F(RegistryFixture, ANewSettingsFileIsThisUsersAloneWhateverTheUmask)
{
    // With mask 0 nothing is taken away from the mode asked for at creation, so a file or folder
    // made without an explicit mode would be open to others. 022 is a usual setting.
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        SCOPED_TRACE(mask);
        // Folder, settings file and lock file all have to be created anew in each turn, or the
        // second mask would be tested on what the first one left.
        QDir(home.configDir() + "/Velmora").removeRecursively();
        {
            testsupport::ScopedUmask umask(mask);
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
            reg.WriteString(QStringLiteral("Language"), QStringLiteral("Russian"));
        }
        EXPECT_EQ(PrivateFiles::ModeOf(home.configDir() + "/Velmora"), 0700u);
        EXPECT_EQ(PrivateFiles::ModeOf(hivePath()), 0600u);
        EXPECT_EQ(PrivateFiles::ModeOf(hivePath() + ".lock"), 0600u);
    }
    // A file the user opened up keeps its mode through later saves.
    ASSERT_TRUE(PrivateFiles::SetMode(hivePath(), 0644));
    {
        // Under mask 0 both mistakes would show: a save that sets the mode of a new file again
        // would give 0600, and one that creates a file with the usual default would give 0666.
        testsupport::ScopedUmask umask(0);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteString(QStringLiteral("Language"), QStringLiteral("English"));
    }
    EXPECT_EQ(PrivateFiles::ModeOf(hivePath()), 0644u);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("|").toStdString();
}

// ---- other processes ------------------------------------------------------------

class RegistryProcesses : public RegistryFixture
{
protected:
    // Starts the helper program and returns without waiting, so that several can run at once. Its
    // error output goes to that of the test. The caller owns the process; destroying a QProcess
    // that is still running kills it.
    static std::unique_ptr<QProcess> startWriter(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(REGISTRY_WRITER), args);
        return p;
    }
    static void finish(QProcess& p)
    {
        // Five minutes is a limit for a process that hangs, not a measure of speed. If it is
        // reached, the exit checks are left out, as there is no result yet.
        ASSERT_TRUE(p.waitForFinished(300000)) << "writer did not finish";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    static void run(const QStringList& args)
    {
        auto p = startWriter(args);
        finish(*p);
    }
};

TEST_F(RegistryProcesses, ConcurrentWritersLoseNothing)
{
    const int kWriters = 3, kEach = 120, kOwn = 100;
    std::vector<std::unique_ptr<QProcess>> writers;
    // All writers are started before this process begins its own writes, so that their saves meet.
    // Each has its own prefix, so a missing name tells whose change was overwritten.
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(startWriter({"write-many", kOptionsKey, QStringLiteral("P%1_").arg(w), QString::number(kEach)}));
    for (int i = 0; i < kOwn; ++i) {
        // A new object for each write, so each one opens the key again while the others are
        // changing the file.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger(QStringLiteral("Own_%1").arg(i), i);
    }
    for (auto& w : writers) finish(*w);

    auto check = [&](TRegistry& reg) {
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
        // 3 times 120 values and 100 of its own make 460. The number alone would not show a lost
        // value replaced by a wrong one, so each name and its content are checked as well.
        EXPECT_EQ(reg.GetValueNames().size(), kWriters * kEach + kOwn);
        for (int w = 0; w < kWriters; ++w)
            for (int i = 0; i < kEach; ++i) {
                const QString name = QStringLiteral("P%1_%2").arg(w).arg(i);
                ASSERT_TRUE(reg.ValueExists(name)) << name.toStdString();
                EXPECT_EQ(reg.ReadInteger(name), i);
            }
        for (int i = 0; i < kOwn; ++i) EXPECT_EQ(reg.ReadInteger(QStringLiteral("Own_%1").arg(i)), i);
    };
    TRegistry own;
    // Checked twice: through this process's own view, which has to have taken in the others'
    // changes, and through a fresh reader.
    check(own);
    FreshReader fresh;
    check(fresh.reg);
    EXPECT_TRUE(RegFile::Parse(testsupport::readFile(hivePath())).problems.isEmpty());
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

TEST_F(RegistryProcesses, ChangesOfOtherProcessesAreSeenByTheNextRead)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    reg.WriteString(QStringLiteral("Mine"), QStringLiteral("1"));
    ASSERT_EQ(reg.ReadString(QStringLiteral("Mine")), QStringLiteral("1"));

    run({"set-string", kOptionsKey, "Mine", "2"});
    EXPECT_EQ(reg.ReadString(QStringLiteral("Mine")), QStringLiteral("2"));
    run({"set-string", kOptionsKey, "Theirs", "x"});
    // This object has not read anything since the other process added Theirs, so the write itself
    // has to take in the file's present state before it saves.
    reg.WriteString(QStringLiteral("Later"), QStringLiteral("3")); // must not drop "Theirs"
    FreshReader fresh;
    ASSERT_TRUE(fresh.reg.OpenKey(kOptionsKey, false));
    EXPECT_EQ(fresh.reg.GetValueNames(), QStringList({"Mine", "Theirs", "Later"}));

    // Rewritten in place at once, keeping size and inode: only the content tells.
    for (char digit = '3'; digit <= '9'; ++digit) {
        QByteArray text = testsupport::readFile(hivePath());
        const qsizetype at = text.indexOf("\"Mine\"=\"");
        ASSERT_GE(at, 0);
        // The text searched for is 8 characters long, so the digit of the value stands at offset
        // 8. One digit replaces another, which keeps the size, and the seven changes follow each
        // other so quickly that their time stamps may be equal.
        text[at + 8] = digit;
        ASSERT_TRUE(testsupport::writeFile(hivePath(), text));
        EXPECT_EQ(reg.ReadString(QStringLiteral("Mine")), QString(QChar(digit)));
    }

    run({"delete-key", kOptionsKey});
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Mine")));
    EXPECT_FALSE(reg.KeyExists(kOptionsKey));
    // Deleting Options leaves its parent in place, although that key holds no values of its own.
    EXPECT_TRUE(reg.KeyExists(kProductKey));
    QFile::remove(hivePath());
    EXPECT_FALSE(reg.KeyExists(kProductKey)) << "the file removed";
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

// After its own save the store does not read a large file back to be sure
// nobody changed it within the time stamps' granularity; a change made right
// after the save still shows at the next read.
TEST_F(RegistryFixture, ItsOwnSaveIsTrustedUntilSomebodyTouchesTheFile)
{
    RegistryHive hive;
    TRegistry reg(hive);
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    reg.WriteString(QStringLiteral("Mine"), QStringLiteral("1"));
    // Taken after the save, so the count already includes whatever comparing the save itself did.
    // The three reads that follow must not add to it.
    const quint64 compares = hive.CompareCount();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reg.ReadString(QStringLiteral("Mine")), QStringLiteral("1"));
    EXPECT_EQ(hive.CompareCount(), compares);

    QByteArray text = testsupport::readFile(hivePath());
    const qsizetype at = text.indexOf("\"Mine\"=\"1\"");
    ASSERT_GE(at, 0);
    text[at + 8] = '2';
    // Opened for reading and writing, the file is not cut to zero first, so the new bytes go over
    // the old ones. Neither size nor inode gives the change away.
    QFile file(hivePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // in place: the same inode and size
    ASSERT_EQ(file.write(text), text.size());
    file.close();
    EXPECT_EQ(reg.ReadString(QStringLiteral("Mine")), QStringLiteral("2"));
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

// Another process killed at any moment of its saves of a file of megabytes: the
// file is always a whole one, the last save or the one before, never cut off.
TEST_F(RegistryProcesses, AKillDuringASaveNeverLeavesAPartFile)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\Big"), true));
        TRegistryBatch batch;
        // 40000 lines of about 75 bytes make some 3 MB, so that a save takes long enough for a
        // kill to fall into the middle of it.
        for (int i = 0; i < 40000; ++i) reg.WriteString(QStringLiteral("Value%1").arg(i), QString(60, u'x'));
        batch.Commit();
    }
    const QByteArray first = testsupport::readFile(hivePath());
    qint64 lastSeen = 0;
    // The counter the file holds, once a save has put it there.
    const auto counterIn = [](const RegFile::ParseResult& parsed) -> std::optional<qint64> {
        const RegFile::RegNode* options = parsed.root.find({"Software", "Velmora", "Morvanta", "Options"});
        if (!options || !options->value("Counter")) return std::nullopt;
        bool number = false;
        const qint64 counter = RegFile::DecodeString(options->value("Counter")->data).toLongLong(&number);
        if (!number) return -1;
        return counter;
    };
    // A writer saving over and over is killed once `beforeKill` returns;
    // the file must then be whole: either as it was or with a whole save.
    const auto killAndCheck = [&](const std::function<void()>& beforeKill) {
        auto writer = startWriter({"save-forever", kOptionsKey, "Counter"});
        // The process has to be running before its id is used. Without a process the id is 0, and
        // kill with 0 sends the signal to the whole process group, this test included.
        ASSERT_TRUE(writer->waitForStarted());
        beforeKill();
        ::kill(pid_t(writer->processId()), SIGKILL);
        // Waits until the killed process is gone, so that the file read next is its final state.
        ASSERT_TRUE(writer->waitForFinished(60000));
        const QByteArray text = testsupport::readFile(hivePath());
        const RegFile::ParseResult parsed = RegFile::Parse(text);
        EXPECT_EQ(parsed.problemCount, 0) << parsed.problems.join('\n').toStdString();
        // The writer changes a key that stands behind the large one, so the file has to begin with
        // exactly the bytes it had before. A part file would fail here or in the parse above.
        ASSERT_TRUE(text.startsWith(first)) << "the large key as it was";
        const RegFile::RegNode* big = parsed.root.find({"Software", "Velmora", "Morvanta", "Big"});
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(big->values().size(), 40000);
        const std::optional<qint64> counter = counterIn(parsed);
        if (!counter) return; // killed before its first save
        EXPECT_GE(*counter, 1);
        lastSeen = *counter;
    };
    // The delays are spread out so that the kills fall at different moments: while the program
    // starts, during its first save, and in later ones.
    for (int delayMs : {50, 150, 300, 500, 800, 1200}) {
        SCOPED_TRACE(delayMs);
        killAndCheck([&] { QThread::msleep(delayMs); });
        // An ASSERT inside the lambda ends the lambda alone, so the loop has to ask whether one
        // failed before it starts another writer.
        if (HasFatalFailure()) return;
    }
    // On a busy machine every kill may have come before the first save: the
    // last one then waits until a save has landed, and kills amid the next.
    if (lastSeen == 0) {
        SCOPED_TRACE("after a save");
        killAndCheck([&] {
            QDeadlineTimer deadline(120000); // for a busy machine, not a speed check
            // Reads the file while the writer keeps saving. These reads also have to find a whole
            // file for the counter to be seen, and the kill then comes during one of the saves
            // that follow.
            while (!counterIn(RegFile::Parse(testsupport::readFile(hivePath()))) && !deadline.hasExpired())
                QThread::msleep(20);
        });
    }
    // If no kill ever left a counter behind, all checks above ran on the untouched file and proved
    // nothing about saving.
    EXPECT_GT(lastSeen, 0) << "no save finished before a kill";
}

// A file of several keys, one of them megabytes long: saved piece by piece and
// in blocks, it holds exactly the text of its tree; changed in place by another
// program at once, keeping its size, in any key or where two keys meet, the next
// read and the next write see the change.
TEST_F(RegistryProcesses, ALargeFileIsSavedExactlyAndOutsideChangesInAnyKeyAreSeen)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteString(QStringLiteral("First"), QStringLiteral("a"));
        ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\Big"), true));
        TRegistryBatch batch;
        for (int i = 0; i < 40000; ++i) reg.WriteString(QStringLiteral("Value%1").arg(i), QString(60, u'x'));
        batch.Commit();
        ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\Last"), true));
        reg.WriteString(QStringLiteral("Z"), QStringLiteral("z"));
    }
    QByteArray expected = testsupport::readFile(hivePath());
    ASSERT_GT(expected.size(), 2 << 20); // several blocks
    // One letter is changed in the text itself, and the save that follows makes the same change
    // through the registry. Any other difference, in a key that was not touched, makes the two
    // texts unequal.
    expected.replace("\"First\"=\"a\"", "\"First\"=\"b\"");
    // A hive of its own reads the file as a new run does; its save writes the
    // unchanged keys' text as the file had it.
    RegistryHive hive;
    TRegistry reg(hive);
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
    reg.WriteString(QStringLiteral("First"), QStringLiteral("b"));
    const QByteArray saved = testsupport::readFile(hivePath());
    // Compared inside EXPECT_TRUE or ASSERT_TRUE here and below, since the equality macros would
    // print both texts, megabytes of them, on a failure.
    ASSERT_TRUE(saved == expected) << "saved " << saved.size() << " bytes, expected " << expected.size();
    EXPECT_TRUE(saved.endsWith("[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Last]\n\"Z\"=\"z\"\n\n"));

    // Each change keeps the length of the file, and each starts from what the turn before left, so
    // they add up. They lie at the start, at both borders of the large key, in its middle and in
    // the last key, so a comparison that passes over any of these places misses one.
    const struct
    {
        const char* what;
        QByteArray from, to;
    } changes[] = {
        {"the first key", "\"First\"=\"b\"", "\"First\"=\"c\""},
        {"a value name where keys meet", "\n\n[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Big]\n\"V",
         "\n\n[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Big]\n\"W"},
        {"deep in the large key", "\"Value20000\"", "\"Value2000X\""},
        {"the last byte of the large key's last value",
         "xxx\"\n\n[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Last]",
         "xxy\"\n\n[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Last]"},
        {"the last key", "\"Z\"=\"z\"", "\"Z\"=\"y\""},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        QByteArray text = testsupport::readFile(hivePath());
        const qsizetype at = text.indexOf(change.from);
        ASSERT_GE(at, 0);
        // Replaces the one place found, not all that match.
        text.replace(at, change.from.size(), change.to);
        ASSERT_TRUE(testsupport::writeFile(hivePath(), text));
        // Read with a tree of its own as another process would, and by this one.
        const RegFile::RegNode outside = RegFile::Parse(text).root;
        const RegFile::RegNode* big = outside.find({"Software", "Velmora", "Morvanta", "Big"});
        ASSERT_NE(big, nullptr);
        EXPECT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\Big"), false));
        EXPECT_EQ(reg.GetValueNames().size(), big->values().size());
        // False in the first two turns and true from the third on, when Value20000 has been
        // renamed; the separately parsed tree gives the answer to expect.
        EXPECT_EQ(reg.ValueExists(QStringLiteral("Value2000X")), big->value(QStringLiteral("Value2000X")) != nullptr);
        // Leaves Last as the open key, so the value Written below goes to the end of the file,
        // where the expected text puts it.
        ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\Last"), false));
        EXPECT_EQ(reg.ReadString(QStringLiteral("Z")), RegFile::DecodeString(outside.find({"Software", "Velmora", "Morvanta", "Last"})->value("Z")->data));
        // A write keeps the outside change and the rest of the file as it was.
        reg.WriteString(QStringLiteral("Written"), QString::fromLatin1(change.what));
        QByteArray expectedAfter = text;
        // Put together without escapes, so the description of a case must not contain a quote or a
        // backslash.
        const QByteArray line = "\"Written\"=\"" + QByteArray(change.what) + "\"\n";
        const qsizetype old = expectedAfter.indexOf("\"Written\"=");
        // The file ends with the last value's line feed and a blank line, so the place before the
        // last byte is directly behind that value. In later turns the line is already there and is
        // replaced together with its line feed.
        if (old < 0) expectedAfter.insert(expectedAfter.size() - 1, line); // last in the last key
        else expectedAfter.replace(old, expectedAfter.indexOf('\n', old) + 1 - old, line);
        EXPECT_TRUE(testsupport::readFile(hivePath()) == expectedAfter);
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

} // namespace
