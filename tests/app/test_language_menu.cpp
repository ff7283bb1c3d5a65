#include "app/settings/DialogSettings.h"
#include "app/language/LanguageLocale.h"
#include "app/language/LanguageMenu.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "app/language/MenuAccelerators.h"
#include "app/frame/ModalActive.h"
#include "app/language/RulerTexts.h"
#include "app/look/PopupMenuControlsForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/DateNavigator.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintBox.h"
#include "support/TestEnv.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A program folder of its own, and no language file left behind.
class LanguageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        UseLanguageLocale(QStringLiteral("English")); // the user's locale, no Qt translation
        SetLanguageFile(nullptr);
        SetLanguageName(QStringLiteral("English"));
        SetModalActive(false);
    }

    void addLanguage(const QString& name, const QByteArray& bytes = "[Info]\n")
    {
        ASSERT_TRUE(testsupport::writeFile(LanguageFilePath(name), bytes));
    }

    static QStringList captions(const QMenu& menu)
    {
        QStringList list;
        for (const QAction* a : menu.actions()) list << a->data().toString();
        return list;
    }
    static QStringList checked(const QMenu& menu)
    {
        QStringList list;
        for (const QAction* a : menu.actions())
            if (a->isChecked()) list << a->data().toString();
        return list;
    }

    testsupport::ScopedTestHome home;
};

QByteArray utf16le(const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}
QByteArray utf8bom(const QString& text) { return "\xEF\xBB\xBF" + text.toUtf8(); }

const QString FixtureText = QStringLiteral(
    "[Messages]\r\n"
    "database message1=Base de données introuvable.\r\n"
    "Backup message1=Copie « %s » de %s impossible%s\r\n"
    "Lines=Un#n#rDeux#n#r\r\n"
    "[TOOLBARS]\r\n"
    "Tip Of The Day=Astuce du jour\r\n");

