#pragma once
// A font as the settings hold it: face name, size in points, the four style
// flags, a colour and a character set. Qt has no character sets, so the value
// is only carried along for the settings; ToQFont ignores it.
#include "platform/core/TColor.h"

#include <QFont>
#include <QString>

struct TFont
{
    QString Name = QStringLiteral("Tahoma");
    int Size = 8; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = clWindowText;
    int Charset = 1; // the default character set

    QFont ToQFont() const;
    // Colour and character set are not part of a QFont: the colour is given,
    // the character set stays the default.
    static TFont FromQFont(const QFont& font, TColor color = clWindowText);

    bool operator==(const TFont&) const = default;
};
