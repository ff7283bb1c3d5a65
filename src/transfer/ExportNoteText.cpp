#include "transfer/ExportNoteText.h"

#include "platform/notes/NoteStream.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

QString streamText(const QByteArray& note)
{
    // One document for every note of an export: making a document costs
    // more than reading a short note into it. It goes with the application.
    static QPointer<QTextDocument> reused;
    if (!reused) reused = new QTextDocument(QCoreApplication::instance());
    QTextDocument& document = *reused;
    if (!ReadNoteStream(note, document)) return {};
    // Paragraphs (and soft line breaks) end lines; the start and end of a
    // table or frame, and each cell, begin a line of their own, without an
    // empty line for the marker itself.
    const QString raw = document.toRawText();
    QString text;
    text.reserve(raw.size());
    for (const QChar c : raw) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: text += QLatin1Char('\n'); break;
        case 0xFDD0: // beginning of a frame or table cell
        case 0xFDD1: // end of a frame
            if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
            break;
        case QChar::ObjectReplacementCharacter: break; // pictures, check boxes, lines: no text
        case QChar::Nbsp: text += QLatin1Char(' '); break;
        default: text += c;
        }
    }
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
