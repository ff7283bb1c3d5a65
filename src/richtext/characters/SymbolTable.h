#pragma once
// What the Symbol dialog's character grid shows, without widgets: the Unicode
// blocks of the Basic Multilingual Plane, the character sets a font offers,
// and which cell holds which character.
//
// Under "Unicode" the grid runs from a block's first code to its last, 28
// codes a row. Under another character set it shows the codes 32 to 255 of
// that set, which stand for the characters of its Windows code page (the
// Symbol set: the characters of the standard symbol font's encoding), since a
// note's text is Unicode.
#include <QList>
#include <QString>

#include <vector>

struct TUnicodeBlock
{
    int First;
    int Last;
    const char* Name;
};

// Row 0 "All" (U+0020 to U+FFFF), then the 121 blocks of the plane in code
// order; "Basic Latin" starts at U+0020.
const std::vector<TUnicodeBlock>& UnicodeBlocks();

inline constexpr int SymbolColumns = 28;
// Character-set numbers with a meaning of their own.
inline constexpr int UnicodeCharset = 1; // shown as "Unicode"
inline constexpr int SymbolCharset = 2;

struct TFontCharset
{
    int Charset;
    QString Name;
};

// The character sets offered for a font: those its writing systems cover, by
// name, then "Unicode" (1) last.
QList<TFontCharset> FontCharsets(const QString& family);

// True for a code that is a character by itself: not half of a surrogate pair
// and not a noncharacter (U+FDD0 to U+FDEF, U+FFFE, U+FFFF). Inserting one of
// those would put text into the note that no file format can carry.
bool IsInsertableCode(int code);
// Combining marks are drawn on a dotted circle so that the mark shows.
bool IsCombiningMark(int code);

// The text of a grid code: under Unicode the character U+code (empty when it
// is not insertable), else the character the code stands for in the set
// (empty when the set leaves the code undefined).
QString SymbolCharacter(int charset, int code);
// The text drawn for a code: as SymbolCharacter, combining marks on U+25CC.
QString SymbolDisplayText(int charset, int code);
