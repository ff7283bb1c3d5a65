#pragma once
// Writes a note as RTF, for Save As and for copying to the clipboard.
//
// Everything a note can hold is written in the standard RTF form that other
// word processors read: fonts and colours in their tables, text as \uN with
// an ANSI fallback in the chosen code page, character and paragraph formats,
// lists (\listtable with a {\listtext} fallback), tables with merged cells
// (nested tables with \itap/\nestcell/\nestrow), pictures as PNG or JPEG
// (\pngblip, \jpegblip; pictures of other formats are written as PNG), links
// as HYPERLINK fields and the background colour as a background shape.
// What RTF has no word for is written so that other readers still show
// something sensible and RtfReader maps it back:
//   check box        {\field{\*\fldinst{\*\mvcheckbox1}}{\fldrslt \u9746?}}
//                    (the ballot box character is what other readers show)
//   horizontal line  a paragraph of its own with a bottom border of the line's
//                    colour and width and the marker {\*\mvhline}
//   picture align    {\*\mvpicalignN} inside the \pict group
#include <QByteArray>

class QTextCursor;
class QTextDocument;

struct RtfWriteOptions
{
    // The ANSI code page of the fallbacks after \uN (and of \ansicpg). A
    // multi-byte page writes "?" as the fallback of every non-ASCII character.
    int codePage = 1252;
};

QByteArray WriteRtf(const QTextDocument& doc, const RtfWriteOptions& options = {});
// The selected part of a document (for the clipboard). Pictures are taken
// from the selection's document.
QByteArray WriteRtfSelection(const QTextCursor& selection, const RtfWriteOptions& options = {});
