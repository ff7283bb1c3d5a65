// The Add Dictionary window: enabling OK, the file pickers' results, adding
// a good and a broken pair, the saved list and the dictionaries page.
#include "app/frame/ModalActive.h"
#include "app/settings/SpellCheckSettings.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/MessageBox.h"
#include "richtext/AddDictionaryForm.h"
#include "support/TestEnv.h"
#include "support/ShippedLanguage.h"

#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tests below read the en_US and ru_RU pairs straight from this folder, so both must be
// installed there for the good cases to pass.
const QString Hunspell = QStringLiteral("/usr/share/hunspell");

TEST(AddDictionary, OkFollowsBothFilesAndCancelledPickersKeepTheText)
{
    QTemporaryDir dir;
    TAddDictionaryFrm dialog;
    EXPECT_FALSE(dialog.addButton->isEnabled());
    // ChooseFile takes the picker's result as an argument, so the test can hand it a path or a
    // cancel without opening a file window.
    dialog.ChooseFile(dialog.affixFileEdit, Hunspell + "/en_US.aff");
    // A fresh temporary folder is empty, so this path cannot exist. The affix file is already
    // good, which leaves the word file alone to keep OK disabled.
    dialog.dictionaryFileEdit->setText(dir.filePath("missing.dic"));
    EXPECT_FALSE(dialog.addButton->isEnabled()) << "the word file does not exist";
    dialog.dictionaryFileEdit->setText(Hunspell + "/en_US.dic");
    EXPECT_TRUE(dialog.addButton->isEnabled()) << "typing counts like choosing";
    dialog.ChooseFile(dialog.dictionaryFileEdit, QString()); // the picker was cancelled
    EXPECT_EQ(dialog.dictionaryFileEdit->text(), Hunspell + "/en_US.dic");
    // The word file is still the good one, so the folder in the affix field is the single reason
    // OK goes off again.
    dialog.affixFileEdit->setText(dir.path()); // a folder is no file
    EXPECT_FALSE(dialog.addButton->isEnabled());
}

TEST(AddDictionary, GoodPairIsAddedAndSavedLastBrokenPairIsReported)
{
    // One pair is loaded up front so that the counts tell the outcomes apart: the broken pair must
    // leave 1, and the Russian pair must make it 2 and sit at index 1.
    TSpellChecker checker;
    ASSERT_TRUE(checker.AddDictionary({Hunspell + "/en_US.aff", Hunspell + "/en_US.dic", 1033, true}).ok);
    QTemporaryDir dir;
    // A broken pair: an affix file naming an encoding Hunspell cannot use and
    // a word list that is no word list.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("bad.aff"), "SET NO-SUCH-ENCODING\n"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("bad.dic"), QByteArray(64, '\0')));
    {
        // The answerer has to exist before addDictionary reports the failure, because no user is
        // there to close a message box. Its scope ends before the good pair is added.
        MessageAnswerer answers;
        TAddDictionaryFrm dialog;
        dialog.SpellChecker = &checker;
        dialog.affixFileEdit->setText(dir.filePath("bad.aff"));
        dialog.dictionaryFileEdit->setText(dir.filePath("bad.dic"));
        dialog.addDictionary();
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_FALSE(answers.Shown().front().text.isEmpty());
        EXPECT_EQ(checker.DictionaryCount(), 1) << "not kept";
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "stays open to be corrected";
    }
    // Created with new because the window releases itself once accepted; an object on the stack
    // would then be destroyed twice.
    auto* dialog = new TAddDictionaryFrm;
    dialog->SpellChecker = &checker;
    dialog->affixFileEdit->setText(Hunspell + "/ru_RU.aff");
    dialog->dictionaryFileEdit->setText(Hunspell + "/ru_RU.dic");
    // The box is searched by its item data, 1049, and the same number is expected back as the
    // Language of the added dictionary.
    dialog->languageCombo->setCurrentIndex(dialog->languageCombo->findData(1049));
    dialog->addDictionary(); // accepted and, as it closes, released
    // Deferred deletions wait for an event loop, and none runs here, so they are delivered by
    // hand. After this call the local pointer dangles and only the global AddDictionaryFrm may be
    // looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AddDictionaryFrm, nullptr);
    ASSERT_EQ(checker.DictionaryCount(), 2);
    EXPECT_EQ(checker.Dictionary(1).Language, 1049);
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("привет")));

    // Saved: a checker built from the settings lists it after the first.
    TSpellChecker reloaded;
    // The en_US pair went into the checker directly and not through the window, yet it is expected
    // here too: saving covers the checker's list, not just the pair added last.
    const QStringList failures = LoadDictionaries(reloaded);
    EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
    ASSERT_EQ(reloaded.DictionaryCount(), 2);
    EXPECT_EQ(reloaded.Dictionary(1).DictionaryPath, Hunspell + "/ru_RU.dic");
}

