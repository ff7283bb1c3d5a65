#pragma once
// Qt lays a document out paragraph by paragraph, a paragraph always in one
// piece: a note holding a paragraph of megabytes (a pasted key, a block of
// encoded data) held a viewer still for many seconds before it showed
// anything. For showing alone, such a paragraph is cut into pieces that each
// lay out in a moment. The pieces go on as the paragraph's own lines would
// (no first-line indent, no spacing between them, one list item), and
// joining them gives the paragraph back as it was, for copying and saving
// what the viewer shows.
class QTextDocument;

// Longest paragraph shown in one piece, in characters.
inline constexpr int LongParagraphPiece = 32 * 1024;

// Cuts every paragraph longer than `piece` characters into pieces of at most
// that many: after a space near a piece's end where there is one, else
// between two characters as the reader sees them (never inside a surrogate
// pair or before a combining mark). The document stays unmodified and gains
// no undo steps. True when a paragraph was cut.
bool CutLongParagraphs(QTextDocument& doc, int piece = LongParagraphPiece);

// Whether the document holds pieces CutLongParagraphs made.
bool HasCutParagraphs(const QTextDocument& doc);

// Joins those pieces back into their paragraphs, each with its own format,
// for a copy that is written out, not shown: the document is left with no
// page size, so that nothing lays the long paragraphs out.
void JoinCutParagraphs(QTextDocument& doc);
