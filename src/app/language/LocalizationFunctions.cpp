#include "app/language/LocalizationFunctions.h"

#include "app/frame/StandardException.h"
#include "platform/core/PlatformText.h"

#include <memory>

namespace {
std::unique_ptr<TIniFile> g_languageFile;
QString g_languageName = QStringLiteral("English");
const QString LineBreakMarker = QStringLiteral("#n#r");
} // namespace

TIniFile* LanguageFile() { return g_languageFile.get(); }

void SetLanguageFile(std::unique_ptr<TIniFile> file)
{
    g_languageFile = std::move(file);
    // The standard error box sits below the texts; it asks for this one.
    SetDiskFullExceptionText([] { return MessageText(TText::DatabaseDiskFull); });
    // So do the platform layers' messages, put into words as they are shown.
    SetPlatformTextSource([](const TPlatformTextRow& row) {
        return Translate(QString::fromLatin1(row.section), QString::fromUtf8(row.key), QString::fromUtf8(row.english));
    });
}

QString LanguageName() { return g_languageName; }

void SetLanguageName(const QString& name) { g_languageName = name; }

QString ConvertLineBreaks(const QString& text)
{
    // Every marker becomes CR LF except one at the very end, which is dropped.
    QString result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype marker = text.indexOf(LineBreakMarker, pos);
        if (marker < 0) {
            result += text.mid(pos);
            break;
        }
        result += text.mid(pos, marker - pos);
        pos = marker + LineBreakMarker.size();
        if (pos < text.size()) result += QStringLiteral("\r\n");
    }
    return result;
}

QString TranslateRaw(const QString& section, const QString& key, const QString& defaultText)
{
    if (!g_languageFile) return defaultText;
    return g_languageFile->ReadString(section, key, defaultText);
}

QString Translate(const QString& section, const QString& key, const QString& defaultText)
{
    const QString value = TranslateRaw(section, key, defaultText);
    return value.contains(LineBreakMarker) ? ConvertLineBreaks(value) : value;
}

QString EnsureColon(const QString& text) { return text.endsWith(':') ? text : text + ':'; }

QString EnsureEllipsis(const QString& text) { return text.endsWith(QStringLiteral("...")) ? text : text + "..."; }

namespace {

// Puts arg in place of the first "%s" at or after `from`; returns where the
// text after the inserted value starts.
qsizetype insertArgument(QString& text, const QString& arg, qsizetype from = 0)
{
    if (arg.isNull()) return from;
    const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
    if (at < 0) return text.size();
    text.replace(at, 2, arg);
    return at + arg.size();
}

QString withArgument(QString text, const QString& arg)
{
    insertArgument(text, arg);
    return text;
}

} // namespace

QString MessageText(const QString& key, const QString& englishText, const QString& arg)
{
    return withArgument(Translate(QStringLiteral("Messages"), key, englishText), arg);
}

QString EnglishText(TText text) { return QString::fromUtf8(ProgramText(text).english); }

QString Translate(TText text)
{
    const TProgramText& row = ProgramText(text);
    return Translate(QString::fromLatin1(row.section), QString::fromLatin1(row.key), QString::fromUtf8(row.english));
}

QString TranslateRaw(TText text)
{
    const TProgramText& row = ProgramText(text);
    return TranslateRaw(QString::fromLatin1(row.section), QString::fromLatin1(row.key), QString::fromUtf8(row.english));
}

QString MessageText(TText text, const QString& arg) { return withArgument(Translate(text), arg); }

QString MessageText(TText text, const QString& arg, const QString& arg2)
{
    QString message = Translate(text);
    insertArgument(message, arg2, insertArgument(message, arg));
    return message;
}

QString FilterText(const char* english)
{
    const QString text = QString::fromLatin1(english);
    return TranslateRaw(QStringLiteral("Text Editor Miscellaneous"), text, text);
}

QString LocaleTitle(const QLocale& locale)
{
    const QString english = QStringLiteral("%1 (%2)").arg(QLocale::languageToString(locale.language()),
                                                          QLocale::territoryToString(locale.territory()));
    return TranslateRaw(QStringLiteral("Languages"), english, english);
}
