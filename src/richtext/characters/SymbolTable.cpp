/*
 * Turns a font family into the list of character sets it offers, and a pair of character set and
 * code into the text that code stands for. SymbolDisplayText builds on SymbolCharacter, which
 * takes one of three routes: the code itself under Unicode, the fixed table for the Symbol set, or
 * a one-byte decode through a Windows code page. A code without a character gives an empty string
 * on each route, so callers test for emptiness rather than for an error. The tables are constant
 * and the functions keep no other state between calls.
 */
#include "richtext/characters/SymbolTable.h"

#include "platform/notes/RtfCodePages.h"

#include <QChar>
#include <QFontDatabase>

#include <algorithm>

namespace {

// The standard symbol font's encoding, codes 32 to 255; 0 where it has none.
constexpr char16_t SymbolEncoding[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220D,
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0xF8E6, 0xF8E7, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x22C4, 0x2329, 0xF8E8, 0xF8E9, 0xF8EA, 0x2211, 0xF8EB, 0xF8EC,
    0xF8ED, 0xF8EE, 0xF8EF, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3, 0xF8F4,
    0xF8FF, 0x232A, 0x222B, 0x2320, 0xF8F5, 0x2321, 0xF8F6, 0xF8F7,
    0xF8F8, 0xF8F9, 0xF8FA, 0xF8FB, 0xF8FC, 0xF8FD, 0xF8FE, 0x0000,
};

} // namespace