TEST_F(LanguageTest, FixtureFilesReadTheSameInUtf16AndUtf8)
{
    const struct { const char* name; QByteArray bytes; } files[] = {
        {"Utf16", utf16le(FixtureText)},
        {"Utf8", utf8bom(FixtureText)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        addLanguage(f.name, f.bytes);
        LoadLanguage(LanguageFilePath(f.name));
        ASSERT_NE(LanguageFile(), nullptr);
        // Section and key names match without regard to case.
        EXPECT_EQ(Translate("Messages", "Database message1", "Database not found."),
                  QStringLiteral("Base de données introuvable."));
        EXPECT_EQ(TranslateRaw("Toolbars", "Tip of the day", "Tip of the day"), QStringLiteral("Astuce du jour"));
        // Markers: converted by Translate (the final one dropped), kept by the raw read.
        EXPECT_EQ(Translate("Messages", "Lines", "x"), "Un\r\nDeux");
        EXPECT_EQ(TranslateRaw("Messages", "Lines", "x"), "Un#n#rDeux#n#r");
        // Only the first place-holder takes the value.
        EXPECT_EQ(MessageText("Backup message1", "Cannot create a backup copy of %s file.", "a.mrv"),
                  QStringLiteral("Copie « a.mrv » de %s impossible%s"));
        // A key the file lacks keeps its English text.
        EXPECT_EQ(Translate("Messages", "Database message2", "English text."), "English text.");
    }
}

TEST_F(LanguageTest, MissingFileReadsAsEmpty)
{
    LoadLanguage(LanguageFilePath("Nowhere"));
    ASSERT_NE(LanguageFile(), nullptr); // a reader exists even without its file
    EXPECT_EQ(Translate("Messages", "Database message1", "Database not found."), "Database not found.");
}

TEST_F(LanguageTest, MenuListsLanguageFilesSortedWithEnglishChosenByDefault)
{
    for (const char* name : {"russian", "Zulu", "English", "deutsch"}) addLanguage(name);
    ASSERT_TRUE(testsupport::writeFile(home.path("Language/readme.txt"), "x"));
    ASSERT_TRUE(testsupport::writeFile(home.path("Language/folder.mrln/inner"), "x"));
    MessageAnswerer answers;
    QMenu menu;
    menu.addAction("stale item");

    BuildLanguageMenu(&menu);

    EXPECT_EQ(captions(menu), (QStringList{"deutsch", "English", "russian", "Zulu"}));
    EXPECT_EQ(checked(menu), QStringList{"English"});
    EXPECT_TRUE(answers.Shown().isEmpty());
    EXPECT_EQ(LanguageName(), "English");
    ASSERT_NE(LanguageFile(), nullptr);
    EXPECT_EQ(LanguageFile()->FileName(), LanguageFilePath("English"));
    EXPECT_EQ(LanguageMenu(), &menu);
}

TEST_F(LanguageTest, ChoosingAnItemChecksOnlyItAndSavesIt)
{
    addLanguage("English");
    addLanguage("Deutsch", utf8bom("[Toolbars]\nOptions=Optionen\n"));
    SaveLanguageName("English");
    QMenu menu;
    BuildLanguageMenu(&menu);
    int localized = 0;
    LocalizeRegistration main(TLocalizeSlot::MainWindow, [&] { ++localized; });

    menu.actions().at(0)->trigger(); // Deutsch
    EXPECT_EQ(checked(menu), QStringList{"Deutsch"});
    EXPECT_EQ(LoadLanguageName(), "Deutsch");
    EXPECT_EQ(LanguageName(), "Deutsch");
    EXPECT_EQ(TranslateRaw("Toolbars", "Options", "Options"), "Optionen");
    EXPECT_EQ(localized, 1);

    menu.actions().at(0)->trigger(); // the checked item again: stays checked
    EXPECT_EQ(checked(menu), QStringList{"Deutsch"});
}

TEST_F(LanguageTest, TheMenuAndQtsFileKindsSpeakTheChosenLanguage)
{
    addLanguage("English");
    addLanguage("Russian", "[Languages]\nEnglish=Английский\nRussian=Русский\n[Miscellaneous]\nFolder=Папка\n");
    addLanguage("Deutsch"); // a file of the user's own: no name for it, it keeps its file name
    SaveLanguageName("English");
    QMenu menu;
    BuildLanguageMenu(&menu);
    const QFileInfo folder(home.path("Language"));
    const QString englishKind = QAbstractFileIconProvider().type(folder);
    const auto shown = [&menu] {
        QStringList texts;
        for (const QAction* a : menu.actions()) texts << a->text();
        return texts;
    };

    menu.actions().at(2)->trigger(); // Russian
    EXPECT_EQ(shown(), (QStringList{"Deutsch", "Английский", "Русский"}));
    EXPECT_EQ(checked(menu), QStringList{"Russian"});
    EXPECT_EQ(LanguageName(), "Russian");
    // The kind of a folder in Qt's file dialog, which Qt's own Russian lacks.
    EXPECT_EQ(QAbstractFileIconProvider().type(folder), "Папка");

    menu.actions().at(1)->trigger(); // back to English, by its Russian name
    EXPECT_EQ(shown(), (QStringList{"Deutsch", "English", "Russian"}));
    EXPECT_EQ(LanguageName(), "English");
    EXPECT_EQ(QAbstractFileIconProvider().type(folder), englishKind);
}

TEST_F(LanguageTest, SavedLanguageThatIsNotAListedFileFallsBackToEnglish)
{
    addLanguage("English");
    // A file outside the Language folder that a joined "../" name would reach.
    ASSERT_TRUE(testsupport::writeFile(home.path("secret.mrln"), utf8bom("[Toolbars]\nOptions=Leaked\n")));
    const struct { const char* saved; } cases[] = {{"../secret"}, {"Missing"}, {"sub/English"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        SaveLanguageName(c.saved);
        SetModalActive(true); // the box sets and clears the flag whatever it was
        MessageAnswerer answers;
        QMenu menu;
        BuildLanguageMenu(&menu);

        ASSERT_EQ(answers.Shown().size(), 1);
        const MessageAnswerer::Record& box = answers.Shown().first();
        EXPECT_EQ(box.text, "Cannot find the " + LanguageFilePath(c.saved) + " file.");
        EXPECT_EQ(box.caption, "Morvanta");
        EXPECT_EQ(box.icon, TMsgIcon::Warning);
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(checked(menu), QStringList{"English"});
        EXPECT_EQ(LoadLanguageName(), "English");
        EXPECT_EQ(LanguageFile()->FileName(), LanguageFilePath("English"));
        EXPECT_EQ(TranslateRaw("Toolbars", "Options", "Options"), "Options");
    }
}

TEST_F(LanguageTest, MissingEnglishFileIsNotReportedAndWithoutApplyNothingLoads)
{
    addLanguage("Deutsch");
    MessageAnswerer answers;
    QMenu menu;
    BuildLanguageMenu(&menu, false);
    EXPECT_TRUE(answers.Shown().isEmpty());
    EXPECT_TRUE(checked(menu).isEmpty());
    EXPECT_EQ(LanguageFile(), nullptr);

    BuildLanguageMenu(&menu);
    EXPECT_TRUE(answers.Shown().isEmpty());
    EXPECT_EQ(captions(menu), QStringList{"Deutsch"}); // rebuilt, not appended
    EXPECT_EQ(LanguageFile()->FileName(), LanguageFilePath("English"));
}

TEST_F(LanguageTest, ItemWhoseFileWentAwayFallsBackToEnglish)
{
    addLanguage("English");
    addLanguage("Deutsch");
    QMenu menu;
    BuildLanguageMenu(&menu);
    ASSERT_TRUE(QFile::remove(LanguageFilePath("Deutsch")));
    MessageAnswerer answers;

    menu.actions().at(0)->trigger();

    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown().first().text, "Cannot find the " + LanguageFilePath("Deutsch") + " file.");
    EXPECT_EQ(checked(menu), QStringList{"English"});
    EXPECT_EQ(LoadLanguageName(), "English");
    EXPECT_FALSE(ModalActive());
}

TEST_F(LanguageTest, LoadLanguageLocalizesRegisteredWindowsInSlotOrder)
{
    QStringList calls;
    const QString path = LanguageFilePath("Any");
    auto note = [&](const char* what) {
        return [&calls, what, path] {
            calls << what;
            // The new file is in place before any window reads it.
            EXPECT_EQ(LanguageFile()->FileName(), path);
        };
    };
    // Registered out of order; the options, popup-panel and other windows do not exist.
    LocalizeRegistration dayPopup(TLocalizeSlot::DayPopup, note("day popup"));
    LocalizeRegistration editor1(TLocalizeSlot::EntryEditor, note("editor 1"));
    LocalizeRegistration update(TLocalizeSlot::UpdateResult, note("update"));
    LocalizeRegistration main(TLocalizeSlot::MainWindow, note("main"));
    LocalizeRegistration editor2(TLocalizeSlot::EntryEditor, note("editor 2"));
    LocalizeRegistration richText(TLocalizeSlot::RichTextActions, note("rich text"));
    LocalizeRegistration closed(TLocalizeSlot::FindDialog, note("find"));
    closed.Reset();
    LocalizeRegistration tip;
    tip = LocalizeRegistration(TLocalizeSlot::TipOfTheDay, note("tip"));

    LoadLanguage(path);
    EXPECT_EQ(calls, (QStringList{"main", "rich text", "editor 1", "editor 2", "tip", "day popup", "update"}));
}

TEST_F(LanguageTest, WindowClosedByAnotherWindowsLocalizeIsSkipped)
{
    QStringList calls;
    std::optional<LocalizeRegistration> dayPopup;
    LocalizeRegistration main(TLocalizeSlot::MainWindow, [&] {
        calls << "main";
        dayPopup.reset(); // e.g. the main window closes the day popup
    });
    dayPopup.emplace(TLocalizeSlot::DayPopup, [&] { calls << "day popup"; });
    LoadLanguage(LanguageFilePath("Any"));
    EXPECT_EQ(calls, QStringList{"main"});
}

// --- Encodings -----------------------------------------------------------------

QByteArray encoded(const QString& text, const char* codePage)
{
    QStringEncoder encoder(codePage);
    return encoder.encode(text);
}

// The default locale for one case: the code page of language files that are
// not Unicode follows it.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

TEST_F(LanguageTest, FilesWithoutBomAreUtf8UnlessTheirBytesAreNot)
{
    const QString german = QString::fromUtf8("Einstellungen für Größe");
    const QString russian = QString::fromUtf8("Параметры «ёлки»");
    const QLocale russianLocale(QLocale::Russian, QLocale::Russia);
    const QLocale germanLocale(QLocale::German, QLocale::Germany);
    auto file = [](const QByteArray& value) { return "[Toolbars]\r\nOptions=" + value + "\r\n"; };
    const struct { const char* what; QByteArray bytes; QLocale locale; QString expected; } cases[] = {
        {"German UTF-8", file(german.toUtf8()), QLocale::c(), german},
        {"Russian UTF-8", file(russian.toUtf8()), QLocale::c(), russian},
        {"Russian UTF-8 under a Russian locale", file(russian.toUtf8()), russianLocale, russian},
        {"German UTF-8 under a Russian locale", file(german.toUtf8()), russianLocale, german},
        // Not valid UTF-8: the Windows code page of the locale, as such files were saved.
        {"Russian windows-1251", file(encoded(russian, "windows-1251")), russianLocale, russian},
        {"German windows-1252", file(encoded(german, "windows-1252")), germanLocale, german},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLocale locale(c.locale);
        addLanguage("Language", c.bytes);
        LoadLanguage(LanguageFilePath("Language"));
        ASSERT_NE(LanguageFile(), nullptr);
        EXPECT_TRUE(LanguageFile()->IsValid()) << LanguageFile()->ErrorText().toStdString();
        EXPECT_EQ(TranslateRaw("Toolbars", "Options", "Options"), c.expected);
    }
}

// --- FIFOs and devices ---------------------------------------------------------

// Opens the writing end of the FIFOs once the test has taken too long, so a
// reader stuck on one gets its end of file: the test then fails instead of
// hanging.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QStringList& fifos) : m_thread([this, fifos] { run(fifos); }) {}
    ~FifoWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    bool Released() const { return m_released; }

private:
    void run(const QStringList& fifos)
    {
        std::unique_lock lock(m_mutex);
        const auto done = [this] { return m_done; };
        if (m_wake.wait_for(lock, std::chrono::seconds(10), done)) return;
        while (!m_done) {
            for (const QString& fifo : fifos) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) continue; // nobody reads it
                m_released = true;
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), done);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

