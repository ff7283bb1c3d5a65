#include "app/settings/DialogSettings.h"
#include "platform/core/FontText.h"
#include "platform/registry/Registry.h"
#include "support/TestEnv.h"

#include <QColorDialog>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QString Root = QStringLiteral("\\Software\\Velmora\\Morvanta\\");

QStringList valueNames(const QString& key)
{
    TRegistry reg;
    if (!reg.OpenKey(Root + key, false)) return {};
    return reg.GetValueNames();
}

QString stringValue(const QString& key, const QString& name)
{
    TRegistry reg;
    reg.OpenKey(Root + key, true);
    return reg.ReadString(name);
}

void writeStrings(const QString& key, const QList<QPair<QString, QString>>& values)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Root + key, true));
    for (const auto& [name, value] : values) reg.WriteString(name, value);
}

TEST(AddToHistory, Rules)
{
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten << QString::number(i);
    QStringList tenAfter = QStringList{"new"} + ten.mid(0, 9);
    const struct { const char* what; QStringList before; QString text; QStringList after; bool changed; } cases[] = {
        {"new text into an empty history", {}, "a", {"a"}, true},
        {"new text goes first", {"a", "b"}, "c", {"c", "a", "b"}, true},
        {"the eleventh text drops the oldest", ten, "new", tenAfter, true},
        {"already first, in any case: nothing", {"Abc", "b"}, "aBC", {"Abc", "b"}, false},
        {"further down: trades places with the first, as typed", {"a", "b", "Cat", "d"}, "CAT", {"CAT", "b", "a", "d"},
         true},
        {"second place", {"a", "b"}, "b", {"b", "a"}, true},
    };
    for (const auto& c : cases) {
        QStringList history = c.before;
        EXPECT_EQ(AddToHistory(history, c.text), c.changed) << c.what;
        EXPECT_EQ(history, c.after) << c.what;
    }
}

TEST(SearchSettings, DefaultsWhenNothingIsStored)
{
    testsupport::ScopedTestHome home;
    TSearchSettings s;
    s.CaseSensitive = true;
    s.SearchDescription = false;
    s.SearchStrings = {"old"};
    s.LastFindText = "last";
    s.LastReplaceText = "last";
    LoadSearchSettings(s);
    EXPECT_FALSE(s.CaseSensitive);
    EXPECT_FALSE(s.WholeWords);
    EXPECT_TRUE(s.SearchDescription);
    EXPECT_TRUE(s.SearchStrings.isEmpty());
    EXPECT_TRUE(s.ReplaceStrings.isEmpty());
    EXPECT_TRUE(s.LastFindText.isEmpty());
    EXPECT_TRUE(s.LastReplaceText.isEmpty());
}

TEST(SearchSettings, HistoriesAreRewrittenWholeAndReadInStoredOrder)
{
    testsupport::ScopedTestHome home;
    // Written by hand, in an order that is not the names' order.
    writeStrings("Search\\SearchStrings", {{"zeta", "first"}, {"String3", "second"}, {"alpha", "third"}, {"String0", "fourth"}});
    TSearchSettings s;
    LoadSearchSettings(s);
    EXPECT_EQ(s.SearchStrings, (QStringList{"first", "second", "third", "fourth"}));

    s.SearchStrings = {"x", "y", "z"};
    s.ReplaceStrings = {"r"};
    s.WholeWords = true;
    SaveSearchSettings(s);
    EXPECT_EQ(valueNames("Search\\SearchStrings"), (QStringList{"String0", "String1", "String2"}));
    EXPECT_EQ(stringValue("Search\\SearchStrings", "String2"), "z");
    EXPECT_EQ(valueNames("Search\\ReplaceStrings"), QStringList{"String0"});

    TSearchSettings back;
    LoadSearchSettings(back);
    EXPECT_EQ(back.SearchStrings, s.SearchStrings);
    EXPECT_EQ(back.ReplaceStrings, s.ReplaceStrings);
    EXPECT_TRUE(back.WholeWords);
    EXPECT_FALSE(back.CaseSensitive);
    EXPECT_TRUE(back.SearchDescription);
}

