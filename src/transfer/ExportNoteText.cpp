#include "transfer/ExportNoteText.h"

#include "platform/notes/NoteStream.h"

#include <QStringDecoder>

namespace {

QString streamText(const QByteArray& note)
{
    // The words only: no document is built for them.
    QString raw;
    if (!ReadNoteStreamRawText(note, raw)) return {};
    // Paragraphs (and soft line breaks) end lines; the start and end of a
    // table or frame, and each cell, begin a line of their own, without an
    // empty line for the marker itself.
    QString text(raw.size(), Qt::Uninitialized);
    QChar* const begin = text.data();
    QChar* out = begin;
    for (const QChar c : raw) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: *out++ = u'\n'; break;
        case 0xFDD0: // beginning of a frame or table cell
        case 0xFDD1: // end of a frame
            if (out != begin && out[-1] != u'\n') *out++ = u'\n';
            break;
        case QChar::ObjectReplacementCharacter: break; // pictures, check boxes, lines: no text
        case QChar::Nbsp: *out++ = u' '; break;
        default: *out++ = c;
        }
    }
    text.truncate(out - begin);
    return text;
}

QString noteText(const QByteArray& note)
{
    if (LooksLikeNoteStream(note)) return streamText(note);
    if (note.contains('\0')) return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(note);
    return decoder.hasError() ? QString() : text;
}

TNoteTextConverter& converter()
{
    static TNoteTextConverter current;
    return current;
}

} // namespace

QString NotePlainText(const QByteArray& note)
{
    if (note.isEmpty()) return {};
    return converter() ? converter()(note) : noteText(note);
}

void SetNoteTextConverter(TNoteTextConverter c) { converter() = std::move(c); }