// With Russian chosen, why a pair does not load is Russian too.
TEST(AddDictionary, WhyAPairDoesNotLoadIsToldInTheChosenLanguage)
{
    // Both cases share this checker. Neither pair may be kept, so the count must still be 0 after
    // each.
    TSpellChecker checker;
    QTemporaryDir dir;
    const QString badAffix = dir.filePath("bad.aff");
    const QString badWords = dir.filePath("bad.dic");
    ASSERT_TRUE(testsupport::writeFile(badAffix, "SET NO-SUCH-ENCODING\n"));
    ASSERT_TRUE(testsupport::writeFile(badWords, QByteArray(64, '\0')));
    const testsupport::ScopedShippedLanguage russian(QStringLiteral("Russian"));
    // Each case spoils one file and takes the other from the installed pair, so the message has to
    // name the file that is really at fault and give its own reason.
    const struct
    {
        QString affix;
        QString words;
        QString text;
    } cases[] = {
        {badAffix, Hunspell + "/en_US.dic",
         "Файл \"" + badAffix + "\" не является пригодным файлом словаря: его кодировка \"NO-SUCH-ENCODING\" не "
                                  "поддерживается."},
        {Hunspell + "/en_US.aff", badWords,
         "Файл \"" + badWords + "\" не является пригодным файлом словаря: это не текстовый файл."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.affix.toStdString());
        // A new answerer for each case keeps the count of shown messages at 1 instead of adding
        // up.
        MessageAnswerer answers;
        TAddDictionaryFrm dialog;
        dialog.SpellChecker = &checker;
        dialog.affixFileEdit->setText(c.affix);
        dialog.dictionaryFileEdit->setText(c.words);
        dialog.addDictionary();
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown().front().text, c.text);
        EXPECT_EQ(checker.DictionaryCount(), 0);
    }
}

TEST(AddDictionary, DictionariesPageByInterfaceLanguage)
{
    EXPECT_TRUE(DictionariesPageUrl("Russian").endsWith("/ru/new_dictionaries"));
    // The name must match exactly: another case, a trailing space or an empty name all lead to the
    // general page.
    for (const char* other : {"English", "russian", "Russian ", ""}) {
        SCOPED_TRACE(other);
        // The Russian address has this ending as well, so it is the check for "/ru/" that tells
        // the two pages apart.
        EXPECT_TRUE(DictionariesPageUrl(other).endsWith("/new_dictionaries"));
        EXPECT_FALSE(DictionariesPageUrl(other).contains("/ru/"));
    }
}

// The Language box never starts empty: the system's language where it is
// spoken, else the same language elsewhere, else the interface's, else
// English; and the heading is a sentence, not a key.
TEST(AddDictionary, TheLanguageBoxStartsOnALanguage)
{
    // Passing the table's text through QLocale gives Qt's own spelling of the name, the form the
    // expected values are written in.
    const auto localeOf = [](int index) {
        return QLocale(QString::fromLatin1(DictionaryLanguages().at(index).locale)).name();
    };
    struct Case
    {
        const char* system;
        const char* interfaceLocale;
        const char* expected;
    };
    // For example, ru_UA is answered with ru_RU, the same language elsewhere. The C locale names
    // no language, so de_DE comes from the interface. With ja_JP for both, neither helps and en_US
    // is the last resort.
    const Case cases[] = {
        {"ru_RU", "en_US", "ru_RU"}, {"de_CH", "en_US", "de_CH"}, {"ru_UA", "en_US", "ru_RU"},
        {"C", "de_DE", "de_DE"},     {"C", "C", "en_US"},         {"ja_JP", "ja_JP", "en_US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " / " + c.interfaceLocale);
        const int index = DefaultDictionaryLanguage(QLocale(QString::fromLatin1(c.system)),
                                                    QLocale(QString::fromLatin1(c.interfaceLocale)));
        // The index goes into at() next, so a negative one has to stop the test here.
        ASSERT_GE(index, 0);
        EXPECT_EQ(localeOf(index), QString::fromLatin1(c.expected));
    }
    TAddDictionaryFrm dialog;
    // The starting entry may differ between machines, so the test asks only that there is one.
    EXPECT_GE(dialog.languageCombo->currentIndex(), 0);
    EXPECT_EQ(dialog.downloadLabel->text(), "You can download free dictionaries at the following URL:");
}

} // namespace
