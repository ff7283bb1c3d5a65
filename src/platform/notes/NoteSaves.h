#pragma once
// Saving a note in the four file formats of the print document window, and
// the document services that go with them: whether a note has content, the
// conversion of its pictures to JPEG before it is stored, and the joining of
// two report tables of the same layout.
//
// Every file is written through QSaveFile: a file is replaced only when it was
// written completely, and a failed save returns false with the reason (the
// caller shows it and keeps the document modified).
#include <QString>

class QTextDocument;
class QTextTable;

// The save dialog's filter indexes.
enum class NoteFileFormat : int { Rtf = 1, Html = 2, Text = 3, UnicodeText = 4 };

struct NoteSaveOptions
{
    // ANSI code page of RTF fallbacks and of text saves (1251 for a Russian
    // system); the program passes the one its language settings name.
    int codePage = 1252;
};

// Plain text saves wrap nothing; a horizontal line becomes a row of this many
// dashes.
inline constexpr int NoteTextLineWidth = 80;

bool SaveNote(const QTextDocument& doc, const QString& fileName, NoteFileFormat format,
              const NoteSaveOptions& options = {}, QString* error = nullptr);

bool SaveNoteRtf(const QTextDocument& doc, const QString& fileName, const NoteSaveOptions& options = {},
                 QString* error = nullptr);
// HTML with its pictures in the folder NoteHtmlImagesFolder(fileName) (made
// when missing), named "img1.png", "img2.jpg", ... and referred to by
// relative paths; pictures are written from their original bytes. Picture
// sizes are written; the title is the file name without folder and extension.
bool SaveNoteHtml(const QTextDocument& doc, const QString& fileName, QString* error = nullptr);
// Text in the ANSI code page (characters it cannot write become "?") or
// UTF-16 little endian with a byte-order mark; lines end with CR LF.
bool SaveNoteText(const QTextDocument& doc, const QString& fileName, const NoteSaveOptions& options = {},
                  QString* error = nullptr);
bool SaveNoteUnicodeText(const QTextDocument& doc, const QString& fileName, QString* error = nullptr);

// "<folder>/<name>.images" for "<folder>/<name>.<ext>".
QString NoteHtmlImagesFolder(const QString& fileName);
// The text of a note as the text saves write it (lines joined by "\n").
QString NotePlainText(const QTextDocument& doc);

// True when the document holds non-empty text (not only tabs), a picture, a
// check box, a horizontal line, a list item or a table.
bool HasContent(const QTextDocument& doc);

// Stores the picture at the position as JPEG (the encoder's default quality)
// unless it is a JPEG, GIF or PNG picture already; name-independent
// properties of the picture (size, alignment, tag) are kept. False when
// nothing changed.
bool ConvertPictureToJpeg(QTextDocument& doc, int position);
// Runs ConvertPictureToJpeg over every picture; returns how many changed.
int ConvertPicturesToJpeg(QTextDocument& doc);

// Joins `second` into the table just before it (only empty paragraphs
// between) when the first rows have the same number of cells and every
// column the same width: the rows of `second` follow those of the first
// table, cells without a colour of their own keep `second`'s table colour,
// and `second` with the empty paragraphs before it is removed. False (both
// tables unchanged) when the layouts differ or no table precedes it.
bool MatchTableColumnWidths(QTextDocument& doc, QTextTable* second);
// The joining step of MatchTableColumnWidths with the first table known (the
// caller vouches that only empty paragraphs lie between); it opens no edit
// block of its own, so it also serves inside the caller's.
bool JoinTables(QTextDocument& doc, QTextTable& first, QTextTable* second);
