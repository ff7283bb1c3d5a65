#pragma once
// One spelling check over a note document: walks the words of a range in
// document order and stops at each one the checker does not know (or at a
// word repeated right after itself), as the spelling dialog shows them. The
// range follows the document's edits, so a change never shifts what is left
// to check. Words are read with Unicode word boundaries; the checker's
// options decide which words are never looked up.
#include "platform/spell/SpellResult.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextCursor>

#include <optional>

class QTextDocument;
class TSpellChecker;
struct TSpellingOptions;

// Whether the checker's options keep a word from being looked up; token is
// the blank-delimited text around the word (what an address would be).
bool SkippedBySpellingOptions(const TSpellingOptions& options, const QString& word, const QString& token);

// [start, end) of a word in a paragraph's text.
struct TWordSpan
{
    int start = 0;
    int end = 0;
    bool operator==(const TWordSpan&) const = default;
};
// The words of one paragraph's text the checker does not know, by the same
// rules as a run (a repeated word is not one of them). None when the checker
// has no dictionary.
QList<TWordSpan> MisspeltWordsOf(const TSpellChecker& checker, const QString& text);

struct TSpellError
{
    enum Kind { Misspelt, Repeated };
    Kind kind = Misspelt;
    int start = 0; // document positions of the word
    int end = 0;
    QString word;
    QStringList suggestions; // empty for a repeated word
};

class TSpellCheckRun
{
public:
    // Checks [from, to) of the document; to < 0 means to its end.
    TSpellCheckRun(TSpellChecker& checker, QTextDocument* document, int from = 0, int to = -1);

    // The next error from where the run stands (words listed by Change All are
    // replaced on the way), or none when the range is done.
    std::optional<TSpellError> Next();
    const std::optional<TSpellError>& Current() const { return m_current; }

    // What the user can do with the current error; each moves past it.
    void Ignore();
    void IgnoreAll();
    // Adds the word to the user dictionary; on failure the run stays put.
    SpellResult Add();
    void Change(const QString& replacement);
    void ChangeAll(const QString& replacement);
    // Removes a repeated word with the blanks before it.
    void Delete();

    // Replaces [from, to) of the document (the user's edit of the text around
    // the current error) and goes on checking from resumeAt (at or before
    // from), so the edited text is checked again.
    void ReplaceText(int from, int to, const QString& text, int resumeAt);

    // Takes back the last of the above (with what Change All replaced on the
    // way since) and stands on that word again; nothing to take back changes
    // nothing. When a word Add put in the user dictionary cannot be taken out
    // of it (its file cannot be written), the run stays put.
    SpellResult UndoLast();
    bool CanUndoLast() const { return !m_history.isEmpty(); }

    // Words changed or deleted so far.
    int Changes() const { return m_changes; }

private:
    // What one action changed, to take it back.
    struct Step
    {
        TSpellError error;      // the word it was taken on
        int undoSteps = 0;      // of the document before it
        int changes = 0;
        QString ignoredAll;     // the word Ignore All added
        QString changedAll;     // the word Change All added
        QString added;          // the word Add put in the user dictionary
    };
    Step& record();
    bool skipped(const QString& word, const QString& token) const;
    void replaceCurrent(const QString& replacement, int from);

    TSpellChecker& m_checker;
    QTextDocument* m_document;
    QTextCursor m_position; // where the search goes on
    QTextCursor m_end;      // the end of the range; moves with the edits
    bool m_toEnd = false;
    std::optional<TSpellError> m_current;
    QSet<QString> m_ignored;
    QHash<QString, QString> m_changeAll;
    int m_changes = 0;
    QList<Step> m_history;
};
