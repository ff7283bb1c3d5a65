/*
 * Finds spelling errors, either all at once in a plain text (MisspeltWordsOf) or one by one in a
 * document (TSpellCheckRun). In a run, Next sets m_current and moves m_position past the error;
 * one of the actions then records a step, applies itself and clears m_current, and Next is called
 * again. m_ignored and m_changeAll carry decisions forward to later words. UndoLast takes back the
 * latest step and makes its error current again. Actions do nothing without a current error.
 */
#include "richtext/SpellCheckRun.h"

#include "platform/spell/SpellChecker.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace {

// The boundary finder also yields blanks, punctuation and bare numbers as pieces; this tells words
// from them.
bool hasLetter(QStringView word)
{
    for (const QChar c : word)
        if (c.isLetter()) return true;
    return false;
}

// The second comparison excludes words in scripts without letter case, which equal their own
// upper-case form.
bool isUpperCaseWord(const QString& word) { return word == word.toUpper() && word != word.toLower(); }

// An upper-case letter after the first, with lower-case letters too: "iPhone", "MiXeD".
bool isMixedCaseWord(const QString& word)
{
    bool lower = false, upperAfterFirst = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word.at(i).isLower()) lower = true;
        if (i > 0 && word.at(i).isUpper()) upperAfterFirst = true;
    }
    // "Hello" has no capital after the first letter and "NASA" no small one, so neither is mixed.
    return lower && upperAfterFirst;
}

bool hasDigit(const QString& word)
{
    for (const QChar c : word)
        if (c.isDigit()) return true;
    return false;
}

