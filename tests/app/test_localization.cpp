#include "app/language/LanguageCodePage.h"
#include "app/language/LanguageLocale.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/ProgramTexts.h"
#include "app/frame/ModalActive.h"
#include "platform/core/PlatformText.h"
#include "support/TestEnv.h"

#include <QDirIterator>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Installs a language file made of the given text for one test.
class LanguageFileScope
{
public:
    explicit LanguageFileScope(const QByteArray& utf8)
    {
        SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes("\xEF\xBB\xBF" + utf8)));
    }
    ~LanguageFileScope() { SetLanguageFile(nullptr); }
};

TEST(ConvertLineBreaks, EveryMarkerButOneAtTheEnd)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"A#n#rB", "A\r\nB"},
        {"A#n#r", "A"},
        {"A#n#r#n#r", "A\r\n"},
        {"#n#rA", "\r\nA"},
        {"A#n#rB#n#rC", "A\r\nB\r\nC"},
        {"no marker", "no marker"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvertLineBreaks(c.in), QString(c.out)) << c.in;
}

TEST(Translate, ReadsTheFileWithEnglishDefaults)
{
    EXPECT_EQ(Translate("Messages", "Database message1", "Database not found."), "Database not found.");
    LanguageFileScope file("[Messages]\nDatabase message1=Base introuvable.\nTwo=Un#n#rDeux\n[Buttons]\nOK=D'accord\n");
    EXPECT_EQ(Translate("messages", "DATABASE MESSAGE1", "Database not found."), "Base introuvable.");
    EXPECT_EQ(Translate("Messages", "Two", "x"), "Un\r\nDeux");
    EXPECT_EQ(TranslateRaw("Messages", "Two", "x"), "Un#n#rDeux");
    EXPECT_EQ(TranslateRaw("Buttons", "Cancel", "Cancel"), "Cancel");
}

TEST(Translate, MessageTextReplacesTheFirstPlaceholderLiterally)
{
    LanguageFileScope file("[Messages]\nBackup message1=Copie de %s impossible (%s).\n");
    // The inserted value is never read as a format: its own "%s" and "%1" stay.
    EXPECT_EQ(MessageText("Backup message1", "Cannot create a backup copy of %s file.", "a%s%1.mrv"),
              "Copie de a%s%1.mrv impossible (%s).");
    EXPECT_EQ(MessageText("Other message", "No placeholder.", "x"), "No placeholder.");
}

TEST(Translate, MessageTextWithTwoValuesFillsThePlaceholdersInTurn)
{
    // The first value's own "%s" is not taken for the second placeholder.
    EXPECT_EQ(MessageText(TText::ImportSummary, "1%s", "2"), "Imported: 1%s. Failed: 2.");
    LanguageFileScope file("[Messages]\nImport summary=%s importiert, %s fehlgeschlagen, %s.\n");
    EXPECT_EQ(MessageText(TText::ImportSummary, "3", "4"), "3 importiert, 4 fehlgeschlagen, %s.");
    EXPECT_EQ(MessageText(TText::ImportStopped, "x", "y"), "The import was stopped before its end.");
}

TEST(Translate, ColonAndEllipsis)
{
    EXPECT_EQ(EnsureColon("Name"), "Name:");
    EXPECT_EQ(EnsureColon("Name:"), "Name:");
    EXPECT_EQ(EnsureEllipsis("Print"), "Print...");
    EXPECT_EQ(EnsureEllipsis("Print..."), "Print...");
    EXPECT_EQ(EnsureEllipsis("Print.."), "Print.....");
}

// --- The program's text table and the shipped language files ------------------

QString sectionOf(const TProgramText& row) { return QString::fromUtf8(row.section); }
QString keyOf(const TProgramText& row) { return QString::fromUtf8(row.key); }

// The table's sections in the order they first appear, each with its keys in order.
QList<QPair<QString, QStringList>> tableLayout()
{
    QList<QPair<QString, QStringList>> layout;
    for (const TProgramText& row : ProgramTexts()) {
        auto it = std::find_if(layout.begin(), layout.end(), [&](const auto& s) { return s.first == sectionOf(row); });
        if (it == layout.end()) {
            layout.append({sectionOf(row), {}});
            it = layout.end() - 1;
        }
        it->second.append(keyOf(row));
    }
    return layout;
}

