#pragma once
// Windows code pages as RTF names them (\ansicpg, \fcharset, \cpg): decoding
// of the bytes an RTF file escapes as \'xx, and encoding of text for the ANSI
// fallbacks the writer puts after \uN and for ANSI text saves. The converters
// come from Qt's ICU-backed QStringDecoder/QStringEncoder; single-byte pages
// are turned into a 256-entry table on first use, so reading stays fast.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace RtfCodePages {

// The code page an \fcharset value stands for; 0 for "use the document's".
int CodePageForCharset(int charset);
// The \fcharset value for a code page (0 for ANSI/1252 and unknown pages).
int CharsetForCodePage(int codePage);

// The converter name for a Windows code page number ("windows-1251",
// "Shift_JIS", "UTF-8"); empty when none is known.
QByteArray ConverterName(int codePage);
// The code page number for a converter name ("windows-1251", "cp1251",
// "1251", "UTF-8"); 0 when the name is not a known code page.
int CodePageFromName(QByteArrayView name);

// True for the pages where one byte is one character.
bool IsSingleByte(int codePage);

// Decodes bytes in a code page; an unknown page decodes as windows-1252.
// Bytes the page does not define become U+FFFD.
QString Decode(int codePage, QByteArrayView bytes);
// The same into `out`, which has room for bytes.size() characters (no page
// gives more characters than bytes); returns how many were written.
qsizetype DecodeTo(int codePage, QByteArrayView bytes, QChar* out);

// Encodes one character in a single-byte code page; false when the page
// cannot write it (or is not a single-byte page).
bool EncodeChar(int codePage, char16_t ch, char& byte);

// Encodes text in a code page; characters the page cannot write become '?'.
QByteArray Encode(int codePage, const QString& text);

} // namespace RtfCodePages
