#include "platform/core/FontText.h"

#include <limits>
#include <optional>

namespace {

// A decimal integer with an optional sign and nothing else (no blanks, no hex),
// within the signed 32-bit range.
std::optional<int> parseDecimal(const QString& s)
{
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// The characters of rest before its first comma (empty when it has none);
// with advance, rest moves past that comma (it stays as it is without one).
QString takePart(QString& rest, bool advance)
{
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0)
        return QString();
    QString part = rest.left(comma);
    if (advance)
        rest = rest.mid(comma + 1);
    return part;
}

} // namespace

QString FontToString(const TFont& font)
{
    QString style;
    style += font.Bold ? u'B' : u'0';
    style += font.Italic ? u'I' : u'0';
    style += font.Underline ? u'U' : u'0';
    style += font.StrikeOut ? u'S' : u'0';
    return font.Name + u',' + QString::number(font.Size) + u',' + style + u','
        + QString::number(font.Color) + u',' + QString::number(font.Charset);
}

void StringToFont(const QString& text, TFont& font, bool takeColour)
{
    if (text.isEmpty())
        return;
    QString rest = text;

    const QString name = takePart(rest, true);
    if (!name.isEmpty())
        font.Name = name;

    font.Size = parseDecimal(takePart(rest, true)).value_or(8);

    const QString style = takePart(rest, true);
    font.Bold = style.contains(u'B');
    font.Italic = style.contains(u'I');
    font.Underline = style.contains(u'U');
    font.StrikeOut = style.contains(u'S');

    // The colour part is read but the rest does not move past it: the
    // character set is whatever follows the rest's first comma.
    const QString colour = takePart(rest, false);
    font.Color = takeColour ? parseDecimal(colour).value_or(clWindowText) : clWindowText;

    const qsizetype comma = rest.indexOf(u',');
    if (comma >= 0) {
        const std::optional<int> charset = parseDecimal(rest.mid(comma + 1));
        if (charset && *charset >= 0)
            font.Charset = *charset & 0xFF;
    }
}