TEST_F(LanguageTest, FifosAndDevicesAreNeitherListedNorWaitedOn)
{
    addLanguage("Russian", QString::fromUtf8("[Toolbars]\nOptions=Параметры\n").toUtf8());
    const QString englishFifo = LanguageFilePath("English"), germanFifo = LanguageFilePath("Deutsch");
    for (const QString& fifo : {englishFifo, germanFifo})
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();
    ASSERT_TRUE(QFile::link(germanFifo, LanguageFilePath("Linked")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), LanguageFilePath("Zero")));
    FifoWatchdog watchdog({englishFifo, germanFifo});
    SaveLanguageName("Deutsch");
    MessageAnswerer answers;
    QMenu menu;

    BuildLanguageMenu(&menu);

    EXPECT_EQ(captions(menu), QStringList{"Russian"});
    // The saved name is no listed file: the box, then English, whose FIFO reads as empty.
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown().first().text, "Cannot find the " + germanFifo + " file.");
    EXPECT_EQ(LanguageName(), "English");
    EXPECT_EQ(TranslateRaw("Toolbars", "Options", "Options"), "Options");

    // Loaded by path, each reads as empty at once.
    for (const char* name : {"English", "Deutsch", "Linked", "Zero"}) {
        SCOPED_TRACE(name);
        LoadLanguage(LanguageFilePath(name));
        EXPECT_FALSE(LanguageFile()->IsValid());
        EXPECT_EQ(TranslateRaw("Toolbars", "Options", "Options"), "Options");
    }

    menu.actions().at(0)->trigger();
    EXPECT_EQ(TranslateRaw("Toolbars", "Options", "Options"), QString::fromUtf8("Параметры"));
    // A listed file replaced by a FIFO: the box and English, as for a missing one.
    ASSERT_TRUE(QFile::remove(LanguageFilePath("Russian")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(LanguageFilePath("Russian")).constData(), 0600), 0);
    menu.actions().at(0)->trigger();
    EXPECT_EQ(answers.Shown().size(), 2);
    EXPECT_EQ(LoadLanguageName(), "English");
    EXPECT_EQ(TranslateRaw("Toolbars", "Options", "Options"), "Options");

    EXPECT_FALSE(watchdog.Released()) << "a FIFO was waited on";
}

