#pragma once
// The properties of a note's table as the Table Properties dialog shows
// them: read from and written to the table.
//
// Qt's table format has one border, one border brush, one cell spacing and
// one padding. What a note's table holds beyond that is kept in the note
// properties of NoteFormats.h: the horizontal and vertical spacing between
// the border and the cells and between cells, and the cells' border width and
// colour. Qt's single values are set from the horizontal ones so the layout
// comes close; the properties keep the exact values for the note stream.
#include "platform/core/TColor.h"

class QTextTable;

struct TTableProperties
{
    int BestWidth = 0; // > 0 pixels, < 0 minus a percentage, 0 none set
    TColor Color = clNone; // the table's background
    TColor BorderColor = clGray;
    int BorderWidth = 0;
    int BorderHSpacing = 0;
    int BorderVSpacing = 0;
    TColor CellBorderColor = clGray;
    int CellBorderWidth = 0;
    int CellHSpacing = 0;
    int CellVSpacing = 0;

    bool operator==(const TTableProperties&) const = default;
};

TTableProperties ReadTableProperties(const QTextTable& table);
// Writes the table's format and every cell's border; inside an edit block
// it is one undo step.
void WriteTableProperties(QTextTable& table, const TTableProperties& properties);
