#pragma once
// One spelling check over a note document: walks the words of a range in
// document order and stops at each one the checker does not know (or at a
// word repeated right after itself), as the spelling dialog shows them. The
// range follows the document's edits, so a change never shifts what is left
// to check. Words are read with Unicode word boundaries; the checker's
// options decide which words are never looked up.
#include "platform/spell/SpellResult.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextCursor>

#include <optional>

class QTextDocument;
class TSpellChecker;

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

    // Words changed or deleted so far.
    int Changes() const { return m_changes; }

private:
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
};
