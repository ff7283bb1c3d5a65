// Decoding text in a code page: runs of ASCII are widened in blocks, every
// other byte is looked up; both must give what the page's own decoder gives.
#include "platform/notes/RtfCodePages.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// Bytes that put every non-ASCII byte at every place of a block of sixteen,
// between ASCII runs of every length from 0 to 40, and end on a short run.
QByteArray mixedBytes()
{
    QByteArray bytes;
    for (int high = 0x80; high < 0x100; ++high) {
        for (int run = 0; run <= 40; run += (run < 18 ? 1 : 11)) {
            for (int i = 0; i < run; ++i) bytes.append(char('a' + (i + high) % 26));
            bytes.append(char(high));
        }
    }
    for (int b = 0; b < 0x80; ++b) bytes.append(char(b)); // every ASCII byte, controls and NUL too
    bytes.append("tail");
    return bytes;
}

TEST(CodePages, DecodeGivesWhatThePagesOwnDecoderGives)
{
    const QByteArray bytes = mixedBytes();
    for (const int page : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 437, 850, 866, 10000, 20866,
                           28591, 28595}) {
        SCOPED_TRACE(page);
        const QByteArray name = RtfCodePages::ConverterName(page);
        ASSERT_FALSE(name.isEmpty());
        QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
        ASSERT_TRUE(decoder.isValid());
        // Byte by byte, as the page's table is made (a byte the page leaves
        // undefined is U+FFFD).
        QString expected;
        for (const char b : bytes) {
            const QString one = decoder.decode(QByteArrayView(&b, 1));
            expected += one.size() == 1 ? one : QString(QChar(0xFFFD));
            decoder.resetState();
        }
        EXPECT_EQ(RtfCodePages::Decode(page, bytes), expected);
        QString room(bytes.size() + 8, QChar(u'#'));
        EXPECT_EQ(RtfCodePages::DecodeTo(page, bytes, room.data()), bytes.size());
        EXPECT_EQ(room.left(bytes.size()), expected);
        EXPECT_EQ(room.mid(bytes.size()), QString(8, QChar(u'#'))) << "nothing written past the room";
    }
}

TEST(CodePages, MultiByteAndUnknownPages)
{
    // Shift-JIS: two bytes give one character; an unknown page reads as
    // windows-1252.
    const QByteArray sjis("abc\x82\xa0xyz");
    QString room(sjis.size(), QChar(u'#'));
    const qsizetype written = RtfCodePages::DecodeTo(932, sjis, room.data());
    EXPECT_EQ(room.left(written), QString::fromUtf8("abc\xe3\x81\x82xyz"));
    EXPECT_EQ(RtfCodePages::Decode(932, sjis), QString::fromUtf8("abc\xe3\x81\x82xyz"));
    EXPECT_EQ(RtfCodePages::Decode(4242, QByteArray("caf\xe9")), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(RtfCodePages::Decode(65001, QByteArray("caf\xc3\xa9")), QString::fromUtf8("caf\xc3\xa9"));
}

} // namespace