QString shippedLanguageFile(const QString& name)
{
    return testsupport::shareDir() + QStringLiteral("/Language/") + name + QStringLiteral(".mrln");
}

TEST(ProgramTexts, EveryRowIsUniqueAndReadThroughTheLanguageFile)
{
    QSet<QString> seen;
    for (const TProgramText& row : ProgramTexts()) {
        const QString id = sectionOf(row).toCaseFolded() + '\n' + keyOf(row).toCaseFolded();
        EXPECT_FALSE(seen.contains(id)) << row.section << " / " << row.key << " is given twice";
        seen.insert(id);
        if (row.id != TText::Count) EXPECT_EQ(&ProgramText(row.id), &row); // Count: a row read by key
    }
    // Without a language file every text is its English one.
    EXPECT_EQ(Translate(TText::DatabaseNotFound), "Database not found.");
    EXPECT_EQ(EnglishText(TText::ButtonCancel), "Cancel");
    LanguageFileScope file("[Messages]\nDatabase message1=Base %s introuvable.#n#r\n[Buttons]\nCancel=Annuler\n");
    EXPECT_EQ(MessageText(TText::DatabaseNotFound, "x"), "Base x introuvable.");
    EXPECT_EQ(TranslateRaw(TText::DatabaseNotFound), "Base %s introuvable.#n#r");
    EXPECT_EQ(TranslateRaw(TText::ButtonCancel), "Annuler");
    EXPECT_EQ(TranslateRaw(TText::ButtonOK), "OK"); // absent from the file
}

TEST(ShippedLanguageFiles, EnglishHoldsExactlyTheTextTable)
{
    const QString path = shippedLanguageFile("English");
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")); // plain UTF-8, as files are here
    const TIniFile english(path);
    ASSERT_TRUE(english.IsValid()) << english.ErrorText().toStdString();

    const auto layout = tableLayout();
    QStringList sections;
    for (const auto& [section, keys] : layout) {
        sections << section;
        EXPECT_EQ(english.ReadSection(section), keys) << section.toStdString();
    }
    EXPECT_EQ(english.ReadSections(), sections);
    // Read back, each text is the program's own, also through Translate.
    SetLanguageFile(std::make_unique<TIniFile>(path));
    for (const TProgramText& row : ProgramTexts()) {
        EXPECT_EQ(english.ReadString(sectionOf(row), keyOf(row), "(missing)"), QString::fromUtf8(row.english))
            << row.key;
        EXPECT_EQ(Translate(sectionOf(row), keyOf(row), "(missing)"), QString::fromUtf8(row.english)) << row.key;
    }
    SetLanguageFile(nullptr);
}

// Texts that Russian keeps as English has them: names and signs, no words.
const QSet<QString> RussianKeepsAsTheyAre = {
};

TEST(ShippedLanguageFiles, RussianTranslatesEveryTextOfTheEnglishFileAndNothingElse)
{
    const TIniFile english(shippedLanguageFile("English"), "windows-1252");
    ASSERT_TRUE(english.IsValid()) << english.ErrorText().toStdString();
    const QString path = shippedLanguageFile("Russian");
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    // UTF-8 without a mark: read the same whatever the code page.
    const TIniFile russian(path, "windows-1252");
    ASSERT_TRUE(russian.IsValid()) << russian.ErrorText().toStdString();

    // The same sections and keys, in any order.
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    EXPECT_EQ(sorted(russian.ReadSections()), sorted(english.ReadSections()));
    const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    QSet<QString> kept;
    for (const QString& section : english.ReadSections()) {
        EXPECT_EQ(sorted(russian.ReadSection(section)), sorted(english.ReadSection(section))) << section.toStdString();
        for (const QString& key : english.ReadSection(section)) {
            const QString name = section + '/' + key;
            const QString source = english.ReadString(section, key, QString());
            const QString text = russian.ReadString(section, key, QString());
            SCOPED_TRACE(name.toStdString());
            if (RussianKeepsAsTheyAre.contains(name)) {
                EXPECT_EQ(text, source) << "listed as kept, but translated";
                kept.insert(name);
            } else {
                EXPECT_TRUE(text.contains(cyrillic) && text != source) << "not translated: " << text.toStdString();
            }
            // The places the program fills in, the line breaks and accelerators stay.
            for (const QString& mark : {QStringLiteral("%s"), QStringLiteral("#n#r"), QStringLiteral("&")})
                EXPECT_EQ(text.count(mark), source.count(mark)) << mark.toStdString() << " in " << text.toStdString();
            EXPECT_EQ(text.endsWith(':'), source.endsWith(':')) << text.toStdString();
            EXPECT_EQ(text.endsWith(QStringLiteral("...")), source.endsWith(QStringLiteral("..."))) << text.toStdString();
            EXPECT_EQ(text.trimmed(), text);
        }
    }
    EXPECT_EQ(kept, RussianKeepsAsTheyAre) << "a kept text the English file does not have";
}