// --- The shipped data ----------------------------------------------------------

// A program folder seeded from the build's share/morvanta, as the first start
// makes it (without the system's dictionaries, which these tests do not need).
class SeededFolderTest : public LanguageTest
{
protected:
    void SetUp() override
    {
        m_oldDictionaries = qgetenv("MORVANTA_HUNSPELL_DIR");
        qputenv("MORVANTA_HUNSPELL_DIR", home.path("no-dictionaries").toUtf8());
        qputenv("MORVANTA_HOME", home.path("Seeded").toUtf8()); // ScopedTestHome puts the old value back
        QString error;
        ASSERT_EQ(ProgramFolder::EnsureExists(&error), ProgramFolder::SeedResult::Seeded) << error.toStdString();
    }
    void TearDown() override
    {
        if (m_oldDictionaries.isNull()) qunsetenv("MORVANTA_HUNSPELL_DIR");
        else qputenv("MORVANTA_HUNSPELL_DIR", m_oldDictionaries);
        LanguageTest::TearDown();
    }

private:
    QByteArray m_oldDictionaries;
};

TEST_F(SeededFolderTest, LanguageMenuOffersEnglishAndRussianAndRussianLocalizesTheWindows)
{
    MessageAnswerer answers;
    QMenu menu;
    BuildLanguageMenu(&menu);
    EXPECT_EQ(captions(menu), (QStringList{"English", "Russian"}));
    EXPECT_EQ(checked(menu), QStringList{"English"});
    EXPECT_TRUE(answers.Shown().isEmpty());
    TPopupMenuControlsFrm popupPanels; // registered for language changes
    EXPECT_EQ(popupPanels.InsertTableText, "Insert Table");

    menu.actions().at(1)->trigger();
    EXPECT_EQ(LanguageName(), "Russian");
    EXPECT_EQ(LoadLanguageName(), "Russian");
    EXPECT_EQ(popupPanels.InsertTableText, QString::fromUtf8("Вставить таблицу"));
    EXPECT_EQ(popupPanels.ColorsPopupPanel->StandardColorsHeaderPB->Hint(), QString::fromUtf8("Стандартные цвета"));
    EXPECT_EQ(MessageText(TText::DatabaseNotFound), QString::fromUtf8("База данных не найдена."));
    QMap<TRulerText, QString> ruler;
    ApplyRulerTexts([&](TRulerText slot, const QString& text) { ruler[slot] = text; });
    EXPECT_EQ(ruler.value(rtiHintIndentLeft), QString::fromUtf8("Отступ слева"));

    menu.actions().at(0)->trigger();
    EXPECT_EQ(popupPanels.InsertTableText, "Insert Table");
    EXPECT_EQ(MessageText(TText::DatabaseNotFound), "Database not found.");
    EXPECT_TRUE(answers.Shown().isEmpty());
}