TEST(SearchSettings, HistoryValueThatIsNotTextGoesToTheCaller)
{
    testsupport::ScopedTestHome home;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Root + "Search\\ReplaceStrings", true));
    reg.WriteInteger("String0", 5);
    TSearchSettings s;
    EXPECT_THROW(LoadSearchSettings(s), ERegistryException);
}

TFont mainFont()
{
    TFont f;
    f.Name = "Tahoma";
    f.Size = 9;
    return f;
}

TEST(PrintSettings, DefaultsWithoutThePrintKey)
{
    testsupport::ScopedTestHome home;
    TPrintSettings s;
    s.HeaderText = "changed";
    s.PrintFooter = false;
    LoadPrintSettings(s, mainFont());
    EXPECT_EQ(s.TopMarginMM, 20);
    EXPECT_EQ(s.BottomMarginMM, 20);
    EXPECT_EQ(s.LeftMarginMM, 20);
    EXPECT_EQ(s.RightMarginMM, 20);
    EXPECT_EQ(s.HeaderFont, mainFont());
    EXPECT_EQ(s.FooterFont, mainFont());
    EXPECT_EQ(s.HeaderText, "- &p -");
    EXPECT_EQ(s.HeaderAlignment, "Center");
    EXPECT_TRUE(s.PrintHeader);
    EXPECT_EQ(s.FooterText, "&d");
    EXPECT_EQ(s.FooterAlignment, "Right");
    EXPECT_TRUE(s.PrintFooter);
}

TEST(PrintSettings, RoundTripAndPartialValues)
{
    testsupport::ScopedTestHome home;
    TPrintSettings s;
    s.TopMarginMM = 5;
    s.BottomMarginMM = 6;
    s.LeftMarginMM = 7;
    s.RightMarginMM = 8;
    s.HeaderFont.Name = "Arial";
    s.HeaderFont.Size = 12;
    s.HeaderFont.Bold = true;
    s.HeaderFont.Color = clRed;
    s.FooterFont.Name = "Courier New";
    s.FooterFont.Italic = true;
    s.HeaderAlignment = "Left";
    s.HeaderText = "&t page &p of &P";
    s.PrintHeader = false;
    s.FooterAlignment = "Center";
    s.FooterText = "";
    s.PrintFooter = false;
    SavePrintSettings(s);
    EXPECT_EQ(valueNames("Print"),
              (QStringList{"TopMargin", "BottomMargin", "LeftMargin", "RightMargin", "HeaderFont", "FooterFont",
                           "HeaderAlignment", "HeaderText", "PrintHeader", "FooterAlignment", "FooterText",
                           "PrintFooter"}));
    EXPECT_EQ(stringValue("Print", "HeaderFont"), FontToString(s.HeaderFont));

    TPrintSettings back;
    LoadPrintSettings(back, mainFont());
    EXPECT_EQ(back.TopMarginMM, 5);
    EXPECT_EQ(back.RightMarginMM, 8);
    EXPECT_EQ(back.HeaderFont, s.HeaderFont);
    EXPECT_EQ(back.FooterFont, s.FooterFont);
    EXPECT_EQ(back.HeaderAlignment, "Left");
    EXPECT_EQ(back.HeaderText, s.HeaderText);
    EXPECT_FALSE(back.PrintHeader); // left off the first page only
    EXPECT_EQ(back.FooterAlignment, "Center");
    EXPECT_EQ(back.FooterText, "");
    EXPECT_FALSE(back.PrintFooter);

    // Missing margins keep the component's own; an empty font text keeps the main window's font.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Root + "Print", true));
    reg.DeleteValue("TopMargin");
    reg.WriteString("FooterFont", "");
    TPrintSettings partial;
    partial.TopMarginMM = 33;
    LoadPrintSettings(partial, mainFont());
    EXPECT_EQ(partial.TopMarginMM, 33);
    EXPECT_EQ(partial.BottomMarginMM, 6);
    EXPECT_EQ(partial.FooterFont, mainFont());
}

