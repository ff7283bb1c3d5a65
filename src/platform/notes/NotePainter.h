#pragma once
// The one painter of a note, used by the editors, the viewers, the page
// preview and printing alike, so a note looks the same everywhere: the
// document background (colour, then the picture in its position), paragraph
// shading and borders, then the document itself.
//
// Coordinates: the painter draws in document coordinates (the caller
// translates for scrolling or for the page); `visible` is the part of the
// document shown, in the same coordinates. Pictures placed relative to the
// view (every position except FixedTiles) are placed in `visible`.
#include <QAbstractTextDocumentLayout>
#include <QRectF>

class QPainter;
class QTextBlock;
class QTextDocument;

void PaintNoteBackground(QPainter& painter, const QTextDocument& doc, const QRectF& visible);
void PaintNoteParagraphs(QPainter& painter, const QTextDocument& doc, const QRectF& visible);

// Background, paragraphs, then the text. context.clip is set to visible when
// empty; pass the editor's context to get its cursor and selections drawn.
void PaintNote(QPainter& painter, QTextDocument& doc, const QRectF& visible,
               QAbstractTextDocumentLayout::PaintContext context = {});

// The rectangle a paragraph's border encloses (its text plus the border
// spacing), in document coordinates; empty for a paragraph without lines.
QRectF NoteParagraphBorderBox(const QTextDocument& doc, const QTextBlock& block);