// The month heading and weekday row of the navigator's first month.
QImage firstMonthPicture(TDateNavigator& navigator) { return navigator.grab(navigator.MonthRect(0)).toImage(); }

// Russian brings its dates and Qt's own texts to the widgets already open and
// to those made afterwards; English takes them back.
TEST_F(SeededFolderTest, RussianBringsItsDatesAndQtsOwnTextsAndEnglishTakesThemBack)
{
    MessageAnswerer answers;
    QMenu menu;
    BuildLanguageMenu(&menu);
    ASSERT_EQ(captions(menu), (QStringList{"English", "Russian"}));
    const QDate day(2026, 12, 15);
    const QLocale userLocale;
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    TDateTimeEdit edit;
    edit.SetKind(TDateTimeEdit::TKind::Date);
    edit.SetValue(TDateTime::FromQDate(day));
    TDateNavigator navigator;
    navigator.SetDate(day);
    navigator.resize(navigator.sizeHint());
    const auto shown = [&] {
        return QStringList{buttons.button(QDialogButtonBox::Cancel)->text(), edit.Text(),
                           QLocale().toString(day, QLocale::ShortFormat), QLocale().standaloneMonthName(12)};
    };
    const QStringList english{"Cancel", "15 Dec 2026", "15 Dec 2026", "December"};
    EXPECT_EQ(shown(), english);
    const QImage englishMonth = firstMonthPicture(navigator);

    menu.actions().at(1)->trigger();
    ASSERT_EQ(LanguageName(), "Russian");
    EXPECT_EQ(QLocale(), QLocale(QLocale::Russian, QLocale::Russia));
    // The date box keeps the system's order (C's "d MMM yyyy") in Russian words.
    EXPECT_EQ(shown(), (QStringList{QString::fromUtf8("Отмена"), QString::fromUtf8("15 дек. 2026"), "15.12.2026",
                                    QString::fromUtf8("декабрь")}));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8("&Нет"));
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    ASSERT_NE(files.findChild<QLabel*>("lookInLabel"), nullptr);
    EXPECT_EQ(files.findChild<QLabel*>("lookInLabel")->text(), QString::fromUtf8("Перейти к:"));
    // The open navigator heads its month and days as one made in Russian does.
    TDateNavigator madeInRussian;
    madeInRussian.SetDate(day);
    madeInRussian.resize(navigator.size());
    EXPECT_EQ(firstMonthPicture(navigator), firstMonthPicture(madeInRussian));
    EXPECT_NE(firstMonthPicture(navigator), englishMonth);

    menu.actions().at(0)->trigger();
    EXPECT_EQ(QLocale(), userLocale);
    EXPECT_EQ(shown(), english);
    EXPECT_EQ(firstMonthPicture(navigator), englishMonth);
    EXPECT_TRUE(answers.Shown().isEmpty());
}