// Both ends of a range are inclusive: "Basic Latin" has 0x7F - 0x20 + 1 = 96 codes, three full
// rows of 28 and 12 cells of a fourth. Row 0 overlaps the rows after it, so a search for the block
// of a code has to start at row 1. Such a search can also fail, since the ranges leave gaps, for
// example 0x07C0 to 0x08FF between Thaana and Devanagari.
const std::vector<TUnicodeBlock>& UnicodeBlocks()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<TUnicodeBlock> blocks = {
        {0x0020, 0xFFFF, "All"},
        {0x0020, 0x007F, "Basic Latin"},
        {0x0080, 0x00FF, "Latin-1 Supplement"},
        {0x0100, 0x017F, "Latin Extended-A"},
        {0x0180, 0x024F, "Latin Extended-B"},
        {0x0250, 0x02AF, "IPA Extensions"},
        {0x02B0, 0x02FF, "Spacing Modifier Letters"},
        {0x0300, 0x036F, "Combining Diacritical Marks"},
        {0x0370, 0x03FF, "Greek and Coptic"},
        {0x0400, 0x04FF, "Cyrillic"},
        {0x0500, 0x052F, "Cyrillic Supplement"},
        {0x0530, 0x058F, "Armenian"},
        {0x0590, 0x05FF, "Hebrew"},
        {0x0600, 0x06FF, "Arabic"},
        {0x0700, 0x074F, "Syriac"},
        {0x0750, 0x077F, "Arabic Supplement"},
        {0x0780, 0x07BF, "Thaana"},
        {0x0900, 0x097F, "Devanagari"},
        {0x0980, 0x09FF, "Bengali"},
        {0x0A00, 0x0A7F, "Gurmukhi"},
        {0x0A80, 0x0AFF, "Gujarati"},
        {0x0B00, 0x0B7F, "Oriya"},
        {0x0B80, 0x0BFF, "Tamil"},
        {0x0C00, 0x0C7F, "Telugu"},
        {0x0C80, 0x0CFF, "Kannada"},
        {0x0D00, 0x0D7F, "Malayalam"},
        {0x0D80, 0x0DFF, "Sinhala"},
        {0x0E00, 0x0E7F, "Thai"},
        {0x0E80, 0x0EFF, "Lao"},
        {0x0F00, 0x0FFF, "Tibetan"},
        {0x1000, 0x109F, "Myanmar"},
        {0x10A0, 0x10FF, "Georgian"},
        {0x1100, 0x11FF, "Hangul Jamo"},
        {0x1200, 0x137F, "Ethiopic"},
        {0x1380, 0x139F, "Ethiopic Supplement"},
        {0x13A0, 0x13FF, "Cherokee"},
        {0x1400, 0x167F, "Unified Canadian Aboriginal Syllabics"},
        {0x1680, 0x169F, "Ogham"},
        {0x16A0, 0x16FF, "Runic"},
        {0x1700, 0x171F, "Tagalog"},
        {0x1720, 0x173F, "Hanunoo"},
        {0x1740, 0x175F, "Buhid"},
        {0x1760, 0x177F, "Tagbanwa"},
        {0x1780, 0x17FF, "Khmer"},
        {0x1800, 0x18AF, "Mongolian"},
        {0x1900, 0x194F, "Limbu"},
        {0x1950, 0x197F, "Tai Le"},
        {0x1980, 0x19DF, "New Tai Lue"},
        {0x19E0, 0x19FF, "Khmer Symbols"},
        {0x1A00, 0x1A1F, "Buginese"},
        {0x1D00, 0x1D7F, "Phonetic Extensions"},
        {0x1D80, 0x1DBF, "Phonetic Extensions Supplement"},
        {0x1DC0, 0x1DFF, "Combining Diacritical Marks Supplement"},
        {0x1E00, 0x1EFF, "Latin Extended Additional"},
        {0x1F00, 0x1FFF, "Greek Extended"},
        {0x2000, 0x206F, "General Punctuation"},
        {0x2070, 0x209F, "Superscripts and Subscripts"},
        {0x20A0, 0x20CF, "Currency Symbols"},
        {0x20D0, 0x20FF, "Combining Diacritical Marks for Symbols"},
        {0x2100, 0x214F, "Letterlike Symbols"},
        {0x2150, 0x218F, "Number Forms"},
        {0x2190, 0x21FF, "Arrows"},
        {0x2200, 0x22FF, "Mathematical Operators"},
        {0x2300, 0x23FF, "Miscellaneous Technical"},
        {0x2400, 0x243F, "Control Pictures"},
        {0x2440, 0x245F, "Optical Character Recognition"},
        {0x2460, 0x24FF, "Enclosed Alphanumerics"},
        {0x2500, 0x257F, "Box Drawing"},
        {0x2580, 0x259F, "Block Elements"},
        {0x25A0, 0x25FF, "Geometric Shapes"},
        {0x2600, 0x26FF, "Miscellaneous Symbols"},
        {0x2700, 0x27BF, "Dingbats"},
        {0x27C0, 0x27EF, "Miscellaneous Mathematical Symbols-A"},
        {0x27F0, 0x27FF, "Supplemental Arrows-A"},
        {0x2800, 0x28FF, "Braille Patterns"},
        {0x2900, 0x297F, "Supplemental Arrows-B"},
        {0x2980, 0x29FF, "Miscellaneous Mathematical Symbols-B"},
        {0x2A00, 0x2AFF, "Supplemental Mathematical Operators"},
        {0x2B00, 0x2BFF, "Miscellaneous Symbols and Arrows"},
        {0x2C00, 0x2C5F, "Glagolitic"},
        {0x2C80, 0x2CFF, "Coptic"},
        {0x2D00, 0x2D2F, "Georgian Supplement"},
        {0x2D30, 0x2D7F, "Tifinagh"},
        {0x2D80, 0x2DDF, "Ethiopic Extended"},
        {0x2E00, 0x2E7F, "Supplemental Punctuation"},
        {0x2E80, 0x2EFF, "CJK Radicals Supplement"},
        {0x2F00, 0x2FDF, "Kangxi Radicals"},
        {0x2FF0, 0x2FFF, "Ideographic Description Characters"},
        {0x3000, 0x303F, "CJK Symbols and Punctuation"},
        {0x3040, 0x309F, "Hiragana"},
        {0x30A0, 0x30FF, "Katakana"},
        {0x3100, 0x312F, "Bopomofo"},
        {0x3130, 0x318F, "Hangul Compatibility Jamo"},
        {0x3190, 0x319F, "Kanbun"},
        {0x31A0, 0x31BF, "Bopomofo Extended"},
        {0x31C0, 0x31EF, "CJK Strokes"},
        {0x31F0, 0x31FF, "Katakana Phonetic Extensions"},
        {0x3200, 0x32FF, "Enclosed CJK Letters and Months"},
        {0x3300, 0x33FF, "CJK Compatibility"},
        {0x3400, 0x4DBF, "CJK Unified Ideographs Extension A"},
        {0x4DC0, 0x4DFF, "Yijing Hexagram Symbols"},
        {0x4E00, 0x9FFF, "CJK Unified Ideographs"},
        {0xA000, 0xA48F, "Yi Syllables"},
        {0xA490, 0xA4CF, "Yi Radicals"},
        {0xA700, 0xA71F, "Modifier Tone Letters"},
        {0xA800, 0xA82F, "Syloti Nagri"},
        {0xAC00, 0xD7AF, "Hangul Syllables"},
        {0xD800, 0xDB7F, "High Surrogates"},
        {0xDB80, 0xDBFF, "High Private Use Surrogates"},
        {0xDC00, 0xDFFF, "Low Surrogates"},
        {0xE000, 0xF8FF, "Private Use Area"},
        {0xF900, 0xFAFF, "CJK Compatibility Ideographs"},
        {0xFB00, 0xFB4F, "Alphabetic Presentation Forms"},
        {0xFB50, 0xFDFF, "Arabic Presentation Forms-A"},
        {0xFE00, 0xFE0F, "Variation Selectors"},
        {0xFE10, 0xFE1F, "Vertical Forms"},
        {0xFE20, 0xFE2F, "Combining Half Marks"},
        {0xFE30, 0xFE4F, "CJK Compatibility Forms"},
        {0xFE50, 0xFE6F, "Small Form Variants"},
        {0xFE70, 0xFEFF, "Arabic Presentation Forms-B"},
        {0xFF00, 0xFFEF, "Halfwidth and Fullwidth Forms"},
        {0xFFF0, 0xFFFF, "Specials"},
    };
    return blocks;
}

