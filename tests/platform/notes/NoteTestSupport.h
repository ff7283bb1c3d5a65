#pragma once
// Small pictures and documents shared by the note tests.
#include "platform/notes/NoteDocument.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace notetest {

// Text written in the source as UTF-8.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The first table directly inside the frame, or null.
inline QTextTable* FirstTable(const QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(child)) return t;
    return nullptr;
}

// A picture of the given colour in a format Qt writes ("PNG", "JPEG", "BMP").
inline QByteArray PictureBytes(const char* format, QColor color = Qt::red, QSize size = {8, 6})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 2 x 1 GIF written by hand (Qt reads GIF but does not write it): one red
// and one blue pixel, with a comment block another program would keep.
inline QByteArray GifBytes()
{
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 0x02, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,  // screen 2x1, 2-colour table
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                                      // red, blue
        0x21, 0xFE, 0x04, 'n', 'o', 't', 'e', 0x00,                              // comment "note"
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00,              // image 2x1
        0x02, 0x02, 0x44, 0x0A, 0x00,                                            // LZW data
        0x3B};
    return QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
}

// The first fragment whose text is `text`, or an invalid format.
inline QTextCharFormat FormatOfText(const QTextDocument& doc, const QString& text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == text) return it.fragment().charFormat();
    return {};
}

// The first block whose text is `text`.
inline QTextBlock BlockOfText(const QTextDocument& doc, const QString& text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text() == text) return b;
    return {};
}

} // namespace notetest
