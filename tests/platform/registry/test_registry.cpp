// TRegistry: typed values, their order, keys, deletion, names without case.
#include "RegistryTestSupport.h"

#include <QtEndian>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

QString withChar(const char* before, char16_t c, const char* after)
{
    return QString::fromUtf8(before) + QChar(c) + QString::fromUtf8(after);
}

QByteArray doubleBits(double d)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    return b;
}

class RegistryValues : public RegistryFixture
{
protected:
    // Checks a value in this process and as read back from the file.
    template <class Check>
    void inBoth(Check check)
    {
        {
            SCOPED_TRACE("this process");
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
            check(reg);
        }
        {
            SCOPED_TRACE("read back from the file");
            FreshReader fresh;
            ASSERT_TRUE(fresh.reg.OpenKey(kOptionsKey, false));
            check(fresh.reg);
        }
    }
};

TEST_F(RegistryValues, StringsRoundTripExactly)
{
    const QString strings[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("C:\\dir\\file.txt"),
        QStringLiteral("\\\\server\\share\\"),
        QStringLiteral("\""),
        QStringLiteral("\\"),
        QStringLiteral("line1\nline2\n"),
        QStringLiteral("crlf\r\nnext"),
        QStringLiteral("tab\there"),
        QStringLiteral("\x01\x1f control"),
        withChar("del ", 0x7f, ""),
        withChar("nul ", 0, " inside"),
        withChar("trailing nul", 0, ""),
        QStringLiteral("Привет, мир"),
        QStringLiteral("emoji 😀 and 🎉"),
        withChar("lone surrogate ", 0xd800, " here"),
        withChar("", 0xdc00, " low first"),
        QStringLiteral("  spaces around  "),
        QStringLiteral("; not a comment"),
        QStringLiteral("[HKEY_CURRENT_USER\\Not\\A\\Key]"),
        QStringLiteral("\"Name\"=dword:00000001"),
        QStringLiteral("hex:01,02,\\"),
        QStringLiteral("Arial,10,[B],0"),
        QString(300, QChar(u'ж')),
    };
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        for (size_t i = 0; i < std::size(strings); ++i)
            reg.WriteString(QStringLiteral("S%1").arg(i), strings[i]);
    }
    inBoth([&](TRegistry& reg) {
        for (size_t i = 0; i < std::size(strings); ++i) {
            const QString name = QStringLiteral("S%1").arg(i);
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(reg.GetDataType(name), rdString);
            EXPECT_EQ(reg.ReadString(name), strings[i]);
        }
    });
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

TEST_F(RegistryValues, IntegersBoolsBinariesAndDoublesRoundTrip)
{
    const qint32 ints[] = {0, 1, -1, 31, INT_MIN, INT_MAX, 0x1FFFFFFF, qint32(0xFF00000F)};
    const QByteArray binaries[] = {
        QByteArray(),
        QByteArray(1, '\0'),
        QByteArray(5, '\0'),
        QByteArray("\x00\x01\xfe\xff", 4),
        [] { QByteArray all; for (int i = 0; i < 256; ++i) all.append(char(i)); return all; }(),
        QByteArray(3000, '\x5a'),
    };
    const double doubles[] = {0.0, -0.0, 1.5, -1.25, -700000.0, 767010.0, 45000.999988425923,
                              -36522.75, std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        for (size_t i = 0; i < std::size(ints); ++i) reg.WriteInteger(QStringLiteral("I%1").arg(i), ints[i]);
        for (size_t i = 0; i < std::size(binaries); ++i)
            reg.WriteBinaryData(QStringLiteral("B%1").arg(i), binaries[i]);
        for (size_t i = 0; i < std::size(doubles); ++i) reg.WriteFloat(QStringLiteral("F%1").arg(i), doubles[i]);
        reg.WriteBool(QStringLiteral("Yes"), true);
        reg.WriteBool(QStringLiteral("No"), false);
    }
    inBoth([&](TRegistry& reg) {
        for (size_t i = 0; i < std::size(ints); ++i) {
            const QString name = QStringLiteral("I%1").arg(i);
            EXPECT_EQ(reg.GetDataType(name), rdInteger) << ints[i];
            EXPECT_EQ(reg.ReadInteger(name), ints[i]);
            EXPECT_EQ(reg.ReadBool(name), ints[i] != 0) << ints[i];
        }
        for (size_t i = 0; i < std::size(binaries); ++i) {
            const QString name = QStringLiteral("B%1").arg(i);
            EXPECT_EQ(reg.GetDataType(name), rdBinary) << i;
            EXPECT_EQ(reg.ReadBinaryData(name), binaries[i]) << i;
        }
        for (size_t i = 0; i < std::size(doubles); ++i) {
            const QString name = QStringLiteral("F%1").arg(i);
            EXPECT_EQ(reg.GetDataType(name), rdBinary) << doubles[i];
            EXPECT_EQ(doubleBits(reg.ReadFloat(name)), doubleBits(doubles[i])) << doubles[i];
            EXPECT_EQ(reg.ReadBinaryData(name), doubleBits(doubles[i])) << "little-endian IEEE double";
        }
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Yes")), 1);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("No")), 0);
        EXPECT_TRUE(reg.ReadBool(QStringLiteral("Yes")));
        EXPECT_FALSE(reg.ReadBool(QStringLiteral("No")));
    });
}

