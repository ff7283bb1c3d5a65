#include "app/language/LanguageCodePage.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/ProgramTexts.h"
#include "app/frame/ModalActive.h"
#include "support/TestEnv.h"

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
        EXPECT_EQ(&ProgramText(row.id), &row);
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
        EXPECT_EQ(Translate(row.id), EnglishText(row.id)) << row.key;
    }
    SetLanguageFile(nullptr);
}

TEST(ShippedLanguageFiles, RussianTranslatesEveryTextAndNothingElse)
{
    const QString path = shippedLanguageFile("Russian");
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    // UTF-8 without a mark: read the same whatever the code page.
    const TIniFile russian(path, "windows-1252");
    ASSERT_TRUE(russian.IsValid()) << russian.ErrorText().toStdString();

    // The same sections and keys, in any order.
    QStringList sections;
    for (auto [section, keys] : tableLayout()) {
        sections << section;
        QStringList translated = russian.ReadSection(section);
        translated.sort();
        keys.sort();
        EXPECT_EQ(translated, keys) << section.toStdString();
    }
    QStringList translatedSections = russian.ReadSections();
    translatedSections.sort();
    sections.sort();
    EXPECT_EQ(translatedSections, sections);
    const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    for (const TProgramText& row : ProgramTexts()) {
        const QString english = EnglishText(row.id);
        const QString text = russian.ReadString(sectionOf(row), keyOf(row), QString());
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(text.contains(cyrillic)) << text.toStdString();
        // The places the program fills in and the line breaks stay.
        EXPECT_EQ(text.count(QStringLiteral("%s")), english.count(QStringLiteral("%s")));
        EXPECT_EQ(text.count(QStringLiteral("#n#r")), english.count(QStringLiteral("\n")));
        EXPECT_EQ(text.endsWith(':'), english.endsWith(':'));
        EXPECT_EQ(text.endsWith(QStringLiteral("...")), english.endsWith(QStringLiteral("...")));
    }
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
