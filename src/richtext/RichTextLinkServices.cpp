/*
 * Works on the text around the caret and on the character formats that carry links. A typed
 * delimiter enters at HandleWordDelimiter, which corrects the word first, then looks for an
 * address and finally ends the link at the caret; each step reads the caret afresh, so it sees
 * what the step before left. LinkTargetForAddress decides what counts as an address, and
 * NoteLinkFormat writes the properties that LinkTargetAtPosition later reads back. The hint and
 * the jump both rest on that one lookup, so they agree on where a link is.
 */
#include "richtext/RichTextLinkServices.h"

#include "app/helpers/SharedFunctions.h"
#include "platform/notes/NoteFormats.h"
#include "platform/spell/SpellChecker.h"
#include "richtext/RichTextActions.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The apostrophe, the hyphen and the at sign are not in the list, so "don't" is looked up as one
// word. The dot is, so after "a.teh" only "teh" is.
const QString kDelimiters = QStringLiteral(" .;,:(){}\"/\\<>!?[]\t");

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
           c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar::Nbsp;
}

// Fonts whose characters are pictures, not letters: their text is never corrected.
bool IsSymbolFont(const QTextCharFormat& f)
{
    static const QStringList symbolFonts = {QStringLiteral("Symbol"), QStringLiteral("Wingdings"),
                                            QStringLiteral("Wingdings 2"), QStringLiteral("Wingdings 3"),
                                            QStringLiteral("Webdings"), QStringLiteral("Marlett")};
    const QStringList families = f.fontFamilies().toStringList();
    // Only the first family counts. A format that names no family gives an empty name, which
    // matches nothing in the list.
    const QString family = families.isEmpty() ? QString() : families.first();
    return symbolFonts.contains(family, Qt::CaseInsensitive);
}

} // namespace

bool IsWordDelimiter(QChar c)
{
    return kDelimiters.contains(c) || IsBlank(c);
}

bool FindAutoCorrection(const TSpellChecker& checker, const QString& word, QString* replacement)
{
    // With auto-correct off or an empty word the list is not asked and replacement stays as the
    // caller set it.
    if (!checker.Options().AutoCorrectionActive || word.isEmpty()) return false;
    return checker.ReplacementList().Find(word, replacement);
}

bool AutoCorrectLastWord(QTextEdit* editor, const TSpellChecker* checker)
{
    if (!editor || !checker) return false;
    QTextCursor caret = editor->textCursor();
    // With a selection the typed key replaces the selected text, so no word ends at the caret.
    if (caret.hasSelection()) return false;
    const QTextBlock block = caret.block();
    const QString text = block.text();
    const int end = caret.positionInBlock();
    int start = end;
    // The delimiter is not in the text yet, so the character before the caret is the word's last.
    // In "say teh" with the caret at 7, start walks back to 4 and stops at the blank. An embedded
    // object also stops it.
    while (start > 0 && !IsWordDelimiter(text.at(start - 1)) && text.at(start - 1) != QChar::ObjectReplacementCharacter)
        --start;
    // The caret stands at the paragraph's start or right after a delimiter or an object: there is
    // no word.
    if (start == end) return false;
    // The word must be text of one font that is not a symbol font.
    QTextCursor word(block);
    // start and end count from the paragraph's beginning, while a cursor wants document positions,
    // hence the block's position is added.
    word.setPosition(block.position() + start);
    word.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    // A cursor without a selection reports the format of the character before it, here the last
    // one of the word.
    if (IsSymbolFont(caret.charFormat())) return false;
    QString replacement;
    if (!FindAutoCorrection(*checker, word.selectedText(), &replacement)) return false;
    // Taken before the edit, so that the replacement looks like the word's last character,
    // whatever runs the word was made of.
    const QTextCharFormat format = caret.charFormat();
    word.beginEditBlock();
    word.insertText(replacement, format);
    word.endEditBlock();
    // Puts the caret behind the replacement, where the typed delimiter then goes.
    editor->setTextCursor(word);
    return true;
}