TEST_F(RegistryValues, OrderIsKeptOnOverwriteAndAcrossReload)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger(QStringLiteral("Charlie"), 1);
        reg.WriteInteger(QStringLiteral("Alpha"), 2);
        reg.WriteInteger(QStringLiteral("Bravo"), 3);
        reg.WriteString(QStringLiteral("Alpha"), QStringLiteral("now a text")); // keeps its place
        reg.WriteInteger(QStringLiteral("Charlie"), 4);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Zulu"), true));
        ASSERT_TRUE(reg.OpenKey(kOptionsKey + QStringLiteral("\\Echo"), true));
    }
    const QStringList values = {"Charlie", "Alpha", "Bravo"};
    const QStringList keys = {"Zulu", "Echo"};
    inBoth([&](TRegistry& reg) {
        EXPECT_EQ(reg.GetValueNames(), values);
        EXPECT_EQ(reg.GetKeyNames(), keys);
        EXPECT_EQ(reg.ReadString(QStringLiteral("Alpha")), QStringLiteral("now a text"));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Charlie")), 4);
    });

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    ASSERT_TRUE(reg.DeleteValue(QStringLiteral("Charlie")));
    reg.WriteInteger(QStringLiteral("Charlie"), 5); // a new value goes last
    inBoth([&](TRegistry& r) { EXPECT_EQ(r.GetValueNames(), QStringList({"Alpha", "Bravo", "Charlie"})); });
}

TEST_F(RegistryValues, KeysWithoutValuesPersist)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey + QStringLiteral("\\Empty\\Inner"), true));
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger(QStringLiteral("Gone"), 1);
        reg.DeleteAllValues();
    }
    FreshReader fresh;
    EXPECT_TRUE(fresh.reg.KeyExists(kOptionsKey + QStringLiteral("\\Empty")));
    EXPECT_TRUE(fresh.reg.KeyExists(kOptionsKey + QStringLiteral("\\Empty\\Inner")));
    ASSERT_TRUE(fresh.reg.OpenKey(kOptionsKey, false));
    EXPECT_TRUE(fresh.reg.GetValueNames().isEmpty());
    EXPECT_TRUE(fresh.reg.HasSubKeys());
    ASSERT_TRUE(fresh.reg.OpenKey(QStringLiteral("Empty\\Inner"), false));
    EXPECT_FALSE(fresh.reg.HasSubKeys());
    EXPECT_TRUE(fresh.reg.GetValueNames().isEmpty());
}

TEST_F(RegistryValues, DeletingValuesAndKeys)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey + QStringLiteral("\\Lists\\SearchStrings"), true));
    reg.WriteString(QStringLiteral("String0"), QStringLiteral("a"));
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    reg.WriteInteger(QStringLiteral("Keep"), 1);
    reg.WriteInteger(QStringLiteral("Drop"), 2);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Other"), true));
    reg.WriteInteger(QStringLiteral("A"), 1);
    reg.WriteInteger(QStringLiteral("B"), 2);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Child"), true));

    ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("Drop")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("Drop")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("NeverThere")));
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Lists"))); // relative, with its subkeys
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("Lists")));
    EXPECT_FALSE(reg.DeleteKey(kOptionsKey + QStringLiteral("\\Missing")));

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Other"), false));
    reg.DeleteAllValues();

    FreshReader fresh;
    ASSERT_TRUE(fresh.reg.OpenKey(kOptionsKey, false));
    EXPECT_EQ(fresh.reg.GetValueNames(), QStringList({"Keep"}));
    EXPECT_EQ(fresh.reg.GetKeyNames(), QStringList({"Other"}));
    EXPECT_FALSE(fresh.reg.KeyExists(QStringLiteral("Lists\\SearchStrings")));
    ASSERT_TRUE(fresh.reg.OpenKey(QStringLiteral("Other"), false));
    EXPECT_TRUE(fresh.reg.GetValueNames().isEmpty());
    EXPECT_EQ(fresh.reg.GetKeyNames(), QStringList({"Child"}));
}

TEST_F(RegistryValues, OpeningWithoutCreateNeverCreates)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kOptionsKey, false));
    EXPECT_FALSE(reg.OpenKeyReadOnly(kOptionsKey));
    EXPECT_FALSE(QFileInfo::exists(hivePath())) << "nothing written";

    ASSERT_TRUE(reg.OpenKey(kProductKey, true));
    reg.WriteInteger(QStringLiteral("Version"), 2);
    const QByteArray before = testsupport::readFile(hivePath());
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Options\\Calendar"), false));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Velmora\\Morvanta")) << "stays on the open key";
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Options")));
    EXPECT_EQ(testsupport::readFile(hivePath()), before);
}

