#pragma once
// Pictures for the character and paragraph formatting commands (bold,
// alignments, lists, indents...), drawn at whatever size a bar or ribbon asks,
// so that rows of these commands stay narrow: a button shows its picture and
// names the command in its hint.
#include <QIcon>
#include <QString>

// Null for a command without a picture.
QIcon FormattingIcon(const QString& actionName);
