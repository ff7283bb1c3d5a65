#include "platform/core/SystemLocale.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace {

std::optional<QLocale> g_systemLocale;

// The system locale's quoted words ("'г'.") belong to its language; under an
// interface in another language they are left out with the full stop that
// abbreviates them.
QString withoutForeignWords(QString format)
{
    if (SystemLocale().language() == QLocale().language()) return format;
    static const QRegularExpression quoted(QStringLiteral("\\s*'[^']*'\\.?"));
    format.remove(quoted);
    return format.trimmed();
}

} // namespace

QLocale SystemLocale() { return g_systemLocale.value_or(QLocale()); }

void RememberSystemLocale(const std::optional<QLocale>& locale) { g_systemLocale = locale; }

QString SystemDateFormat(QLocale::FormatType type) { return withoutForeignWords(SystemLocale().dateFormat(type)); }

QString SystemTimeFormat(QLocale::FormatType type) { return withoutForeignWords(SystemLocale().timeFormat(type)); }

QString SystemDateText(const QDate& date, QLocale::FormatType type)
{
    return QLocale().toString(date, SystemDateFormat(type));
}

QString SystemTimeText(const QTime& time, QLocale::FormatType type)
{
    return QLocale().toString(time, SystemTimeFormat(type));
}