QString LinkTargetForAddress(const QString& word)
{
    static const QRegularExpression scheme(QStringLiteral("^(https?://|ftp://)[^\\s/?#]+\\.[^\\s]*[^\\s.]$|^(https?://|ftp://)localhost(\\S*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mailto(QStringLiteral("^mailto:[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression www(QStringLiteral("^www\\.[^\\s/?#.]+(\\.[^\\s/?#.]+)+([/?#]\\S*)?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Both letter cases are spelled out in the classes, so no case option is needed. The last part
    // must be two or more letters, which rules out "ann@localhost".
    static const QRegularExpression email(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}$"));
    if (scheme.match(word).hasMatch() || mailto.match(word).hasMatch()) return word;
    if (www.match(word).hasMatch()) return QStringLiteral("http://") + word;
    if (email.match(word).hasMatch()) return QStringLiteral("mailto:") + word;
    return {};
}

// Anchor and item tag get the same target and must be kept in step, because LinkTargetAtPosition
// prefers the tag. Over an empty base the result holds link properties only, which is what
// DetectUrlBeforeCaret merges.
QTextCharFormat NoteLinkFormat(QTextCharFormat base, const QString& target)
{
    base.setAnchor(true);
    base.setAnchorHref(target);
    base.setForeground(NoteLinkColor);
    base.setFontUnderline(true);
    SetNoteItemTag(base, target);
    return base;
}

QTextCharFormat WithoutLink(QTextCharFormat base)
{
    // Text that is no link leaves here, so that its own colour and underline are not stripped
    // below.
    if (!base.isAnchor() && base.anchorHref().isEmpty()) return base;
    base.setAnchor(false);
    base.clearProperty(QTextFormat::AnchorHref);
    base.clearProperty(QTextFormat::AnchorName);
    // A link's colour and underline are dropped, not restored: the format does not remember what
    // the text had before it became a link.
    base.clearForeground();
    base.setFontUnderline(false);
    SetNoteItemTag(base, QString());
    return base;
}

bool DetectUrlBeforeCaret(QTextEdit* editor)
{
    if (!editor || editor->isReadOnly()) return false;
    QTextCursor caret = editor->textCursor();
    if (caret.hasSelection()) return false;
    const QTextBlock block = caret.block();
    const QString text = block.text();
    const int end = caret.positionInBlock();
    int start = end;
    while (start > 0 && !IsBlank(text.at(start - 1)) && text.at(start - 1) != QChar::ObjectReplacementCharacter) --start;
    // Brackets and quotes around an address, and the punctuation that ends a
    // sentence after it, are not part of it.
    static const QString leading = QStringLiteral("(<[{\"'");
    static const QString trailing = QStringLiteral(")>]}\"'.,;:!?");
    int to = end;
    while (start < to && leading.contains(text.at(start))) ++start;
    while (to > start && trailing.contains(text.at(to - 1))) --to;
    // The piece was empty or nothing but brackets and punctuation.
    if (start >= to) return false;
    const QString word = text.mid(start, to - start);
    const QString target = LinkTargetForAddress(word);
    if (target.isEmpty()) return false;
    QTextCursor range(block);
    range.setPosition(block.position() + start);
    // The cursor ends at the last character, so its format is that of the address's end; the test
    // below also looks at the start, and a link covering only one end is made anew.
    range.setPosition(block.position() + to, QTextCursor::KeepAnchor);
    // Already this link: nothing to do.
    if (range.charFormat().anchorHref() == target && LinkTargetAtPosition(*editor->document(), block.position() + start) == target)
        return false;
    range.beginEditBlock();
    // Each run keeps its own font; only the link properties are added.
    QTextCharFormat link;
    link = NoteLinkFormat(link, target);
    // Merging touches only the properties set in link; setting the format instead would give all
    // runs one font.
    range.mergeCharFormat(link);
    range.endEditBlock();
    return true;
}

void TerminateHyperlinkAtCaret(QTextEdit* editor)
{
    if (!editor) return;
    // After DetectUrlBeforeCaret the character before the caret may belong to the new link, and
    // typed text would inherit its format. That is why this step comes last.
    const QTextCharFormat current = editor->currentCharFormat();
    if (current.isAnchor() || !current.anchorHref().isEmpty() || !NoteItemTag(current).isEmpty())
        editor->setCurrentCharFormat(WithoutLink(current));
}

void HandleWordDelimiter(QTextEdit* editor, QChar typed)
{
    if (!editor || editor->isReadOnly()) return;
    // The test is on the character the key types (a key code would read the
    // keypad or a layout's punctuation as something else).
    const bool paragraphEnd = typed == QLatin1Char('\r') || typed == QLatin1Char('\n');
    if (!IsWordDelimiter(typed) && !paragraphEnd) return;
    // Without the module there is no checker, but addresses are still detected below.
    if (RichTextActionsDM && RichTextActionsDM->spellChecker.Options().AutoCorrectionActive)
        AutoCorrectLastWord(editor, &RichTextActionsDM->spellChecker);
    // A dot or a slash inside an address does not end it; a blank or a
    // paragraph end does.
    if (IsBlank(typed) || paragraphEnd) {
        DetectUrlBeforeCaret(editor);
        TerminateHyperlinkAtCaret(editor);
    }
}

QString LinkTargetAtPosition(const QTextDocument& doc, int position)
{
    // The count includes the final paragraph separator, which is no position to read: "abc" counts
    // 4 and allows 0 to 2.
    if (position < 0 || position >= doc.characterCount() - 1) return {};
    // The cursor needs a non-const document, but here it only moves and reads.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(position);
    // A cursor reports the format of the character before its position, so it has to stand one
    // past the character asked for.
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat f = c.charFormat();
    if (!f.isAnchor() && f.anchorHref().isEmpty()) return {};
    const QString tag = NoteItemTag(f);
    return tag.isEmpty() ? f.anchorHref() : tag;
}

QString EditorItemHint(const QTextEdit& editor, QPoint viewportPos, const QString& proposed)
{
    // Hit testing works in document coordinates: with the view scrolled down by 300, a point at y
    // 20 is tested at y 320.
    const QPointF p = QPointF(viewportPos) +
                      QPointF(editor.horizontalScrollBar()->value(), editor.verticalScrollBar()->value());
    const int pos = editor.document()->documentLayout()->hitTest(p, Qt::ExactHit);
    if (pos < 0 || LinkTargetAtPosition(*editor.document(), pos).isEmpty()) return proposed;
    return RichTextActionsDM ? RichTextActionsDM->LinkHintText : QStringLiteral("CTRL + Click to follow link");
}

void OpenUrl(const QString& target)
{
    OpenDocument(target);
}

bool FollowJump(const QTextEdit& editor, int position)
{
    const QString target = LinkTargetAtPosition(*editor.document(), position);
    // True means that a target was found and handed on, not that it was opened.
    if (target.isEmpty()) return false;
    OpenUrl(target);
    return true;
}
