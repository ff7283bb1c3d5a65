#pragma once
// The rows of a read table as texts, to compare and print: a row lists the
// fields its line had, so a missing cell is one past its end and an empty
// one an empty text.
#include "transfer/CsvReader.h"

#include <QStringList>
#include <vector>

namespace csvtest {

inline QStringList RowTexts(TCsvRow row)
{
    QStringList texts;
    texts.reserve(qsizetype(row.size()));
    for (const QStringView field : row) texts << field.toString();
    return texts;
}

inline std::vector<QStringList> RowTexts(const TCsvRows& rows)
{
    std::vector<QStringList> texts;
    texts.reserve(rows.size());
    for (const TCsvRow row : rows) texts.push_back(RowTexts(row));
    return texts;
}

// Views of the texts, as a row of a table holds them; the texts must outlive
// the views.
inline std::vector<QStringView> FieldViews(const QStringList& texts)
{
    return std::vector<QStringView>(texts.cbegin(), texts.cend());
}

} // namespace csvtest
