#include "app/language/Localization_functions.h"
#include "app/frame/ModalActive.h"

#include <gtest/gtest.h>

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

TEST(Translate, ColonAndEllipsis)
{
    EXPECT_EQ(EnsureColon("Name"), "Name:");
    EXPECT_EQ(EnsureColon("Name:"), "Name:");
    EXPECT_EQ(EnsureEllipsis("Print"), "Print...");
    EXPECT_EQ(EnsureEllipsis("Print..."), "Print...");
    EXPECT_EQ(EnsureEllipsis("Print.."), "Print.....");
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
