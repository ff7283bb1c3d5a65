#pragma once
// What the find dialog does without its window: matching a text the way the
// note editors' forward search does, and walking table Calendar for the
// entries whose title or note holds it. Titles are matched as text and notes
// through the note stream's raw-text reader, so no document is built.
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <vector>

class Database;

// A text search with the case and whole-word options, matched paragraph by
// paragraph: a hit never spans a paragraph break. Whole words only: the hit
// must not have a letter or digit right before or after it; after a hit that
// fails that test the search goes on one character past its end (so "a--"
// holds no whole "-": the first is after a letter, and the second is
// skipped), as the editors' search does.
class TTextMatcher
{
public:
    TTextMatcher(const QString& text, bool caseSensitive, bool wholeWords);

    // The text of a title, or a note's raw text (paragraph separators, frame
    // and cell markers between the paragraphs).
    bool Matches(QStringView text) const;

private:
    bool matchesParagraph(QStringView paragraph) const;

    QString m_text;
    Qt::CaseSensitivity m_case;
    bool m_wholeWords;
};

struct TEntryFindOptions
{
    QString Text;           // as typed, blanks included
    bool WholeWords = false;
    bool CaseSensitive = false;
    bool InNotes = true;    // the notes of the rows whose title does not match
    bool ShowCompleted = false;
};

struct TEntryFindHit
{
    qint64 Id = 0;
    QString Title;
};

// Asked for each matching master row of a recurring entry (its ID, Per_Type
// and Repeat_Count): false leaves it out (every occurrence is hidden).
using TRecurringEntryCheck = std::function<bool(qint64 id, const QString& endType, int repeatCount)>;
// Told how many rows have been visited, now and then and once at the end.
using TFindProgress = std::function<void(int visitedRows)>;

// The number of rows of table Calendar.
int CalendarRowCount(Database& db);

// The entries of table Calendar, in the table's order, whose title (or, with
// InNotes, whose note) holds the text: deleted occurrences never, completed
// entries only with ShowCompleted. A note that cannot be read matches
// nothing. Throws DatabaseError when the table cannot be read.
std::vector<TEntryFindHit> FindEntries(Database& db, const TEntryFindOptions& options,
                                       const TRecurringEntryCheck& recurringVisible, const TFindProgress& progress);