TEST(PrintSettings, Macros)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QLocale locale;
    EXPECT_EQ(ExpandPrintMacros("- &p -", 3, 12, now), "- 3 -");
    EXPECT_EQ(ExpandPrintMacros("&p/&P &p", 1, 2, now), "1/2 1");
    EXPECT_EQ(ExpandPrintMacros("&d &t", 1, 1, now),
              locale.toString(now.date(), QLocale::ShortFormat) + " " + locale.toString(now.time(), QLocale::LongFormat));
    EXPECT_EQ(ExpandPrintMacros("no & macro", 1, 1, now), "no & macro");
}

TEST(OtherDialogSettings, BackupPathLanguageAndTips)
{
    testsupport::ScopedTestHome home;
    EXPECT_EQ(LoadBackupPath(), "");
    EXPECT_EQ(LoadLanguageName(), "");
    SaveBackupPath("/media/backup");
    SaveLanguageName("Deutsch");
    EXPECT_EQ(LoadBackupPath(), "/media/backup");
    EXPECT_EQ(LoadLanguageName(), "Deutsch");

    // Without a tip window nothing is read or written.
    bool cached = true;
    LoadTipSettings(nullptr);
    SaveTipSettings(nullptr, &cached);
    EXPECT_FALSE(valueNames("Options").contains("TipNumber"));
    EXPECT_FALSE(valueNames("Options").contains("ShowTips"));

    TTipSettings tip{false, 99};
    LoadTipSettings(&tip);
    EXPECT_TRUE(tip.ShowTips);
    EXPECT_EQ(tip.TipNumber, 0);

    tip = {false, 8};
    SaveTipSettings(&tip, &cached);
    EXPECT_FALSE(cached);
    TTipSettings back;
    LoadTipSettings(&back);
    EXPECT_FALSE(back.ShowTips);
    EXPECT_EQ(back.TipNumber, 8);

    // A number no tip has (an outside edit) is not passed on.
    for (int stored : {9, -1}) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Root + "Options", true));
        reg.WriteInteger("TipNumber", stored);
        LoadTipSettings(&back);
        EXPECT_EQ(back.TipNumber, 0) << stored;
    }
}

TEST(CustomColors, OnlyWellFormedLinesAreKept)
{
    testsupport::ScopedTestHome home;
    writeStrings("Options\\CustomColors", {{"Old", "123456"}});
    SaveCustomColors({"ColorB=00FF00", "no equals sign", "=123456", "ColorC=", "ColorA=A=B", "ColorD=FFFFFF"});
    EXPECT_EQ(valueNames("Options\\CustomColors"), (QStringList{"ColorB", "ColorA", "ColorD"}));
    EXPECT_EQ(stringValue("Options\\CustomColors", "ColorA"), "A=B");

    QStringList lines{"left over"};
    LoadCustomColors(lines);
    EXPECT_EQ(lines, (QStringList{"ColorB=00FF00", "ColorA=A=B", "ColorD=FFFFFF"}));

    writeStrings("Options\\CustomColors", {{"ColorE", ""}});
    LoadCustomColors(lines);
    EXPECT_EQ(lines.size(), 3); // an empty value is not loaded
}

TEST(CustomColors, DialogLinesHoldBlueGreenRed)
{
    const QColor saved = QColorDialog::customColor(0);
    QColorDialog::setCustomColor(0, QColor(0x12, 0x34, 0x56));
    const QStringList lines = CustomColorLinesFromDialog();
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.first(), "ColorA=563412");
    EXPECT_TRUE(lines.last().startsWith("ColorP="));

    ApplyCustomColorLinesToDialog({"ColorA=0000FF", "ColorZ=000000", "garbage", "ColorB=xyz"});
    EXPECT_EQ(QColorDialog::customColor(0), QColor(0xFF, 0, 0));
    QColorDialog::setCustomColor(0, saved);
}

} // namespace
