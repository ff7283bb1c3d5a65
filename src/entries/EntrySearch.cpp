#include "entries/EntrySearch.h"

#include "platform/database/Database.h"
#include "platform/database/Query.h"
#include "platform/notes/NoteStream.h"

#include <QByteArray>

namespace {

// What ends a paragraph: in a title set as plain text, line breaks; in a
// note's raw text, the paragraph separator and the frame and cell markers.
bool endsParagraph(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x2029: // QChar::ParagraphSeparator
    case 0xFDD0: // beginning of a frame or table cell
    case 0xFDD1: // end of a frame
        return true;
    default:
        return false;
    }
}

// Visits every row; the columns by number, the note last so that it is only
// read from the file when it is asked for.
const QString FindRowsSql = QStringLiteral(
    "SELECT ID, Type, Completion, Repeat, OwnerID, Per_Type, Repeat_Count, Title, Description "
    "FROM Calendar ORDER BY ID");
enum FindColumn { cID, cType, cCompletion, cRepeat, cOwnerID, cPerType, cRepeatCount, cTitle, cDescription };

// How often the caller hears of the rows visited.
constexpr int ProgressStep = 512;

} // namespace

TTextMatcher::TTextMatcher(const QString& text, bool caseSensitive, bool wholeWords)
    : m_text(text), m_case(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), m_wholeWords(wholeWords)
{
}

bool TTextMatcher::Matches(QStringView text) const
{
    if (m_text.isEmpty()) return false;
    // A no-break space is searched as a blank (the typed text is taken as it is).
    QString blanked;
    if (text.contains(QChar::Nbsp)) {
        blanked = text.toString();
        blanked.replace(QChar::Nbsp, u' ');
        text = blanked;
    }
    // Most texts do not hold it at all: one search over the whole text says so.
    if (text.indexOf(m_text, 0, m_case) < 0) return false;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !endsParagraph(text[i])) continue;
        if (matchesParagraph(text.mid(begin, i - begin))) return true;
        begin = i + 1;
    }
    return false;
}

bool TTextMatcher::matchesParagraph(QStringView paragraph) const
{
    qsizetype offset = 0;
    while (offset <= paragraph.size()) {
        const qsizetype start = paragraph.indexOf(m_text, offset, m_case);
        if (start < 0) return false;
        if (!m_wholeWords) return true;
        const qsizetype end = start + m_text.size();
        if ((start == 0 || !paragraph[start - 1].isLetterOrNumber()) &&
            (end == paragraph.size() || !paragraph[end].isLetterOrNumber()))
            return true;
        offset = end + 1;
    }
    return false;
}

int CalendarRowCount(Database& db)
{
    Query count = db.Prepare(QStringLiteral("SELECT COUNT(*) FROM Calendar"));
    return count.Next() ? int(count.Int64At(0)) : 0;
}

std::vector<TEntryFindHit> FindEntries(Database& db, const TEntryFindOptions& options,
                                       const TRecurringEntryCheck& recurringVisible, const TFindProgress& progress)
{
    const TTextMatcher matcher(options.Text, options.CaseSensitive, options.WholeWords);
    std::vector<TEntryFindHit> hits;
    Query rows = db.Prepare(FindRowsSql);
    QString noteText;
    int visited = 0;
    while (rows.Next()) {
        if (++visited % ProgressStep == 0 && progress) progress(visited);
        if (rows.TextAt(cType) == QByteArrayView("3")) continue; // a deleted occurrence
        if (!options.ShowCompleted && rows.Int64At(cCompletion) == 100) continue;
        QString title = rows.StringAt(cTitle);
        bool found = matcher.Matches(title);
        if (!found && options.InNotes) {
            const QByteArrayView note = rows.TextAt(cDescription);
            // The bytes stay SQLite's while the row is current: read in place.
            if (!note.isEmpty() &&
                ReadNoteStreamRawText(QByteArray::fromRawData(note.data(), note.size()), noteText))
                found = matcher.Matches(noteText);
        }
        if (!found) continue;
        const qint64 id = rows.Int64At(cID);
        const QByteArrayView repeat = rows.TextAt(cRepeat);
        const bool master = repeat != QByteArrayView("0") && rows.Int64At(cOwnerID) == 0;
        if (master && recurringVisible &&
            !recurringVisible(id, rows.StringAt(cPerType), int(rows.Int64At(cRepeatCount))))
            continue;
        hits.push_back({id, std::move(title)});
    }
    if (progress) progress(visited);
    return hits;
}
