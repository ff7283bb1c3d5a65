#pragma once
// The stored form of a note (the Description column, print template parts, the
// entry clipboard): a CBOR document of our own.
//
//   [ magic 0x4D564E54 ("MVNT"), version,
//     formats:  [ [qtFormatType, [propertyId, valueType, value]...] ... ],
//     pictures: [ [imageName, originalBytes] ... ],
//     lists:    [ listFormatIndex ... ],
//     rootFrameFormatIndex,
//     content ]
//   content: [ item ... ], each item one of
//     [0, blockFormat, blockCharFormat, listNumber+1 or 0, [text, charFormat, ...]]
//     [1, tableFormat, rows, columns, [cell or null for a covered cell, row by row]]
//        cell: [rowSpan, columnSpan, cellFormat, content]
//     [2, frameFormat, content]
// Property ids are Qt's QTextFormat ids and ours (NoteFormats.h), written
// with an explicit value type, never as QDataStream of Qt types. The same
// document always gives the same bytes.
//
// The reader parses and checks the whole stream before it touches the
// document, so a damaged, unknown or newer stream leaves the document as it
// was. Declared lengths are checked against the bytes that remain before
// anything is read, and nothing is allocated from a declared length.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QTextDocument;

inline constexpr quint32 NoteStreamMagic = 0x4D564E54; // "MVNT"
inline constexpr int NoteStreamVersion = 1;

// True when the bytes start like a note stream of any version (cheap check
// used to tell a stored note from other text).
bool LooksLikeNoteStream(const QByteArray& bytes);

QByteArray WriteNoteStream(const QTextDocument& doc);

// The bytes WriteNoteStream gives for a new note document into which the
// lines were typed as plain paragraphs (insertText, insertBlock between
// them), without building the document. None when a line holds a character
// that starts a paragraph of its own in a document (CR, LF, the paragraph
// separator, the frame markers): the caller then builds the document.
std::optional<QByteArray> WritePlainNoteStream(const QStringList& lines);

// Replaces the document's content with the stream's. On failure returns false,
// sets error to a short English reason and leaves the document unchanged. On
// success the document is unmodified and has no undo history.
bool ReadNoteStream(const QByteArray& bytes, QTextDocument& doc, QString* error = nullptr);

// The text of the document ReadNoteStream would build, exactly as that
// document's toRawText() gives it (paragraph separators, frame and cell
// markers, object characters), without building the document: for readers
// that only want the words. Refuses the same streams ReadNoteStream refuses.
bool ReadNoteStreamRawText(const QByteArray& bytes, QString& text, QString* error = nullptr);