// Every text the code reads by a section and key written out in it is a row
// of the text table, and so in the English file and, by the test above, in
// every shipped translation: a text missing there shows English whatever the
// language chosen.
TEST(ShippedLanguageFiles, EveryKeyTheCodeReadsIsARowOfTheTextTable)
{
    QSet<QString> rows;
    for (const TProgramText& row : ProgramTexts())
        rows.insert(sectionOf(row).toCaseFolded() + '\n' + keyOf(row).toCaseFolded());
    const QString literal = QStringLiteral("(?:QStringLiteral|QLatin1String)\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*\\)");
    const QRegularExpression bySectionAndKey(QStringLiteral("\\b(?:Translate|TranslateRaw)\\(\\s*") + literal +
                                             QStringLiteral("\\s*,\\s*") + literal);
    const QRegularExpression byNames(
        QStringLiteral("\\b(?:LanguageText|RawLanguageText)\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*,\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpression message(QStringLiteral("\\bMessageText\\(\\s*") + literal + QStringLiteral("\\s*,"));
    QStringList missing;
    int reads = 0;
    QDirIterator files(QStringLiteral(MORVANTA_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString text = QString::fromUtf8(testsupport::readFile(path));
        const auto check = [&](const QString& section, const QString& key) {
            ++reads;
            if (!rows.contains(section.toCaseFolded() + '\n' + key.toCaseFolded()))
                missing << QFileInfo(path).fileName() + ": " + section + " / " + key;
        };
        for (const QRegularExpression* pattern : {&bySectionAndKey, &byNames})
            for (const QRegularExpressionMatch& m : pattern->globalMatch(text)) check(m.captured(1), m.captured(2));
        for (const QRegularExpressionMatch& m : message.globalMatch(text)) check(QStringLiteral("Messages"), m.captured(1));
    }
    EXPECT_GT(reads, 100); // the patterns still find the code's reads
    EXPECT_EQ(missing, QStringList());
}

// The platform layers' messages are put into words when they are shown, in the
// language chosen then; a system error in the chosen language too.
TEST(PlatformMessages, TakeTheLanguageChosenWhenShown)
{
    // Each system error the files hold is keyed by the C library's English text.
    for (const TSystemErrorText& text : SystemErrorTexts)
        EXPECT_EQ(QString::fromUtf8(text.row.key), EnglishSystemError(text.error)) << text.error;

    const TPlatformTextRow notSaved{"Messages", "Settings file not saved", "Cannot save the settings file \"%s\": %s."};
    const TPlatformMessage full(notSaved, {QStringLiteral("/tmp/%s.reg"), TPlatformMessage::SystemError(ENOSPC)});
    const TPlatformMessage other(notSaved, {QStringLiteral("a"), TPlatformMessage::SystemError(EPROTO)});
    // As Qt gives a file's error, in English or in the process's locale.
    const TPlatformMessage fromQt = TPlatformMessage::SystemErrorText(QStringLiteral("Read-only file system"));
    const TPlatformMessage unknown = TPlatformMessage::SystemErrorText(QStringLiteral("no such error text"));

    EXPECT_EQ(full.Text(), "Cannot save the settings file \"/tmp/%s.reg\": No space left on device.");
    EXPECT_EQ(other.Text(), "Cannot save the settings file \"a\": Protocol error.");
    SetLanguageFile(std::make_unique<TIniFile>(shippedLanguageFile("Russian")));
    EXPECT_EQ(full.Text(), "Не удаётся сохранить файл настроек \"/tmp/%s.reg\": Нет свободного места на устройстве.");
    EXPECT_EQ(other.Text(), "Не удаётся сохранить файл настроек \"a\": системная ошибка 71.");
    EXPECT_EQ(fromQt.Text(), "Файловая система доступна только для чтения");
    EXPECT_EQ(unknown.Text(), "no such error text");
    // Qt's text that names no error gives way to the errno met.
    EXPECT_EQ(TPlatformMessage::SystemErrorText(QStringLiteral("Unknown error"), EFBIG).Text(), "Файл слишком велик");
    EXPECT_EQ(TPlatformMessage::SystemErrorText(QStringLiteral("Permission denied"), EFBIG).Text(), "Отказано в доступе");
    EXPECT_EQ(TPlatformMessage::Joined({fromQt, QStringLiteral("x")}, "; ").Text(),
              "Файловая система доступна только для чтения; x");
    SetLanguageFile(nullptr);
    EXPECT_EQ(fromQt.Text(), "Read-only file system");
}

TEST(LanguageFileCodePage, FollowsTheLocaleAsWindowsWould)
{
    const struct { QLocale locale; const char* codePage; } cases[] = {
        {QLocale::c(), "windows-1252"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "windows-1252"},
        {QLocale(QLocale::German, QLocale::Germany), "windows-1252"},
        {QLocale(QLocale::Russian, QLocale::Russia), "windows-1251"},
        {QLocale(QLocale::Ukrainian, QLocale::Ukraine), "windows-1251"},
        {QLocale(QLocale::Polish, QLocale::Poland), "windows-1250"},
        {QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia), "windows-1251"},
        {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), "windows-1250"},
        {QLocale(QLocale::Greek, QLocale::Greece), "windows-1253"},
        {QLocale(QLocale::Turkish, QLocale::Turkey), "windows-1254"},
        {QLocale(QLocale::Lithuanian, QLocale::Lithuania), "windows-1257"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "Big5"},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China), "GBK"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFileCodePage(c.locale), QByteArray(c.codePage)) << c.locale.name().toStdString();
        // Every name is one the reader knows.
        EXPECT_TRUE(TIniFile::FromBytes("[S]\nK=\x80\n", c.codePage).IsValid()) << c.codePage;
    }
}