bool looksLikeEmail(const QString& token)
{
    static const QRegularExpression email(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return email.match(token).hasMatch();
}

bool looksLikeUrl(const QString& token)
{
    static const QRegularExpression url(QStringLiteral(R"(^(?:[a-z][a-z0-9+.-]*://|www\.)\S+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return url.match(token).hasMatch();
}

// The blank-delimited piece of text around [start, end) of a block, with its
// surrounding punctuation trimmed: what an address would be.
QString tokenAround(const QString& text, qsizetype start, qsizetype end)
{
    qsizetype from = start, to = end;
    while (from > 0 && !text.at(from - 1).isSpace()) --from;
    while (to < text.size() && !text.at(to).isSpace()) ++to;
    QString token = text.mid(from, to - from);
    static const QString trim = QStringLiteral("()[]{}<>\"'.,;:!?");
    while (!token.isEmpty() && trim.contains(token.front())) token.remove(0, 1);
    while (!token.isEmpty() && trim.contains(token.back())) token.chop(1);
    return token;
}

} // namespace

// The first three options look at the word itself, the last two at the token around it.
bool SkippedBySpellingOptions(const TSpellingOptions& options, const QString& word, const QString& token)
{
    if (options.IgnoreUpperCaseWords && isUpperCaseWord(word)) return true;
    if (options.IgnoreMixedCaseWords && isMixedCaseWord(word)) return true;
    if (options.IgnoreWordsWithNumbers && hasDigit(word)) return true;
    if (options.IgnoreEmails && looksLikeEmail(token)) return true;
    if (options.IgnoreUrls && looksLikeUrl(token)) return true;
    return false;
}

QList<TWordSpan> MisspeltWordsOf(const TSpellChecker& checker, const QString& text)
{
    QList<TWordSpan> found;
    // A checker that cannot check gives an empty list, the same as a text without errors.
    if (!checker.CanCheck()) return found;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype to = finder.toNextBoundary();
        if (to < 0) break;
        const QString word = text.mid(from, to - from);
        // The dictionary is asked last, only for words that no option skips. Repeated words are
        // not looked for here.
        if (hasLetter(word) && !SkippedBySpellingOptions(checker.Options(), word, tokenAround(text, from, to)) &&
            !checker.IsWordCorrect(word))
            found.append({int(from), int(to)});
        from = to;
    }
    return found;
}

TSpellCheckRun::TSpellCheckRun(TSpellChecker& checker, QTextDocument* document, int from, int to)
    : m_checker(checker), m_document(document), m_position(document), m_end(document)
{
    // The last position a cursor can take; from and to are clamped to it.
    const int last = document->characterCount() - 1;
    m_position.setPosition(qBound(0, from, last));
    // A negative to means the document's end, which Next works out anew each time. A given end is
    // held in a cursor instead, which Qt moves along when text before it is edited.
    m_toEnd = to < 0;
    m_end.setPosition(m_toEnd ? last : qBound(0, to, last));
}

bool TSpellCheckRun::skipped(const QString& word, const QString& token) const
{
    // Compared as written: ignoring "Foo" does not ignore "foo".
    return m_ignored.contains(word) || SkippedBySpellingOptions(m_checker.Options(), word, token);
}

std::optional<TSpellError> TSpellCheckRun::Next()
{
    // An error that no action answered is dropped without a history step, so UndoLast does not
    // return to it.
    m_current.reset();
    for (;;) {
        // Worked out on each pass, because a change-all replacement may have made the text longer
        // or shorter.
        const int end = m_toEnd ? m_document->characterCount() - 1 : m_end.position();
        QTextBlock block = m_document->findBlock(m_position.position());
        bool restart = false;
        while (!restart && block.isValid() && block.position() < end) {
            const QString text = block.text();
            const int base = block.position();
            // The place to resume within this block; for a later block it is 0, since m_position
            // was moved to that block's start.
            const qsizetype startAt = qMax(0, m_position.position() - base);
            // The block is read from its start so that the word before the
            // resume point counts for the repeated-word rule.
            QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
            QString previousWord;
            qsizetype previousEnd = -1, from = 0;
            while (from < text.size()) {
                const qsizetype to = finder.toNextBoundary();
                if (to < 0) break;
                const QString word = text.mid(from, to - from);
                if (!hasLetter(word)) {
                    if (!word.trimmed().isEmpty()) previousWord.clear(); // punctuation parts the pair
                    from = to;
                    continue;
                }
                // A word that reaches beyond the end of the range is not reported.
                if (base + to > end) break;
                // Words before the resume point were dealt with already and only serve as the
                // first half of a pair.
                if (from < startAt) {
                    previousWord = word;
                    previousEnd = to;
                    from = to;
                    continue;
                }
                // Tested before the skip options and the dictionary, so a repeated word is
                // reported even when it is correct or ignored. In "the The cat" the second word is
                // reported at 4 to 7.
                const bool repeated = !m_checker.Options().IgnoreRepeatedWords && !previousWord.isEmpty() &&
                                      previousWord.compare(word, Qt::CaseInsensitive) == 0 &&
                                      text.mid(previousEnd, from - previousEnd).trimmed().isEmpty();
                previousWord = word;
                previousEnd = to;
                if (repeated) {
                    m_position.setPosition(base + int(to));
                    m_current = TSpellError{TSpellError::Repeated, base + int(from), base + int(to), word, {}};
                    return m_current;
                }
                if (skipped(word, tokenAround(text, from, to)) || m_checker.IsWordCorrect(word)) {
                    from = to;
                    continue;
                }
                // Set before the change-all lookup because replaceCurrent takes the end of the
                // replaced text from m_current.
                m_current = TSpellError{TSpellError::Misspelt, base + int(from), base + int(to), word, {}};
                if (const auto it = m_changeAll.constFind(word); it != m_changeAll.cend()) {
                    // Records no step of its own: the edit raises the document's undo count and so
                    // goes back with the step recorded before it.
                    replaceCurrent(*it, base + int(from));
                    m_current.reset();
                    restart = true; // the block's text has changed
                    break;
                }
                m_position.setPosition(base + int(to));
                // Asked only for a word that is really reported, not for one replaced
                // automatically.
                m_current->suggestions = m_checker.Suggestions(word);
                return m_current;
            }
            if (restart) break;
            block = block.next();
            if (block.isValid()) m_position.setPosition(qMin(block.position(), end));
        }
        if (restart) continue;
        // Parks the run at the end of the range; UndoLast can still bring it back.
        m_position.setPosition(end);
        return std::nullopt;
    }
}

// Replaces from the given position to the end of the current error; Delete passes a position
// before the word to take the blanks too.
void TSpellCheckRun::replaceCurrent(const QString& replacement, int from)
{
    QTextCursor cursor(m_document);
    cursor.setPosition(from);
    cursor.setPosition(m_current->end, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(replacement); // keeps the word's character format
    cursor.endEditBlock();
    // Resumes behind the replacement, so the new text is not itself checked.
    m_position.setPosition(cursor.position());
    ++m_changes;
}

TSpellCheckRun::Step& TSpellCheckRun::record()
{
    // Must run before the edit, while m_current is set: the undo count and m_changes are those
    // UndoLast goes back to. The returned reference is good only until the history changes again.
    m_history.append(Step{*m_current, m_document->availableUndoSteps(), m_changes, {}, {}, {}});
    return m_history.back();
}

void TSpellCheckRun::Ignore()
{
    // A step is recorded although nothing changes, so that UndoLast can return to this word.
    if (m_current) record();
    m_current.reset();
}

void TSpellCheckRun::IgnoreAll()
{
    if (!m_current) return;
    // The word is noted in the step only when this call adds it; otherwise undoing would remove an
    // entry that an earlier step made. A repeated word can arrive here already ignored.
    if (!m_ignored.contains(m_current->word)) record().ignoredAll = m_current->word;
    else record();
    m_ignored.insert(m_current->word);
    m_current.reset();
}

SpellResult TSpellCheckRun::Add()
{
    if (!m_current) return SpellResult::Success();
    // Asked before AddWord, after which the answer would be yes in any case. Undo then leaves a
    // word alone that was in the dictionary before.
    const bool known = m_checker.User().Contains(m_current->word);
    const SpellResult result = m_checker.AddWord(m_current->word);
    // On failure nothing is recorded and the error stays current, so another action can be chosen.
    if (result) {
        record().added = known ? QString() : m_current->word;
        m_current.reset();
    }
    return result;
}

void TSpellCheckRun::Change(const QString& replacement)
{
    if (!m_current) return;
    record();
    replaceCurrent(replacement, m_current->start);
    m_current.reset();
}

void TSpellCheckRun::ChangeAll(const QString& replacement)
{
    if (!m_current) return;
    Step& step = record();
    if (!m_changeAll.contains(m_current->word)) step.changedAll = m_current->word;
    // From here on Next replaces further occurrences with this exact spelling without reporting
    // them.
    m_changeAll.insert(m_current->word, replacement);
    replaceCurrent(replacement, m_current->start);
    m_current.reset();
}

void TSpellCheckRun::ReplaceText(int from, int to, const QString& text, int resumeAt)
{
    if (!m_current) return;
    record();
    QTextCursor cursor(m_document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    // Resumes no later than the start of the new text, so unlike after Change that text is checked
    // too.
    m_position.setPosition(qMin(resumeAt, from));
    ++m_changes;
    m_current.reset();
}

SpellResult TSpellCheckRun::UndoLast()
{
    if (m_history.isEmpty()) return SpellResult::Success();
    // The user dictionary first: it is the one part that can fail.
    if (const QString& added = m_history.back().added; !added.isEmpty()) {
        QStringList words = m_checker.User().Words();
        words.removeAll(added);
        if (const SpellResult removed = m_checker.SetUserWords(words); !removed) return removed;
    }
    const Step step = m_history.takeLast();
    // The document's own undo takes the edits back with their formats.
    while (m_document->availableUndoSteps() > step.undoSteps) {
        const int before = m_document->availableUndoSteps();
        m_document->undo();
        if (m_document->availableUndoSteps() >= before) break;
    }
    if (!step.ignoredAll.isEmpty()) m_ignored.remove(step.ignoredAll);
    if (!step.changedAll.isEmpty()) m_changeAll.remove(step.changedAll);
    m_changes = step.changes;
    // The error comes back with its suggestions; its positions fit again because the text was
    // restored first.
    m_current = step.error;
    m_position.setPosition(qMin(step.error.end, m_document->characterCount() - 1));
    return SpellResult::Success();
}

void TSpellCheckRun::Delete()
{
    if (!m_current) return;
    record();
    // The blanks between the two words go with the second.
    const QString text = m_document->findBlock(m_current->start).text();
    const int base = m_document->findBlock(m_current->start).position();
    int from = m_current->start;
    while (from > base && text.at(from - base - 1).isSpace()) --from;
    replaceCurrent(QString(), from);
    m_current.reset();
}
