#pragma once
// What the export writer and the import both do: drive a progress bar that
// may not be there, and copy a text column between databases as stored.
#include "platform/database/Query.h"
#include "transfer/ExportWriter.h"

// The progress calls; nothing without a progress bar (null).
inline void SetProgressMaximum(IExportProgress* progress, int maximum)
{
    if (progress) progress->SetMaximum(maximum);
}

inline void StepProgress(IExportProgress* progress)
{
    if (progress) progress->SetPosition(progress->Position() + 1);
}

// A text column: the stored value as it is (type and bytes), a missing one
// as empty text.
inline void BindTextColumn(Query& target, int parameter, const Query& source, int column)
{
    if (source.TypeAt(column) == Query::ColumnType::Null)
        target.Bind(parameter, QStringLiteral(""));
    else
        target.BindColumn(parameter, source, column);
}
