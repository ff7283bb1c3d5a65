#pragma once
// The one-line text form in which every font is kept in the settings:
// name,size,style,colour,charset — for example "Arial,10,B000,64250,1".
// The style field is four characters, "B"/"0", "I"/"0", "U"/"0", "S"/"0";
// colour and character set are signed decimal numbers.
#include "platform/core/TFont.h"

#include <QString>

QString FontToString(const TFont& font);

// Reads a font text leniently: an empty text changes nothing, missing or
// unreadable parts fall back to size 8, regular style and the window-text
// colour, and the character set changes only when a valid one is present.
// A name containing a comma is cut at the comma (the format cannot hold it).
// Without takeColour the colour is always reset to the window-text colour.
void StringToFont(const QString& text, TFont& font, bool takeColour);