TEST_F(SeededFolderTest, ShipsTheCellPictureOfTheFirstRun)
{
    const QString path = ProgramFolder::FilePath("SkinImages/Yellow.bmp");
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "bmp");
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
    EXPECT_FALSE(picture.hasAlphaChannel());
    EXPECT_GE(picture.width(), 32);
    EXPECT_GE(picture.height(), 32);
    // A soft yellow throughout: much red and green, less blue, no harsh spot.
    for (const QPoint p : {QPoint(0, 0), QPoint(picture.width() / 2, picture.height() / 2),
                           QPoint(picture.width() - 1, picture.height() - 1)}) {
        const QColor c = picture.pixelColor(p);
        EXPECT_GE(c.red(), 230);
        EXPECT_GE(c.green(), 210);
        EXPECT_LE(c.blue(), c.green() - 30);
    }
}

// --- Accelerators ------------------------------------------------------------

QStringList texts(const QList<QAction*>& actions)
{
    QStringList list;
    for (const QAction* a : actions)
        if (!a->isSeparator()) list << a->text();
    return list;
}

TEST(AssignAccelerators, OneLevel)
{
    const struct { QStringList in, out; } cases[] = {
        {{"File", "Find", "Format"}, {"&File", "F&ind", "F&ormat"}},
        // An item with its own "&" keeps it and reserves nothing.
        {{"E&xit", "Exit", "Edit"}, {"E&xit", "&Exit", "E&dit"}},
        // Letters compare without case.
        {{"apple", "Avocado"}, {"&apple", "A&vocado"}},
        // Blanks and punctuation are never chosen.
        {{"...Open", "(x) y", "- + * = ’ \" / \\ < > ! ? [ ] ; , : z"}, {"...&Open", "(&x) y",
                                                                           "- + * = ’ \" / \\ < > ! ? [ ] ; , : &z"}},
        // No free character: unchanged.
        {{"a", "A", "a."}, {"&a", "A", "a."}},
        // The shortcut text after a tab is not part of the caption.
        {{"Open\tCtrl+O", "O\tCtrl+P"}, {"&Open\tCtrl+O", "O\tCtrl+P"}},
    };
    for (const auto& c : cases) {
        QMenu menu;
        for (const QString& t : c.in) {
            menu.addAction(t);
            menu.addSeparator();
        }
        AssignAccelerators(&menu);
        EXPECT_EQ(texts(menu.actions()), c.out) << c.in.join('|').toStdString();
    }
}

