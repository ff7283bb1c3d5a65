#include "app/language/LanguageLocale.h"
#include "platform/core/SystemLocale.h"

#include "app/language/LocalizationFunctions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <optional>

namespace {

QPointer<QTranslator> g_qtTranslation;

bool isEnglish(const QLocale& locale)
{
    return locale.language() == QLocale::English || locale.language() == QLocale::C;
}

std::optional<QLocale::Language> languageOfName(const QString& name)
{
    if (name.trimmed().isEmpty()) return std::nullopt;
    for (int i = QLocale::C + 1; i <= QLocale::LastLanguage; ++i) {
        const auto language = QLocale::Language(i);
        if (QLocale::languageToString(language).compare(name, Qt::CaseInsensitive) == 0) return language;
    }
    // A file named in its own language ("Deutsch", "Русский").
    const QList<QLocale> all = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                        QLocale::AnyTerritory);
    for (const QLocale& locale : all)
        if (locale.language() != QLocale::C && locale.nativeLanguageName().compare(name, Qt::CaseInsensitive) == 0)
            return locale.language();
    return std::nullopt;
}

// Qt 6 asks for the kinds of files its file dialog lists ("Folder", "File")
// under a context that Debian's translations of Qt do not hold yet: they come
// from the language file, and stay English where it lacks them.
class TFileKindTranslation : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !LanguageFile()) return {};
        const QString english = QString::fromUtf8(source);
        // Qt's "%1 File" is the language file's "%s File".
        const bool ofKind = english == QLatin1String("%1 File");
        const QString key = ofKind ? QStringLiteral("Kind File") : english;
        QString text = TranslateRaw(QStringLiteral("Miscellaneous"), key, QString());
        if (text.isEmpty()) return {};
        if (ofKind) text.replace(QStringLiteral("%s"), QStringLiteral("%1"));
        return text;
    }
};
QPointer<QTranslator> g_fileKindTranslation;

// Qt's own texts in the language of the file; none for English, whose texts
// Qt has built in, nor for a file that names no language.
void installQtTranslation(const std::optional<QLocale>& locale)
{
    if (g_qtTranslation) {
        QCoreApplication::removeTranslator(g_qtTranslation);
        delete g_qtTranslation;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app && !g_fileKindTranslation) {
        g_fileKindTranslation = new TFileKindTranslation(app);
        QCoreApplication::installTranslator(g_fileKindTranslation);
    }
    if (locale && !isEnglish(*locale) && app) {
        auto* translation = new QTranslator(app);
        if (translation->load(*locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translation);
            g_qtTranslation = translation;
        } else {
            delete translation; // Qt's own texts stay English
        }
    }
    // Qt's widgets (standard buttons among them) take the change now, before
    // the windows take the language file's texts, not at the next event loop.
    if (app) QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

void makeDefault(const QLocale& locale)
{
    if (QLocale() == locale) return;
    QLocale::setDefault(locale);
    // Widgets that were given no locale of their own take the new default
    // and hear of it (QEvent::LocaleChange), as after a change of the system's.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QEvent changed(QEvent::LocaleChange);
        QCoreApplication::sendEvent(app, &changed);
    }
}

QLocale localeOf(std::optional<QLocale::Language> language, const QLocale& userLocale)
{
    if (!language || *language == userLocale.language()) return userLocale;
    if (*language == QLocale::English && isEnglish(userLocale)) return userLocale;
    // Qt keeps the territory only where the language is spoken there (en_DE,
    // ru_KZ); otherwise it takes the language's main one (ru_RU).
    return QLocale(*language, userLocale.territory());
}

} // namespace

QLocale LanguageLocale(const QString& languageName, const QLocale& userLocale)
{
    return localeOf(languageOfName(languageName), userLocale);
}

QLocale UserLocale() { return SystemLocale(); }

void UseLanguageLocale(const QString& languageName)
{
    const std::optional<QLocale::Language> language = languageOfName(languageName);
    const QLocale user = UserLocale();
    const QLocale wanted = localeOf(language, user);
    // Remembered while a language's own locale is the default: the system's
    // date order and first weekday stay in force under it.
    RememberSystemLocale(wanted == user ? std::nullopt : std::optional<QLocale>(user));
    installQtTranslation(language ? std::optional<QLocale>(wanted) : std::nullopt);
    makeDefault(wanted);
}
