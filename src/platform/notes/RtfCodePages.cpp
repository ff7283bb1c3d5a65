/*
 * Converts between bytes in a Windows code page and UTF-16 text, and maps RTF charset numbers and
 * converter names to page numbers. Single-byte pages go through a 256-entry table that tableFor
 * builds on first use and keeps in a process-wide cache behind a mutex; UTF-8 and the East Asian
 * pages go through Qt's converters on each call. ConverterName is the shared list of known pages:
 * CodePageFromName accepts a number if it has a name there, and the decoders open their converter
 * by it. A page without a name is handled as windows-1252.
 */
#include "platform/notes/RtfCodePages.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>
#include <memory>

namespace RtfCodePages {

namespace {

struct CharsetPage
{
    int charset;
    int codePage;
};

// Charset 1 is not listed, so CodePageForCharset gives 0 for it and the document's own page stays
// in force.
constexpr CharsetPage kCharsets[] = {
    {0, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949}, {130, 1361}, {134, 936},
    {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
    {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850},
};

// A single-byte page as a table from byte to character; U+FFFD where the
// page defines nothing.
struct ByteTable
{
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;
    bool asciiAsIs = true; // bytes below 0x80 are their own characters
};

// Guards tables. Entries are not changed or removed once inserted, so a returned pointer can be
// read without the lock.
QMutex tableMutex;
QHash<int, std::shared_ptr<const ByteTable>> tables;

std::shared_ptr<const ByteTable> tableFor(int codePage)
{
    QMutexLocker lock(&tableMutex);
    if (auto it = tables.constFind(codePage); it != tables.constEnd()) return *it;
    auto table = std::make_shared<ByteTable>();
    const QByteArray name = ConverterName(codePage);
    // A page without a name gets the windows-1252 table, cached under its own number, so the next
    // call finds it at once.
    QStringDecoder decoder(name.isEmpty() ? "windows-1252" : name.constData(),
                           QStringConverter::Flag::Stateless);
    for (int b = 0; b < 256; ++b) {
        char byte = char(b);
        QString s = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
        // Without a converter the ASCII half still maps to itself; the upper half becomes U+FFFD
        // and cannot be encoded.
        if (!decoder.isValid() && b < 0x80) s = QChar(b);
        if (s.size() == 1 && !(b >= 0x80 && s.at(0) == QChar(0xFFFD))) {
            table->toUnicode[size_t(b)] = s.at(0).unicode();
            table->fromUnicode.insert(s.at(0).unicode(), byte);
        } else {
            table->toUnicode[size_t(b)] = 0xFFFD;
        }
        // Each byte is decoded alone, so nothing of one may carry over to the next.
        decoder.resetState();
    }
    for (int b = 0; b < 0x80; ++b)
        if (table->toUnicode[size_t(b)] != char16_t(b)) table->asciiAsIs = false;
    tables.insert(codePage, table);
    return table;
}

} // namespace

int CodePageForCharset(int charset)
{
    for (const CharsetPage& c : kCharsets)
        if (c.charset == charset) return c.codePage;
    return 0;
}

int CharsetForCodePage(int codePage)
{
    if (codePage == 1252) return 0;
    for (const CharsetPage& c : kCharsets)
        if (c.codePage == codePage && c.charset != 2) return c.charset;
    return 0;
}

QByteArray ConverterName(int codePage)
{
    switch (codePage) {
    case 65001: return "UTF-8";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1361: return "x-Johab";
    case 874: return "windows-874";
    case 10000: return "macintosh";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 866: return "IBM866";
    case 20866: return "KOI8-R";
    case 28591: return "ISO-8859-1";
    case 28595: return "ISO-8859-5";
    default: break;
    }
    if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
    return QByteArray();
}

int CodePageFromName(QByteArrayView name)
{
    QByteArray n = name.toByteArray().trimmed().toLower();
    if (n == "utf-8" || n == "utf8") return 65001;
    // One prefix is taken off, so "cp1251" and "windows-1251" both leave "1251" for the number
    // test below.
    for (const char* prefix : {"windows-", "cp", "microsoft-cp", "x-cp"}) {
        if (n.startsWith(prefix)) {
            n = n.mid(qsizetype(qstrlen(prefix)));
            break;
        }
    }
    bool ok = false;
    const int number = n.toInt(&ok);
    if (ok && !ConverterName(number).isEmpty()) return number;
    static const struct { const char* name; int codePage; } kNames[] = {
        {"shift_jis", 932}, {"gbk", 936}, {"big5", 950}, {"koi8-r", 20866},
        {"iso-8859-1", 28591}, {"latin1", 28591}, {"iso-8859-5", 28595}, {"ibm866", 866},
    };
    for (const auto& entry : kNames)
        if (n == entry.name) return entry.codePage;
    return 0;
}

bool IsSingleByte(int codePage)
{
    switch (codePage) {
    case 932: case 936: case 949: case 950: case 1361: case 65001: return false;
    default: return true;
    }
}

qsizetype DecodeTo(int codePage, QByteArrayView bytes, QChar* out)
{
    if (!IsSingleByte(codePage)) {
        QStringDecoder decoder(ConverterName(codePage).constData(), QStringConverter::Flag::Stateless);
        if (decoder.isValid()) return decoder.appendToBuffer(out, bytes) - out;
        codePage = 1252;
    }
    const auto table = tableFor(codePage);
    const auto* src = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = src + bytes.size();
    char16_t* dst = reinterpret_cast<char16_t*>(out);
    // Most text is ASCII, which most pages keep as it is: runs of it are
    // widened sixteen bytes at a time instead of looked up byte by byte.
    const bool asciiAsIs = table->asciiAsIs;
    while (src != end) {
        // The mask tests the top bit of sixteen bytes at once. A block holding a byte above 0x7F
        // sends its first byte through the table and is tested again from the next one.
        if (asciiAsIs && end - src >= 16) {
            quint64 words[2];
            std::memcpy(words, src, sizeof words);
            if (((words[0] | words[1]) & 0x8080808080808080ULL) == 0) {
                for (int i = 0; i < 16; ++i) dst[i] = src[i];
                src += 16;
                dst += 16;
                continue;
            }
        }
        *dst++ = table->toUnicode[*src++];
    }
    return bytes.size();
}

QString Decode(int codePage, QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    out.truncate(DecodeTo(codePage, bytes, out.data()));
    return out;
}

bool EncodeChar(int codePage, char16_t ch, char& byte)
{
    // ASCII is answered before the page is looked at, so it succeeds for multi-byte pages too and
    // needs no table.
    if (ch < 0x80) {
        byte = char(ch);
        return true;
    }
    if (!IsSingleByte(codePage)) return false;
    const auto table = tableFor(codePage);
    const auto it = table->fromUnicode.constFind(ch);
    if (it == table->fromUnicode.constEnd()) return false;
    byte = *it;
    return true;
}

QByteArray Encode(int codePage, const QString& text)
{
    if (codePage == 65001) return text.toUtf8();
    if (!IsSingleByte(codePage)) {
        QStringEncoder encoder(ConverterName(codePage).constData(), QStringConverter::Flag::Stateless);
        if (encoder.isValid()) {
            QByteArray out;
            // One character at a time, so that a failure turns just that character into '?' and
            // the encoder starts clean for the next.
            for (qsizetype i = 0; i < text.size(); ++i) {
                const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                const QString piece = text.mid(i, n);
                const QByteArray bytes = encoder.encode(piece);
                out += encoder.hasError() || bytes.isEmpty() ? QByteArray("?") : bytes;
                encoder.resetState();
                i += n - 1;
            }
            return out;
        }
        codePage = 1252;
    }
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char byte = '?';
        // A surrogate pair is stepped over whole and leaves a single '?': "A" and an emoji give
        // "A?" in page 1251.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        else if (!EncodeChar(codePage, c.unicode(), byte)) byte = '?';
        out += byte;
    }
    return out;
}

} // namespace RtfCodePages