TEST_F(RegistryValues, OpeningPaths)
{
    TRegistry reg;
    EXPECT_EQ(reg.CurrentPath(), QString());
    ASSERT_TRUE(reg.OpenKey(kProductKey, true));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Options\\Calendar"), true)); // every missing parent too
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Velmora\\Morvanta\\Options\\Calendar"));
    EXPECT_TRUE(reg.KeyExists(kProductKey + QStringLiteral("\\Options")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Velmora\\PellmarchPro\\"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Velmora\\PellmarchPro"));
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), QString());
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Software"}));

    for (const char* bad : {"\\Software\\\\Velmora", "\\Software\\Bad\nName", "\\Software\\\x01"}) {
        EXPECT_FALSE(reg.OpenKey(QString::fromUtf8(bad), true)) << bad;
        EXPECT_FALSE(reg.KeyExists(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_EQ(reg.CurrentPath(), QString());
}

TEST_F(RegistryValues, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger(QStringLiteral("ShowTips"), 1);
        reg.WriteString(QStringLiteral("Ключ"), QStringLiteral("первый"));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\velmora\\MORVANTA\\options\\Sub"), true));
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\software\\VELMORA\\morvanta\\OPTIONS"), false));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Velmora\\Morvanta\\Options"));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("SHOWTIPS")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("showtips")), 1);
    reg.WriteInteger(QStringLiteral("SHOWTIPS"), 0);
    reg.WriteString(QStringLiteral("КЛЮЧ"), QStringLiteral("второй"));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("SUB")));

    FreshReader fresh;
    ASSERT_TRUE(fresh.reg.OpenKey(kOptionsKey, false));
    EXPECT_EQ(fresh.reg.GetValueNames(), QStringList({"ShowTips", "Ключ"}));
    EXPECT_EQ(fresh.reg.ReadInteger(QStringLiteral("ShowTips")), 0);
    EXPECT_EQ(fresh.reg.ReadString(QStringLiteral("ключ")), QStringLiteral("второй"));
    EXPECT_EQ(fresh.reg.GetKeyNames(), QStringList({"Sub"}));
    fresh.reg.CloseKey();
    EXPECT_EQ(fresh.reg.GetKeyNames(), QStringList({"Software"}));
}

TEST_F(RegistryValues, ReadsOfMissingOrOtherTypedValuesThrow)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteString(QStringLiteral("Str"), QStringLiteral("12"));
        reg.WriteInteger(QStringLiteral("Int"), 12);
        reg.WriteBinaryData(QStringLiteral("Bin4"), QByteArray(4, '\1'));
    }
    struct Case
    {
        const char* what;
        std::function<void(TRegistry&)> read;
    };
    const Case cases[] = {
        {"integer from string", [](TRegistry& r) { r.ReadInteger(QStringLiteral("Str")); }},
        {"integer from binary", [](TRegistry& r) { r.ReadInteger(QStringLiteral("Bin4")); }},
        {"bool from string", [](TRegistry& r) { r.ReadBool(QStringLiteral("Str")); }},
        {"string from integer", [](TRegistry& r) { r.ReadString(QStringLiteral("Int")); }},
        {"binary from integer", [](TRegistry& r) { r.ReadBinaryData(QStringLiteral("Int")); }},
        {"float from 4 bytes", [](TRegistry& r) { r.ReadFloat(QStringLiteral("Bin4")); }},
        {"float from integer", [](TRegistry& r) { r.ReadFloat(QStringLiteral("Int")); }},
        {"missing integer", [](TRegistry& r) { r.ReadInteger(QStringLiteral("Missing")); }},
        {"missing string", [](TRegistry& r) { r.ReadString(QStringLiteral("Missing")); }},
        {"missing float", [](TRegistry& r) { r.ReadFloat(QStringLiteral("Missing")); }},
    };
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
    for (const Case& c : cases) EXPECT_THROW(c.read(reg), ERegistryException) << c.what;
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Missing")), rdUnknown);

    // The open key deleted behind this object's back: its values are gone.
    TRegistry other;
    ASSERT_TRUE(other.DeleteKey(kOptionsKey));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Int")));
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Int")), ERegistryException);
}

TEST_F(RegistryValues, RefusedWritesChangeNothing)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger(QStringLiteral("Value"), 7);
    }
    const QByteArray before = testsupport::readFile(hivePath());

    TRegistry readOnly;
    ASSERT_TRUE(readOnly.OpenKeyReadOnly(kOptionsKey));
    EXPECT_EQ(readOnly.ReadInteger(QStringLiteral("Value")), 7);
    EXPECT_THROW(readOnly.WriteInteger(QStringLiteral("Value"), 8), ERegistryException);
    EXPECT_THROW(readOnly.DeleteValue(QStringLiteral("Value")), ERegistryException);
    EXPECT_THROW(readOnly.DeleteAllValues(), ERegistryException);
    EXPECT_THROW(readOnly.DeleteKey(kOptionsKey), ERegistryException);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    EXPECT_THROW(reg.WriteString(QStringLiteral("bad\nname"), QStringLiteral("x")), ERegistryException);
    EXPECT_THROW(reg.WriteBinaryData(QStringLiteral("Huge"), QByteArray((1 << 20) + 1, 'x')),
                 ERegistryException);
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Value"}));
    EXPECT_EQ(testsupport::readFile(hivePath()), before);
}

} // namespace
