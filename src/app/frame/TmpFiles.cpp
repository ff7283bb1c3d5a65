/*
 * Empties the scratch folder one level deep, from a list taken before the first removal.
 */
#include "app/frame/TmpFiles.h"

#include "platform/core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void ClearTmpFiles()
{
    QDir dir(ProgramFolder::TmpFolder());
    if (!dir.exists()) return;
    // QDir::System is what lists links whose target is missing.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // QFile::remove on a link removes the link itself.
        if (entry.isSymLink() || entry.isFile()) QFile::remove(entry.absoluteFilePath());
    }
}
