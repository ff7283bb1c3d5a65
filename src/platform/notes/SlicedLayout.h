#pragma once
// Qt lays a long document out from its own timer in steps that double each
// time, up to a fifth of a megabyte of text in one step: a document of many
// tables then holds the program still for a second or more in one step.
// LayOutInSlices takes the layout over until the document is laid out to its
// end: a slice of about `sliceMs` at a time between the program's events.
#include <QSizeF>
#include <functional>

class QTextDocument;

// `sliced` is told after each slice how far the layout has come: the width
// and the height laid out so far, and the part of the text laid out (1 at the
// end). Ends by itself with the document.
void LayOutInSlices(QTextDocument& doc, std::function<void(QSizeF laidOut, qreal share)> sliced = {},
                    int sliceMs = 25);

// One slice: lays the document out from `position` on for about `budgetMs`,
// a stretch of text at a time. Moves `position` to where the layout got and
// returns the bottom of the layout there (0 when nothing was laid out).
qreal LayOutStretch(QTextDocument& doc, int& position, int budgetMs);
