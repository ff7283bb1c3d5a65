#include "platform/ui/DateText.h"
#include "platform/core/SystemLocale.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace datetext {

namespace {

// The order of day ('d'), month ('M') and year ('y') in a date format.
QString fieldOrder(const QString& format)
{
    QString order;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        if (quoted) continue;
        const char16_t f = c.unicode();
        if ((f == u'd' || f == u'M' || f == u'y') && !order.contains(c)) order += c;
    }
    // A format that names no day, month and year: the ISO order.
    return order.size() == 3 ? order : QStringLiteral("yMd");
}

QString folded(QString name)
{
    name = name.toCaseFolded();
    while (name.endsWith(u'.')) name.chop(1);
    return name;
}

// The month a name stands for in the locale, in the interface language
// (long, short, standing alone) or in English; 0 for none.
int monthOfName(const QString& token, const QLocale& locale)
{
    const QString wanted = folded(token);
    if (wanted.isEmpty()) return 0;
    for (const QLocale& l : {locale, QLocale(), QLocale::c()}) {
        for (int month = 1; month <= 12; ++month) {
            const std::array<QString, 4> names = {
                l.monthName(month, QLocale::LongFormat), l.monthName(month, QLocale::ShortFormat),
                l.standaloneMonthName(month, QLocale::LongFormat), l.standaloneMonthName(month, QLocale::ShortFormat)};
            for (const QString& name : names)
                if (!name.isEmpty() && folded(name) == wanted) return month;
        }
    }
    return 0;
}

int yearOf(const QString& digits, int nearYear)
{
    const int value = digits.toInt();
    if (digits.size() > 2) return value;
    // The year of that century nearest to nearYear.
    int year = nearYear - nearYear % 100 + value;
    if (year > nearYear + 49) year -= 100;
    else if (year < nearYear - 50) year += 100;
    return year;
}

bool isDigits(const QString& token) { return !token.isEmpty() && token.front().isDigit(); }

// The time at the end of a typed text: hours and minutes (and seconds),
// with AM/PM in English or the locale's words. Returns the text before it.
std::optional<QTime> readTime(const QString& text, const QLocale& locale, QString* before, bool* malformed)
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:^|\\s)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([^\\d\\s:]*)$"));
    const QRegularExpressionMatch m = pattern.match(text);
    *malformed = false;
    if (!m.hasMatch()) {
        *before = text;
        return std::nullopt;
    }
    *before = text.left(m.capturedStart()).trimmed();
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString suffix = folded(m.captured(4)).remove(u'.');
    if (!suffix.isEmpty()) {
        const auto is = [&suffix](const QString& word) { return !word.isEmpty() && folded(word).remove(u'.') == suffix; };
        const bool am = is(locale.amText()) || is(QLocale().amText()) || suffix == u"am" || suffix == u"a";
        const bool pm = is(locale.pmText()) || is(QLocale().pmText()) || suffix == u"pm" || suffix == u"p";
        if ((!am && !pm) || hour < 1 || hour > 12) {
            *malformed = true;
            return std::nullopt;
        }
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid()) {
        *malformed = true;
        return std::nullopt;
    }
    return time;
}

} // namespace

QString ShortDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString ShortTimeFormat(const QLocale& locale) { return locale.timeFormat(QLocale::ShortFormat); }

std::optional<TTypedDate> ReadTypedDate(const QString& text, const QLocale& locale, int nearYear)
{
    QString datePart;
    bool malformed = false;
    TTypedDate result;
    result.time = readTime(text.simplified(), locale, &datePart, &malformed);
    if (malformed) return std::nullopt;

    // Runs of digits and runs of letters; anything else separates them.
    static const QRegularExpression tokenPattern(QStringLiteral("\\d+|[\\p{L}.]*\\p{L}\\.?"));
    QStringList tokens;
    for (auto it = tokenPattern.globalMatch(datePart); it.hasNext();) tokens << it.next().captured();
    const QString order = fieldOrder(ShortDateFormat(locale));

    int day = 0, month = 0, year = 0;
    if (tokens.size() == 1 && isDigits(tokens[0]) && (tokens[0].size() == 6 || tokens[0].size() == 8)) {
        // Digits without separators: two for the day and the month, the rest
        // for the year.
        const QString& digits = tokens[0];
        const int yearLength = digits.size() - 4;
        int at = 0;
        for (const QChar field : order) {
            const int length = field == u'y' ? yearLength : 2;
            const QString part = digits.mid(at, length);
            at += length;
            if (field == u'd') day = part.toInt();
            else if (field == u'M') month = part.toInt();
            else year = yearOf(part, nearYear);
        }
    } else if (tokens.size() == 3) {
        // A month name takes the month; the numbers fill the other fields in
        // the locale's order.
        QString numbers = order;
        for (const QString& token : tokens) {
            if (isDigits(token)) continue;
            month = monthOfName(token, locale);
            if (month == 0 || !numbers.contains(u'M')) return std::nullopt;
            numbers.remove(u'M');
        }
        int next = 0;
        for (const QString& token : tokens) {
            if (!isDigits(token)) continue;
            if (next >= numbers.size()) return std::nullopt;
            const QChar field = numbers[next++];
            if (field != u'y' && token.size() > 2) return std::nullopt;
            if (field == u'y' && token.size() > 4) return std::nullopt;
            if (field == u'd') day = token.toInt();
            else if (field == u'M') month = token.toInt();
            else year = yearOf(token, nearYear);
        }
        if (next != numbers.size()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (year <= 0) return std::nullopt;
    result.date = QDate(year, month, day);
    if (!result.date.isValid()) return std::nullopt;
    return result;
}

} // namespace datetext