TEST(LanguageLocale, TheLanguageOfTheFileNameInTheUsersTerritory)
{
    const QLocale plain = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany), russian(QLocale::Russian, QLocale::Russia);
    const QLocale american(QLocale::English, QLocale::UnitedStates), kazakh(QLocale::Kazakh, QLocale::Kazakhstan);
    const struct { const char* name; QLocale user; const char* expected; } cases[] = {
        // English or native names, in any case.
        {"Russian", plain, "ru_RU"},
        {"RUSSIAN", plain, "ru_RU"},
        {"Русский", plain, "ru_RU"},
        {"Deutsch", plain, "de_DE"},
        {"German", russian, "de_DE"},
        // The user's territory where the language is spoken there.
        {"Russian", kazakh, "ru_KZ"},
        {"Russian", german, "ru_RU"},
        {"English", german, "en_DE"},
        {"English", russian, "en_US"},
        // English under English (or C), and the user's own language: the user's locale.
        {"English", plain, "C"},
        {"English", american, "en_US"},
        {"Russian", russian, "ru_RU"},
        // Names of no language.
        {"Klingon", german, "de_DE"},
        {"Marked one", plain, "C"},
        {"", russian, "ru_RU"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(LanguageLocale(QString::fromUtf8(t.name), t.user).name(), QString::fromLatin1(t.expected));
    }
}

TEST(ModalActiveFlag, GuardedAndPlainHolders)
{
    ASSERT_FALSE(ModalActive());
    {
        GuardedModal outer;
        EXPECT_TRUE(outer.Taken());
        {
            GuardedModal inner; // raised while another holder has it
            EXPECT_FALSE(inner.Taken());
        }
        EXPECT_TRUE(ModalActive()); // the inner box leaves it set
    }
    EXPECT_FALSE(ModalActive());
    {
        GuardedModal outer;
        { PlainModal plain; }
        EXPECT_FALSE(ModalActive()); // plain clears whatever the state was
    }
    EXPECT_FALSE(ModalActive());
}

} // namespace
