#pragma once
// A stored note (column Description of table Calendar) as plain text, one
// line per paragraph, for the CSV and XML export.
#include <QByteArray>
#include <QString>
#include <functional>

using TNoteTextConverter = std::function<QString(const QByteArray& note)>;

// The note's plain text: the paragraphs of a note stream become lines
// (pictures, check boxes and lines leave no text);
// bytes that are no note stream count as plain UTF-8 text when they are
// valid UTF-8, else as no text.
QString NotePlainText(const QByteArray& note);

// Tests replace the conversion; an empty one restores the built-in reading.
void SetNoteTextConverter(TNoteTextConverter converter);
