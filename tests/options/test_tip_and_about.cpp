// The tip of the day (paging, what each close stores, the texts) and the
// about box (its translation line and caption).
#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/DialogSettings.h"
#include "options/AboutForm.h"
#include "options/TipOfTheDayForm.h"
#include "platform/core/IniFile.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void storeTipNumber(int number, bool showTips = true)
{
    TTipSettings settings{showTips, number};
    SaveTipSettings(&settings, nullptr);
}

TTipSettings storedTips()
{
    TTipSettings settings{false, -1};
    LoadTipSettings(&settings);
    return settings;
}

void useLanguageFile(const QByteArray& content)
{
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(content)));
}

struct LanguageReset
{
    ~LanguageReset()
    {
        SetLanguageFile(nullptr);
        SetLanguageName(QStringLiteral("English"));
    }
};

TEST(TipOfTheDay, PagingAndWhatEachCloseStores)
{
    LanguageReset reset;
    SetLanguageFile(nullptr);
    struct Case
    {
        const char* what;
        int stored;
        std::function<void(TTipOfTheDayFrm&)> act;
        int shownKeyIndex; // the tip on screen before closing
        int next;
    };
    const Case cases[] = {
        {"the last tip, then the first", 8, [](TTipOfTheDayFrm&) {}, 8, 0},
        {"Previous on the first tip", 0, [](TTipOfTheDayFrm& w) { w.showPreviousTip(); }, 8, 0},
        {"Next on the last tip", 8, [](TTipOfTheDayFrm& w) { w.showNextTip(); }, 0, 1},
        {"from 2 to 5", 2, [](TTipOfTheDayFrm& w) { for (int i = 0; i < 3; ++i) w.showNextTip(); }, 5, 6},
        {"a hand-edited number out of range", 42, [](TTipOfTheDayFrm&) {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeTipNumber(c.stored);
        auto* window = new TTipOfTheDayFrm;
        window->show();
        c.act(*window);
        EXPECT_EQ(window->TipIndex, c.shownKeyIndex);
        EXPECT_EQ(window->tipEdit->toPlainText(), window->TipTexts[c.shownKeyIndex]);
        window->okButton->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TipOfTheDayFrm, nullptr);
        EXPECT_EQ(storedTips().TipNumber, c.next);
    }
}

TEST(TipOfTheDay, ShowTipsSwitchAndTexts)
{
    LanguageReset reset;
    SetLanguageFile(nullptr);
    storeTipNumber(3);
    auto* window = new TTipOfTheDayFrm;
    window->show();
    EXPECT_TRUE(window->showTipsCheck->isChecked());
    EXPECT_TRUE(window->tipEdit->toPlainText().startsWith("When you close Morvanta, it will be minimized"));
    for (int i : {3, 4, 5, 8}) EXPECT_FALSE(window->TipTexts[i].contains("%s")) << i;
    EXPECT_TRUE(window->TipTexts[0].startsWith("Morvanta draws"));
    window->showTipsCheck->setChecked(false);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(storedTips().ShowTips) << "written at once";

    // A translation: "%s" becomes the product name in the four tips that
    // carry it (everywhere), and stays as it is in the others.
    useLanguageFile("[Tip of the Day]\r\nTip22=%s und %s#n#rzweite Zeile\r\nTip19=Kalender %s\r\n"
                    "Did you know=Wussten Sie\r\n");
    auto* translated = new TTipOfTheDayFrm;
    translated->show();
    EXPECT_EQ(translated->TipTexts[3], "Morvanta und Morvanta\r\nzweite Zeile");
    EXPECT_EQ(translated->TipTexts[0], "Kalender %s");
    EXPECT_EQ(translated->headingLabel->text(), "Wussten Sie...");
    delete translated;
}

TEST(TipOfTheDay, GradientLine)
{
    const QColor window(0xFA, 0xFA, 0xFA), frame(0xB7, 0xB7, 0xB7);
    EXPECT_EQ(TipLineColor(window, frame, 0, 100), window);
    EXPECT_EQ(TipLineColor(window, frame, 50, 100), QColor(0xD9, 0xD9, 0xD9)) << "250 - 3350 / 100, truncated";
    EXPECT_EQ(TipLineColor(window, frame, 51, 100), QColor(0xD9, 0xD9, 0xD9)) << "183 + 3417 / 100 past the middle";
    EXPECT_EQ(TipLineColor(window, frame, 99, 100).red(), 0xB7 - (0xB7 - 0xFA) * 99 / 100);
}

TEST(AboutBox, TranslationLineAndCaption)
{
    LanguageReset reset;
    struct Case
    {
        const char* what;
        QString language;
        QByteArray file;
        QString caption;
        QString line; // empty: hidden
    };
    const Case cases[] = {
        {"English", "English", "[Info]\r\nTranslator's name=Somebody\r\n", "About Morvanta", ""},
        {"no translator named", "Deutsch", "[Toolbars]\r\nAbout=\xC3\x9C" "ber %s\r\n", QString::fromUtf8("\xC3\x9C" "ber Morvanta"), ""},
        {"a translator", "Deutsch", "[Info]\r\nTranslator's name=Jan Muster\r\n[Miscellaneous]\r\nInterface translation=\xC3\x9C" "bersetzung\r\n",
         "About Morvanta", QString::fromUtf8("\xC3\x9C" "bersetzung: Jan Muster")},
        {"a label with its own colon", "Deutsch", "[Info]\r\nTranslator's name=Jan\r\n[Miscellaneous]\r\nInterface translation=Von:\r\n",
         "About Morvanta", "Von: Jan"},
        {"a caption without %s", "Deutsch", "[Toolbars]\r\nAbout=Info\r\n", "Info", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLanguageName(c.language);
        useLanguageFile("\xEF\xBB\xBF" + c.file);
        auto* box = new TAboutFrm;
        EXPECT_TRUE(ModalActive());
        EXPECT_EQ(box->windowTitle(), c.caption);
        EXPECT_EQ(box->translatorLabel->isVisibleTo(box), !c.line.isEmpty());
        if (!c.line.isEmpty()) {
            EXPECT_EQ(box->translatorLabel->text(), c.line);
        }
        QTimer::singleShot(0, box, [box] { box->okButton->click(); });
        box->exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(AboutFrm, nullptr);
        EXPECT_FALSE(ModalActive());
    }
}

} // namespace
