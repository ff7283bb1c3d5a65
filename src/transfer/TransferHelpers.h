#pragma once
// What the export writer and the import both do: drive a progress bar that
// may not be there, copy a text column between databases as stored, and tell
// why a file failed.
#include "platform/core/PlatformText.h"
#include "platform/database/Query.h"
#include "transfer/ExportWriter.h"

#include <QDir>

#include <stdexcept>

// A file that could not be written or read, told in the chosen language:
// `row` takes the file and `reason`.
inline std::runtime_error TransferFileError(const TPlatformTextRow& row, const QString& path,
                                            const TPlatformMessage& reason)
{
    return std::runtime_error(TPlatformMessage(row, {QDir::toNativeSeparators(path), reason}).Text().toStdString());
}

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
