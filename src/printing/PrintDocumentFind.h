#pragma once
// The find dialog's list of hits as a printed document: the results caption,
// then a two-column table of each hit's picture and title, shown in the print
// document window.
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

class QTextDocument;

// Builds the list into an empty document.
void BuildFoundEntriesDocument(QTextDocument& doc, const QString& resultsLabel,
                               const QList<QPair<QImage, QString>>& hits);

// The find dialog's Print: refuses while the print document window is open
// (message, window restored); otherwise fills and shows it. False when refused.
bool PrintFoundEntries(const QString& resultsLabel, const QList<QPair<QImage, QString>>& hits);
