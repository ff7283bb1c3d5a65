#pragma once
// The texts of the date editors' drop-down calendars (the Now and Today
// buttons), shared by every date box of the program. The language layer sets
// them when a language is loaded; a box reads them when it is made.
#include <QString>

struct TDateEditorTexts
{
    QString Now = QStringLiteral("Now");
    QString Today = QStringLiteral("Today");
};

TDateEditorTexts& DateEditorTexts();
