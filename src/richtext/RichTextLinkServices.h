#pragma once
// Links and auto-correct in notes: what happens when a word ends while typing
// (the word is auto-corrected and a typed address becomes a link), the hint
// over a link, and following a link.
//
// A link keeps its target both in Qt's anchor and in the item tag
// (NoteProp::ItemTag), which is what the stream, RTF and HTML writers read.
#include <QChar>
#include <QColor>
#include <QPoint>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;
class QTextEdit;
class TSpellChecker;

// Link colours of the links this program makes (text and hover).
inline const QColor NoteLinkColor = QColor(43, 94, 196);
inline const QColor NoteLinkHoverColor = QColor(255, 111, 75);

// The characters that end a word in a note.
bool IsWordDelimiter(QChar c);

// The replacement of a word in the checker's auto-correct list while its
// auto-correct is on.
bool FindAutoCorrection(const TSpellChecker& checker, const QString& word, QString* replacement);
// Replaces the word that ends at the caret by its auto-correction, as one
// undoable edit. Nothing in text of a symbol font, after an object, or when
// the caret is at the start of a paragraph. True when a word was replaced.
bool AutoCorrectLastWord(QTextEdit* editor, const TSpellChecker* checker);

// The link target of a typed address: "http://", "https://", "ftp://" and
// "mailto:" addresses as they are, "www." addresses with "http://" before
// them, and e-mail addresses with "mailto:" before them. Empty: no address.
QString LinkTargetForAddress(const QString& word);
// The format of a link to target over base: link colour, underline, anchor
// and item tag.
QTextCharFormat NoteLinkFormat(QTextCharFormat base, const QString& target);
// base without what makes it a link.
QTextCharFormat WithoutLink(QTextCharFormat base);
// Turns the address just before the caret (back to the previous blank, without
// brackets, quotes or final punctuation around it) into a link. True when a
// link was made.
bool DetectUrlBeforeCaret(QTextEdit* editor);
// Text typed at the caret from now on is not part of the link the caret ends.
void TerminateHyperlinkAtCaret(QTextEdit* editor);

// Called with the character a key types, before it takes effect: at a word
// delimiter the word is auto-corrected (when the module's checker has
// auto-correct on), and at a blank or a paragraph end an address before the
// caret becomes a link and the link ends at the caret.
void HandleWordDelimiter(QTextEdit* editor, QChar typed);

// The link target of the character at a document position (empty: none).
QString LinkTargetAtPosition(const QTextDocument& doc, int position);
// The hint over a point of the editor's viewport: the module's link hint over
// a link, else proposed.
QString EditorItemHint(const QTextEdit& editor, QPoint viewportPos, const QString& proposed);

// Opens a link target through the desktop: http, https and mailto at once,
// anything else only after the user agreed, and never by running it.
void OpenUrl(const QString& target);
// Opens the link at a document position of an editor or viewer; false when
// there is none.
bool FollowJump(const QTextEdit& editor, int position);