TEST_F(LanguageTest, SubMenusHaveTheirOwnLettersAndTheLanguageMenuIsLeftAlone)
{
    addLanguage("English");
    addLanguage("Espanol");
    QMenuBar bar;
    QMenu* file = bar.addMenu("File");
    file->addAction("Open");
    file->addAction("Options");
    QMenu* recent = file->addMenu("Recent");
    recent->addAction("Filename");
    bar.addAction("Format");
    QMenu* language = bar.addMenu("Language");
    BuildLanguageMenu(language);

    AssignAccelerators(&bar);

    EXPECT_EQ(texts(bar.actions()), (QStringList{"&File", "F&ormat", "&Language"}));
    EXPECT_EQ(texts(file->actions()), (QStringList{"&Open", "O&ptions", "&Recent"}));
    EXPECT_EQ(texts(recent->actions()), QStringList{"&Filename"});
    EXPECT_EQ(texts(language->actions()), (QStringList{"English", "Espanol"}));
}

// --- Ruler texts -------------------------------------------------------------

TEST_F(LanguageTest, RulerTextsComeRawFromTheLanguageFileWithTheKeyAsDefault)
{
    QMap<TRulerText, QString> set;
    auto setter = [&](TRulerText slot, const QString& text) { set[slot] = text; };
    ApplyRulerTexts(setter);
    EXPECT_TRUE(set.isEmpty()); // nothing while no language file is loaded

    addLanguage("Deutsch", utf8bom("[Text Editor Ruler]\nleft indent=Einzug#n#rlinks\n"));
    LoadLanguage(LanguageFilePath("Deutsch"));
    ApplyRulerTexts(setter);
    ASSERT_EQ(set.size(), 14);
    EXPECT_EQ(set[rtiHintIndentLeft], "Einzug#n#rlinks");
    EXPECT_EQ(set[rtiHintTabWordBar], "Word Bar aligned tab");
    EXPECT_EQ(set[rtiHintColumnMove], "Resize table column");
}

TEST(ModalActiveFlag, WindowLifetimeHolder)
{
    {
        GuardedModal other;
        WindowModal window;
        window.Set();
        window.Clear(); // clears whatever the state was
        EXPECT_FALSE(ModalActive());
    }
    {
        WindowModal window;
        window.Set();
        EXPECT_TRUE(ModalActive());
    } // destroyed without closing
    EXPECT_FALSE(ModalActive());
}

} // namespace
