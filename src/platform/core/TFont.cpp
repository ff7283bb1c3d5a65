#include "platform/core/TFont.h"

QFont TFont::ToQFont() const
{
    QFont f(Name);
    // A stored size of 0 or less (a damaged setting) keeps Qt's default size
    // rather than an invalid one.
    if (Size > 0)
        f.setPointSize(Size);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    return f;
}

TFont TFont::FromQFont(const QFont& font, TColor color)
{
    TFont f;
    f.Name = font.family();
    const int points = font.pointSize();
    if (points > 0)
        f.Size = points;
    else if (font.pointSizeF() > 0)
        f.Size = qRound(font.pointSizeF());
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.Underline = font.underline();
    f.StrikeOut = font.strikeOut();
    f.Color = color;
    return f;
}
