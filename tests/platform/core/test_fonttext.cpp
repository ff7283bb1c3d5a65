/*
 * Checks how a font is written to and read from a comma-separated text of name, size, style,
 * colour and charset, and how it converts to and from QFont. Reading changes an existing font in
 * place and may leave parts of it alone, so the parse cases all begin with the same distinctive
 * font and compare the whole result. The round trips then feed the written text back through the
 * reader.
 */
#include "platform/core/FontText.h"

#include <gtest/gtest.h>

// Failures print a font as its font text (found by argument lookup).
static void PrintTo(const TFont& f, std::ostream* os) { *os << FontToString(f).toStdString(); }

namespace {

// Style is a set of the letters B, I, U and S in any order; other characters are ignored. A letter
// left out clears its flag.
TFont font(const QString& name, int size, const QString& style, TColor color, int charset)
{
    TFont f;
    f.Name = name;
    f.Size = size;
    f.Bold = style.contains(u'B');
    f.Italic = style.contains(u'I');
    f.Underline = style.contains(u'U');
    f.StrikeOut = style.contains(u'S');
    f.Color = color;
    f.Charset = charset;
    return f;
}

// Every case starts from this font, so "unchanged" parts are visible.
const TFont Start = font("Start", 20, "BU", 0x123456, 204);

// One run of StringToFont: takeColour is passed as its last argument, and expected is the entire
// font afterwards, including what must stay as in Start.
struct ParseCase
{
    const char* what;
    QString text;
    bool takeColour;
    TFont expected;
};

TEST(FontText, StringToFontFollowsEachStep)
{
    // Bad parts fall back in two ways: size, style and colour go to 8, none and clWindowText,
    // while name and charset keep the old value. Size and colour count only when a comma follows,
    // so "Arial,12" gives 8. In "My,Font,10,B000,64250,1" every part shifts by one: "Font" is no
    // size, "10" holds no style letter, "B000" is no colour, and "64250,1" is no charset.
    const ParseCase cases[] = {
        {"empty text changes nothing", "", true, Start},
        {"full text", "Arial,10,B000,64250,1", true, font("Arial", 10, "B", 64250, 1)},
        {"colour flag off ignores the colour", "Arial,10,B000,64250,1", false, font("Arial", 10, "B", clWindowText, 1)},
        {"no comma after the size", "Arial,12", true, font("Arial", 8, "", clWindowText, 204)},
        {"no comma at all", "Arial", true, font("Start", 8, "", clWindowText, 204)},
        {"empty name keeps the name", ",10,B000,64250,1", true, font("Start", 10, "B", 64250, 1)},
        {"size not a number", "Arial,x,B000,64250,1", true, font("Arial", 8, "B", 64250, 1)},
        {"size out of range", "Arial,99999999999,0000,0,1", true, font("Arial", 8, "", 0, 1)},
        {"style 0I00", "Arial,10,0I00,0,1", true, font("Arial", 10, "I", 0, 1)},
        {"style of the single letter I", "Arial,10,I,0,1", true, font("Arial", 10, "I", 0, 1)},
        {"style letters in any order", "Arial,10,SUIB,0,1", true, font("Arial", 10, "BIUS", 0, 1)},
        {"style letters are capitals", "Arial,10,biu0,0,1", true, font("Arial", 10, "", 0, 1)},
        {"negative colour (system colour)", "Arial,10,0000,-16777201,1", true, font("Arial", 10, "", clBtnFace, 1)},
        {"colour not a number", "Arial,10,0000,red,1", true, font("Arial", 10, "", clWindowText, 1)},
        {"colour beyond 32 bits signed", "Arial,10,0000,4278190088,1", true, font("Arial", 10, "", clWindowText, 1)},
        {"colour without a following comma is empty", "Arial,10,0000,64250", true, font("Arial", 10, "", clWindowText, 204)},
        {"largest colour and charset", "Arial,10,0000,2147483647,255", true, font("Arial", 10, "", 0x7FFFFFFF, 255)},
        {"charset keeps its low eight bits", "Arial,10,0000,0,256", true, font("Arial", 10, "", 0, 0)},
        {"charset 460 gives 204", "Arial,10,0000,0,460", true, font("Arial", 10, "", 0, 204)},
        {"negative charset", "Arial,10,0000,0,-1", true, font("Arial", 10, "", 0, 204)},
        {"empty charset", "Arial,10,0000,0,", true, font("Arial", 10, "", 0, 204)},
        {"charset not a number", "Arial,10,0000,0,x", true, font("Arial", 10, "", 0, 204)},
        {"charset followed by more parts", "Arial,10,0000,0,1,2", true, font("Arial", 10, "", 0, 204)},
        {"name containing a comma is cut", "My,Font,10,B000,64250,1", true, font("My", 8, "", clWindowText, 204)},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, since StringToFont writes into it and leftovers would hide a
        // part it failed to set.
        TFont f = Start;
        StringToFont(c.text, f, c.takeColour);
        EXPECT_EQ(f, c.expected);
    }
}

TEST(FontText, FontToStringWritesEveryPart)
{
    EXPECT_EQ(FontToString(font("Arial", 10, "B", 64250, 1)), "Arial,10,B000,64250,1");
    EXPECT_EQ(FontToString(TFont()), "Tahoma,8,0000,-16777208,1");
    EXPECT_EQ(FontToString(font("Segoe UI", 12, "BIUS", clBtnFace, 204)), "Segoe UI,12,BIUS,-16777201,204");
    // Each style letter has its own place in the order B, I, U, S, with 0 where it is off, so "US"
    // is written as 00US.
    EXPECT_EQ(FontToString(font("Courier New", 9, "US", 0, 0)), "Courier New,9,00US,0,0");
}

TEST(FontText, RoundTrips)
{
    const TFont fonts[] = {
        TFont(),
        font("Arial", 10, "B", 64250, 1),
        font("Segoe UI", 72, "BIUS", clBtnFace, 204),
        font(QString::fromUtf8("Шрифт Ё"), 11, "I", 0xFFFFFF, 0),
        font("Times New Roman", 1, "S", clNone, 255),
    };
    for (const TFont& original : fonts) {
        SCOPED_TRACE(FontToString(original).toStdString());
        TFont back = Start;
        StringToFont(FontToString(original), back, true);
        EXPECT_EQ(back, original);
    }

    // The format cannot hold a comma in the name.
    TFont back;
    // The text becomes "A,B,10,B000,0,1": the name ends at the first comma and "B" is read as the
    // size, which is not a number.
    StringToFont(FontToString(font("A,B", 10, "B", 0, 1)), back, true);
    EXPECT_EQ(back.Name, "A");
    EXPECT_NE(back.Size, 10);
}

TEST(FontText, QFontConversion)
{
    const TFont f = font("DejaVu Sans", 14, "IU", 0x00FF00, 204);
    const QFont q = f.ToQFont();
    EXPECT_EQ(q.family(), "DejaVu Sans");
    EXPECT_EQ(q.pointSize(), 14);
    EXPECT_FALSE(q.bold());
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.strikeOut());

    // The colour is handed over separately because QFont has none. The charset comes back as 1
    // although the original had 204.
    const TFont back = TFont::FromQFont(q, 0x00FF00);
    EXPECT_EQ(back, font("DejaVu Sans", 14, "IU", 0x00FF00, 1)); // charset is not carried by QFont

    // A damaged size never reaches Qt as an invalid point size.
    TFont broken = f;
    // QFont accepts only point sizes above zero, so ToQFont has to replace a zero itself.
    broken.Size = 0;
    EXPECT_GT(broken.ToQFont().pointSizeF(), 0);
}

} // namespace