// Walks a fixed table and keeps the rows whose writing system the font reports. Writing systems
// are coarser than character sets, so one system can bring in several rows: a font with Latin and
// Greek gives Baltic, Central European, Greek, Turkish, Western and then Unicode.
QList<TFontCharset> FontCharsets(const QString& family)
{
    // The single-byte Windows character sets and the writing system each
    // stands for.
    struct Row
    {
        QFontDatabase::WritingSystem system;
        int charset;
        const char* name;
    };
    // The result keeps this order, which is alphabetical by name, so a new row belongs at its
    // alphabetical place.
    static const Row rows[] = {
        {QFontDatabase::Arabic, 178, "Arabic"},
        {QFontDatabase::Latin, 186, "Baltic"},
        {QFontDatabase::Latin, 238, "Central European"},
        {QFontDatabase::Cyrillic, 204, "Cyrillic"},
        {QFontDatabase::Greek, 161, "Greek"},
        {QFontDatabase::Hebrew, 177, "Hebrew"},
        {QFontDatabase::Symbol, SymbolCharset, "Symbol"},
        {QFontDatabase::Thai, 222, "Thai"},
        {QFontDatabase::Latin, 162, "Turkish"},
        {QFontDatabase::Vietnamese, 163, "Vietnamese"},
        {QFontDatabase::Latin, 0, "Western"},
    };
    // Fetched once before the loop, as the answer is the same for each row.
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    QList<TFontCharset> result;
    for (const Row& row : rows)
        if (systems.contains(row.system)) result.append({row.charset, QString::fromLatin1(row.name)});
    // Added without a condition, so the list has at least this one entry even for a family that
    // reports no writing system.
    result.append({UnicodeCharset, QStringLiteral("Unicode")});
    return result;
}

// Judges by range only: control codes and unassigned code points pass. The range check comes
// first, so a code that gets through fits a char16_t and callers can cast it without losing bits.
bool IsInsertableCode(int code)
{
    // Above 0xFFFF a character takes two UTF-16 units, which the single QChar built by the callers
    // cannot hold.
    if (code < 0 || code > 0xFFFF) return false;
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    if (code >= 0xFDD0 && code <= 0xFDEF) return false;
    return code != 0xFFFE && code != 0xFFFF;
}

bool IsCombiningMark(int code)
{
    // Must come before the cast below. Without it 0x10301 would be cut to 0x0301, the combining
    // acute accent, and be reported as a mark.
    if (!IsInsertableCode(code)) return false;
    const QChar::Category c = QChar(char16_t(code)).category();
    // The three general categories for marks in Unicode: those that take no width, those that do,
    // and those that enclose their base.
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing;
}

// The order of the tests matters: Unicode codes leave first, because the limit of 32 to 255 holds
// only for the single-byte sets.
QString SymbolCharacter(int charset, int code)
{
    if (charset == UnicodeCharset) return IsInsertableCode(code) ? QString(QChar(char16_t(code))) : QString();
    // Also keeps the table index below within 0 to 223 and lets the code fit in one byte.
    if (code < 32 || code > 255) return {};
    if (charset == SymbolCharset) {
        // Code 97 reads entry 65, U+03B1, the Greek alpha.
        const char16_t ch = SymbolEncoding[code - 32];
        // The entries for the codes 127 to 160 and for 255 are 0 and give an empty string instead
        // of a U+0000 character.
        return ch ? QString(QChar(ch)) : QString();
    }
    // Where char is signed, codes above 127 turn negative here, but the bits stay the same and the
    // decoder reads those. The view passed on the next line points at this local variable.
    const char byte = char(code);
    // For the Cyrillic set 204, code 192 decodes to U+0410, the capital A.
    const QString s = RtfCodePages::Decode(RtfCodePages::CodePageForCharset(charset), QByteArrayView(&byte, 1));
    // Three ways a code page shows that a byte has no printable character: no single UTF-16 unit
    // comes back, the replacement character U+FFFD does, or a control character does, such as
    // U+007F for code 127.
    if (s.size() != 1 || s.at(0) == QChar(0xFFFD) || s.at(0).category() == QChar::Other_Control) return {};
    return s;
}

// For drawing only: a mark comes back as two characters, while SymbolCharacter gives the mark
// alone.
QString SymbolDisplayText(int charset, int code)
{
    const QString s = SymbolCharacter(charset, code);
    // Tests the decoded character and not the code, since a single-byte code can stand for a mark:
    // in the Thai set 222, code 0xD1 is U+0E31. The circle goes first because a combining mark
    // attaches to the character before it. The size test keeps at(0) off an empty string.
    if (s.size() == 1 && IsCombiningMark(s.at(0).unicode())) return QString(QChar(0x25CC)) + s;
    return s;
}
