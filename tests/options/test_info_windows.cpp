// The information windows: the update result window's forms and links, the
// newsletter window, the missing program window, and the links of the about
// box and the tip of the day. Every link goes through the program's opener,
// which the tests replace to see what would open.
#include "OptionsTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "desktop/MissingProgramWindow.h"
#include "options/AboutForm.h"
#include "options/NewsletterForm.h"
#include "options/OptionValues.h"
#include "options/TipOfTheDayForm.h"
#include "options/UpdateCheck.h"
#include "options/UpdateCheckCommand.h"
#include "options/UpdateCheckerForm.h"
#include "platform/core/IniFile.h"
#include "app/helpers/ProgramInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

using namespace optionstest;

namespace {

// Replaces the link opener for a test and lists what it was handed.
struct OpenedLinks
{
    // The opener captures this object's address, so an instance has to stay where it was made. It
    // returns true to tell the caller that the link was opened, and the former opener comes back
    // when the instance goes out of scope.
    OpenedLinks()
    {
        m_previous = SetUrlOpener([this](const QUrl& url) {
            // Fully encoded, so a blank in a mail subject is compared as %20.
            urls << url.toString(QUrl::FullyEncoded);
            return true;
        });
    }
    ~OpenedLinks() { SetUrlOpener(m_previous); }
    QStringList urls;

private:
    TUrlOpener m_previous;
};

// Puts the shared language back from a destructor, so that it also happens when an ASSERT leaves
// the test early.
struct LanguageReset
{
    ~LanguageReset()
    {
        SetLanguageFile(nullptr);
        SetLanguageName(QStringLiteral("English"));
    }
};

// The three bytes in front are the UTF-8 byte order mark, so that umlauts given as UTF-8 are read
// as such. Empty content gives a language file without entries, and the windows then show their
// English texts.
void useLanguageFile(const QByteArray& content)
{
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes("\xEF\xBB\xBF" + content)));
}

// Opens a modal window and, once it is up, hands it to act, which must close it.
template <class Window>
void whileModal(const std::function<void()>& open, const std::function<void(Window&)>& act)
{
    bool acted = false;
    // Queued before open is called, because open blocks until the window closes; the timer then
    // fires in the window's own event loop. A failed ASSERT leaves just this lambda, so acted
    // reports to the outer test whether act was reached.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        acted = true;
        act(*window);
    });
    open();
    // Delivers a pending deferred delete, so that callers can check right away that the window's
    // global pointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(acted);
}

// The href of the first link in a viewer, empty when it holds none.
QString firstLink(QTextBrowser* viewer)
{
    // Walks the document block by block and, within each block, through its runs of equal
    // formatting; a link is a run whose format is an anchor.
    for (QTextBlock block = viewer->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) return it.fragment().charFormat().anchorHref();
    return {};
}

// --- The update result window ------------------------------------------------------

class ResultWindow : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        // The context is shared by the program. Its copy is put back in TearDown, and just the
        // Values callback is replaced here.
        m_context = UpdateCheckContext();
        // Hands the window the fixture's own values, so a test can set them before the window
        // fills and read them after it closes.
        UpdateCheckContext().Values = [this] { return &values; };
        values.AutoCheckUpdates = true;
    }
    void TearDown() override
    {
        // A window left open by a failed test is closed and deleted first, while the context still
        // leads to this fixture's values. Restoring the context earlier would let the closing
        // window store into other values.
        if (UpdateCheckerFrm) UpdateCheckerFrm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UpdateCheckContext() = m_context;
        OptionsFixture::TearDown();
    }

    // A finished check offering version `number`.
    static void offer(TMyUpdater& u, int number, const QString& text = QStringLiteral("v3.0"))
    {
        // Version 2100 is the installed one in these tests, shown as v2.1. Offering 2200 therefore
        // makes a newer version, and offering 2100 an up-to-date one.
        u.CurrentVersion = 2100;
        u.Info.Title = QStringLiteral("Morvanta");
        u.Info.VersionNumber = number;
        u.Info.VersionText = text;
        u.NewerAvailable = number > 2100;
    }

    TUpdateCheckerFrm* fill(const TMyUpdater& u)
    {
        // The tests do not delete the window: closing it and delivering the deferred deletes is
        // enough, after which UpdateCheckerFrm is null.
        auto* window = new TUpdateCheckerFrm;
        window->Fill(u);
        window->show();
        return window;
    }

    TOptionValues values;

private:
    TUpdateCheckContext m_context;
};

TEST_F(ResultWindow, NewerVersionForm)
{
    using L = TLanguageInfoList;
    struct Case
    {
        const char* what;
        QString versionText;
        bool showNote;
        // Each list holds pairs of a language name and the text or address for that language.
        L note, noteUrl, download, changes;
        QString text;      // the viewer's text
        QString link;      // the note link's target, empty for none
        bool downloadShown;
        bool changesShown;
    };
    const QString head = QStringLiteral("New version is available:\nMorvanta v3.0\n");
    const QString recommend = QStringLiteral("It is recommended that you download and install this update.");
    // Deutsch stands first on purpose: the English text must be found by its language name and not
    // by its position.
    const L english = {{"Deutsch", "Hinweis"}, {"English", "Line one\nLine two"}};
    // The language is English throughout, so a list with nothing but a Deutsch entry counts as
    // empty; that hides the note in one row and the download button in another. The beta row loses
    // the recommendation and keeps the version text in the letter case it came with.
    const Case cases[] = {
        {"plain", "v3.0", false, {}, {}, {}, {}, head + recommend, "", false, false},
        {"a beta in any letter case", "v3.0 BeTa 2", false, {}, {}, {}, {},
         "New version is available:\nMorvanta v3.0 BeTa 2", "", false, false},
        {"note switched off", "v3.0", false, english, {{"English", "http://note"}}, {}, {}, head + recommend, "", false,
         false},
        {"note switched on but empty", "v3.0", true, {{"Deutsch", "x"}}, {}, {}, {}, head + recommend, "", false, false},
        {"note and web link", "v3.0", true, english, {{"English", "https://example.org/n"}}, {}, {},
         head + recommend + "\n\nLine one\nLine two\nhttps://example.org/n", "https://example.org/n", false, false},
        {"a link without http is a mail address", "v3.0", true, {}, {{"English", "news@example.org"}}, {}, {},
         head + recommend + "\n\nnews@example.org", "mailto:news@example.org", false, false},
        {"only the history link", "v3.0", false, {}, {}, {{"Deutsch", "http://de"}}, {{"English", "http://changes"}},
         head + recommend, "", false, true},
        {"both links", "v3.0", false, {}, {}, {{"English", "http://dl"}}, {{"English", "http://changes"}},
         head + recommend, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMyUpdater u;
        offer(u, 2200, c.versionText);
        u.Info.ShowNote = c.showNote;
        u.Info.Note = c.note;
        u.Info.NoteURL = c.noteUrl;
        u.Info.Download = c.download;
        u.Info.Changes = c.changes;
        TUpdateCheckerFrm* w = fill(u);
        EXPECT_EQ(w->newsEdit->toPlainText(), c.text);
        EXPECT_EQ(firstLink(w->newsEdit), c.link);
        EXPECT_EQ(w->downloadButton->isVisible(), c.downloadShown);
        EXPECT_EQ(w->historyButton->isVisible(), c.changesShown);
        // With both buttons shown the history link has its usual place, so the position is checked
        // for the lone link, against the right edge of the check box.
        if (c.changesShown && !c.downloadShown) {
            EXPECT_GT(w->historyButton->geometry().right(), w->notRemindCheck->geometry().right())
                << "the history link stands at the right end of the row";
        }
        EXPECT_EQ(w->programVersionLabel->text(), "Morvanta v2.1");
        EXPECT_TRUE(w->offeredVersionLabel->font().bold());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Null again before the next row opens its own window.
        EXPECT_EQ(UpdateCheckerFrm, nullptr);
    }
}

TEST_F(ResultWindow, UpToDateFormAndWhatClosingStores)
{
    // The up-to-date form: no links, no check box, no bold, nothing stored.
    values.NotRemindVersion = 1234;
    TMyUpdater same;
    offer(same, 2100);
    TUpdateCheckerFrm* w = fill(same);
    EXPECT_EQ(w->newsEdit->toPlainText(), "Your version of Morvanta is up to date.");
    EXPECT_FALSE(w->notRemindCheck->isVisible());
    EXPECT_FALSE(w->historyButton->isVisible() || w->downloadButton->isVisible());
    EXPECT_FALSE(w->offeredVersionLabel->font().bold());
    w->close();
    EXPECT_EQ(values.NotRemindVersion, 1234);

    struct Case
    {
        const char* what;
        bool autoCheck;
        bool tick;
        int stored; // NotRemindVersion after closing
    };
    // Following 1234 through the rows: the tick replaces it with the offered 2200, no tick resets
    // it to 0, and with automatic checks off it stays, even though the test ticks the hidden box.
    const Case cases[] = {
        {"ticked", true, true, 2200},
        {"unticked forgets the declined version", true, false, 0},
        {"automatic checks off: no box, nothing changes", false, true, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Finishes off the window closed before this round, the up-to-date one the first time, so
        // that it is gone before the next is made.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        values.AutoCheckUpdates = c.autoCheck;
        values.NotRemindVersion = 1234;
        // The registry starts with the same marker as the values, so both can show the same
        // outcome at the end.
        putInt(QStringLiteral("Options"), QStringLiteral("NotRemindVersion"), 1234);
        TMyUpdater newer;
        offer(newer, 2200);
        w = fill(newer);
        EXPECT_EQ(w->notRemindCheck->isVisible(), c.autoCheck);
        // Works on a hidden box too, which the last row relies on.
        w->notRemindCheck->setChecked(c.tick);
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(UpdateCheckerFrm, nullptr);
        EXPECT_EQ(values.NotRemindVersion, c.stored);
        // The choice has to reach the registry as well as the values in memory. A missing registry
        // value reads as nullopt and fails the comparison.
        EXPECT_EQ(getInt(QStringLiteral("Options"), QStringLiteral("NotRemindVersion")), c.stored);
    }
}

TEST_F(ResultWindow, LinksOpenOnlyWhenSafe)
{
    struct Case
    {
        const char* what;
        QString address;
        bool opens;
    };
    // The refused rows each break one condition: header fields after a mail address, a scheme
    // other than http, https or mailto, a web address without a host, and an address without a
    // scheme. "httpx" is there because a plain test for the beginning "http" would let it pass.
    const Case cases[] = {
        {"https", "https://example.org/download", true},
        {"http", "http://example.org/changes?x=1", true},
        {"a plain mail address", "mailto:news@example.org", true},
        {"a mail address with header fields", "mailto:news@example.org?attach=/etc/passwd", false},
        {"a local file", "file:///etc/passwd", false},
        {"a script", "javascript:alert(1)", false},
        {"http without a host", "http:///etc/passwd", false},
        {"another scheme starting with http", "httpx://example.org", false},
        {"a bare path", "/usr/bin/xterm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule is tested by itself first, then through the three ways the window offers a
        // link.
        EXPECT_EQ(IsOpenableVersionLink(c.address), c.opens);
        OpenedLinks opened;
        TMyUpdater u;
        offer(u, 2200);
        u.Info.Download = {{"English", c.address}};
        u.Info.Changes = {{"English", c.address}};
        // The note link depends on this switch, while the two buttons do not.
        u.Info.ShowNote = true;
        u.Info.NoteURL = {{"English", c.address}};
        TUpdateCheckerFrm* w = fill(u);
        w->downloadButton->click();
        w->historyButton->click();
        const QString href = firstLink(w->newsEdit);
        // The viewer shows the link whatever its address is; the check comes when it is opened.
        ASSERT_FALSE(href.isEmpty());
        // Calls the slot with the link's address, which spares the test from finding the link's
        // place in the viewer.
        w->openNewsLink(QUrl(href));
        // A note link not beginning with "http" becomes a mail address.
        const QString noteTarget = c.address.startsWith(QLatin1String("http")) ? c.address : "mailto:" + c.address;
        QStringList expected;
        // One entry for each of the two buttons, in the order they were clicked.
        if (c.opens) expected << c.address << c.address;
        if (IsOpenableVersionLink(noteTarget)) expected << QUrl(noteTarget).toString(QUrl::FullyEncoded);
        EXPECT_EQ(opened.urls, expected);
        EXPECT_TRUE(w->isVisible()) << "the links leave the window open";
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ResultWindow, ALongNoteGrowsTheWindowUpToTheScreenBottom)
{
    TMyUpdater u;
    offer(u, 2200);
    u.Info.ShowNote = true;
    QStringList lines;
    for (int i = 0; i < 400; ++i) lines << QStringLiteral("Line %1").arg(i);
    u.Info.Note = {{"English", lines.join('\n')}};
    auto* w = new TUpdateCheckerFrm;
    // A fixed top edge, from which the greatest possible height follows.
    w->move(w->x(), 100);
    const int former = w->height();
    w->Fill(u);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge. On a
    // screen 600 high that starts at 0, bottom() is 599, the edge is 600 and the window may be 500
    // high.
    const int screenBottom = w->screen()->geometry().bottom() + 1;
    EXPECT_GT(w->height(), former);
    EXPECT_EQ(w->height(), screenBottom - 100) << "stops at the bottom of the screen";
    w->close();
}

// Opened as the end of a check opens it: placed, filled, then shown. The
// window grows by what the note does not show at the viewer's height, and
// only down to the bottom of the screen's available area.
TEST_F(ResultWindow, TheWindowGrowsByTheNotesOverflowOnly)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char* what;
        int lines;
        bool overflows;  // the note needs more room than the window has
        bool reachesEnd; // the room it needs is more than the screen has below the window
    } cases[] = {
        {"no note", 0, false, false},
        {"a short note", 1, false, false},
        {"a long note", 12, true, false},
        {"a huge note", 400, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMyUpdater u;
        offer(u, 2200);
        u.Info.ShowNote = c.lines > 0;
        QStringList note;
        for (int i = 0; i < c.lines; ++i) note << QStringLiteral("Line %1 of the note").arg(i);
        u.Info.Note = {{"English", note.join('\n')}};
        auto* w = new TUpdateCheckerFrm;
        w->move(screen.left() + 10, screen.top() + 50);
        // Both layouts are run by hand because the window has not been shown yet. Without this the
        // viewer would still have its size from before the layout, and the overflow worked out
        // below would start from a wrong height.
        w->layout()->activate();
        w->newsFrame->layout()->activate();
        const int former = w->height();
        // Taken before Fill changes the window; together with the height above it is the base for
        // measuring the growth.
        const int formerViewer = w->newsEdit->contentsRect().height();
        w->Fill(u);
        w->show();
        // The sizes and the scroll bar are read once the window is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QTextBrowser* viewer = w->newsEdit;
        // The document's height can be a fraction; rounding up counts the pixel row it partly
        // uses, so 212.4 becomes 213.
        const int document = int(std::ceil(viewer->document()->size().height()));
        if (!c.reachesEnd) EXPECT_EQ(w->y(), screen.top() + 50) << "the top stays";
        if (!c.overflows) {
            EXPECT_LE(document, formerViewer);
            EXPECT_EQ(w->height(), former) << "no growth";
        } else if (!c.reachesEnd) {
            // If the viewer showed 120 pixels and the document needs 200, the window must be
            // exactly 80 higher than before.
            EXPECT_EQ(w->height() - former, document - formerViewer) << "exactly the overflow";
            // A scroll range of zero means that nothing is left outside the view.
            EXPECT_EQ(viewer->verticalScrollBar()->maximum(), 0) << "the whole note shows";
        } else {
            // Both values are the last row inside their rectangle, so they compare without a
            // correction. The frame is measured here, since its border has to fit on the screen
            // too.
            EXPECT_EQ(w->frameGeometry().bottom(), screen.bottom()) << "stops at the bottom of the screen";
            EXPECT_GT(viewer->verticalScrollBar()->maximum(), 0) << "the viewer scrolls the rest";
        }
        EXPECT_TRUE(w->okButton->isVisible());
        // The button's corner is turned into screen coordinates first, because its own position is
        // relative to its parent.
        EXPECT_TRUE(screen.contains(QRect(w->okButton->mapToGlobal(QPoint(0, 0)), w->okButton->size())))
            << "OK on the screen";
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ResultWindow, ANewLanguageReachesTheOpenWindows)
{
    // Declared first, so it is destroyed last: English returns after both windows have been closed
    // and deleted.
    LanguageReset reset;
    TMyUpdater u;
    offer(u, 2200);
    TUpdateCheckerFrm* result = fill(u);
    EXPECT_EQ(result->windowTitle(), "Morvanta - Update Checker");
    auto* tip = new TTipOfTheDayFrm;
    tip->show();
    // The index is not the number in the language file: the tip at index 7 takes its text from the
    // key Tip17 below.
    tip->TipIndex = 7;
    tip->ShowTip();

    // The three sections cover the result window, the tip's text and the tip window's title, which
    // stands under Toolbars. "#n#r" in an entry marks a line break, and the two bytes written as
    // escapes are an umlaut in UTF-8.
    useLanguageFile("[Update Checker]\r\nUpdate Checker=Aktualisierung\r\nDownload=Laden\r\n"
                    "[Tip of the Day]\r\nTip17=Ziehen Sie#n#rEintr\xC3\xA4ge.\r\n"
                    "[Toolbars]\r\nTip of the day=Tipp des Tages\r\n");
    // Has to reach windows that are already open, and more than one of them at once.
    LocalizeOpenWindows();
    // Just the part after the dash is translated; the program's name in front stays.
    EXPECT_EQ(result->windowTitle(), "Morvanta - Aktualisierung");
    EXPECT_EQ(result->downloadButton->text(), "Laden");
    EXPECT_EQ(tip->windowTitle(), "Tipp des Tages");
    EXPECT_EQ(tip->tipEdit->toPlainText(), QString::fromUtf8("Ziehen Sie\nEintr\u00E4ge."));
    tip->close();
    result->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- The newsletter window -------------------------------------------------------

TEST(NewsletterWindow, OkHandsTheMailLinkToTheDesktop)
{
    struct Case
    {
        const char* what;
        bool unsubscribe;
        bool ok;
        QStringList opened;
    };
    // The cancel row also picks unsubscribe, which shows that the choice alone opens nothing. The
    // encoded subjects match what OpenedLinks records.
    const Case cases[] = {
        {"subscribe", false, true,
         {"mailto:" + NewsletterSubscribeAddress + "?subject=Subscribe%20to%20Morvanta%20newsletter"}},
        {"unsubscribe", true, true,
         {"mailto:" + NewsletterUnsubscribeAddress + "?subject=Unsubscribe%20from%20Morvanta%20newsletter"}},
        {"cancel", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedLinks opened;
        whileModal<TNewsletterFrm>([] { ShowNewsletterWindow(nullptr); },
                                   [&](TNewsletterFrm& w) {
                                       EXPECT_TRUE(ModalActive());
                                       // Subscribing is preselected, so the first row presses OK
                                       // without touching the choice.
                                       EXPECT_TRUE(w.subscribeRadio->isChecked());
                                       if (c.unsubscribe) w.unsubscribeRadio->setChecked(true);
                                       (c.ok ? w.okButton : w.cancelButton)->click();
                                   });
        EXPECT_EQ(opened.urls, c.opened);
        EXPECT_EQ(NewsletterFrm, nullptr);
        // The modal state seen inside the window must be gone as soon as it has closed.
        EXPECT_FALSE(ModalActive());
    }
}

TEST(NewsletterWindow, Texts)
{
    LanguageReset reset;
    struct Case
    {
        const char* what;
        QByteArray file;
        QString explanation, subscribe, unsubscribe;
    };
    const QString english = QStringLiteral(
        "If you like Morvanta software and are interested in updates, we can send you notifications about new "
        "versions. Using this dialog box you can subscribe to or unsubscribe from the Morvanta newsletter. We "
        "guarantee that your email address will not be shared with third parties or used inappropriately.");
    // In the second row all three %s of the explanation become the program's name, while in "%s
    // und %s" the first one is filled and the second stays as text. The entry without %s is used
    // as it stands.
    const Case cases[] = {
        {"English", "", english, "Subscribe to Morvanta newsletter", "Unsubscribe from Morvanta newsletter"},
        {"every %s of the explanation, the first of a choice",
         "[Miscellaneous]\r\nInformation about updates text=%s, %s#n#rund %s\r\nSubscribe to newsletter=%s und %s\r\n"
         "Unsubscribe from newsletter=Abmelden\r\n",
         "Morvanta, Morvanta\nund Morvanta", "Morvanta und %s", "Abmelden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useLanguageFile(c.file);
        // The texts are set while the window is being constructed, so it does not have to be
        // shown. The language file therefore has to be in place before this line.
        auto* w = new TNewsletterFrm;
        EXPECT_EQ(w->explanationEdit->toPlainText(), c.explanation);
        EXPECT_EQ(w->subscribeRadio->text(), c.subscribe);
        EXPECT_EQ(w->unsubscribeRadio->text(), c.unsubscribe);
        w->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(NewsletterWindow, F1OpensItsHelpTopic)
{
    // This test has no fixture, so it brings its own temporary home, in which no help page exists
    // yet, and its own catcher for the message box.
    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
    OpenedLinks opened;
    // Without the help page: the message, and the window stays open.
    whileModal<TNewsletterFrm>([] { ShowNewsletterWindow(nullptr); },
                               [&](TNewsletterFrm& w) {
                                   // Made the active window first, so that the key meets the
                                   // dialog as it would when a user presses it.
                                   QApplication::setActiveWindow(&w);
                                   QTest::keyClick(&w, Qt::Key_F1);
                                   EXPECT_TRUE(w.isVisible());
                                   w.reject();
                               });
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().text, "Cannot open Help file.");
    // With it: the page of topic 20.
    QDir().mkpath(QFileInfo(HelpPagePath(20)).path());
    // An empty file is enough, since the test looks at which address is opened and not at the
    // page's content.
    QFile page(HelpPagePath(20));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    whileModal<TNewsletterFrm>([] { ShowNewsletterWindow(nullptr); },
                               [&](TNewsletterFrm& w) {
                                   QApplication::setActiveWindow(&w);
                                   // Sent to a control inside the window this time: the help key
                                   // has to work wherever the focus is.
                                   QTest::keyClick(w.unsubscribeRadio, Qt::Key_F1);
                                   w.reject();
                               });
    // A single entry, so the first attempt without the page handed nothing to the opener.
    EXPECT_EQ(opened.urls, QStringList{QUrl::fromLocalFile(HelpPagePath(20)).toString()});
}

// --- The missing program window --------------------------------------------------

TEST(MissingProgramWindow, NamesTheSiblingAndLinksToItsPage)
{
    // The language file set in the last row must not remain for later tests.
    LanguageReset reset;
    struct Case
    {
        const char* what;
        QString sibling;
        QByteArray file;
        QString text1, text2, text3;
        QString page;
    };
    const QString english1 = QStringLiteral(
        "Cannot find %1. If this program is not installed on your computer, you can download it at our website.");
    const QString english3 = QStringLiteral(
        "If %1 is already installed on your computer, please run it manually. Then next time you pressing this button "
        "it will be detected automatically.");
    // The last row mixes three outcomes. The first text lacks %s, so the English one is shown; the
    // second has two, of which the first is filled; in the third "#n#r" becomes a carriage return
    // and a line feed, which the label keeps as they are.
    const Case cases[] = {
        {"Pellmarch", "Pellmarch", "", english1.arg("Pellmarch"), "Click here to download Pellmarch",
         english3.arg("Pellmarch"), PellmarchDownloadPage},
        {"Dunmarrow", "Dunmarrow", "", english1.arg("Dunmarrow"), "Click here to download Dunmarrow",
         english3.arg("Dunmarrow"), DunmarrowDownloadPage},
        {"a translation without %s is not used; two get the name once", "Dunmarrow",
         "[Miscellaneous]\r\nRun Program window text1=Nicht gefunden.\r\nRun Program window text2=%s laden, %s\r\n"
         "Run Program window text3=Starten Sie %s#n#rselbst.\r\n",
         english1.arg("Dunmarrow"), "Dunmarrow laden, %s", "Starten Sie Dunmarrow\r\nselbst.",
         DunmarrowDownloadPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the window opens; the empty content of the first two rows clears any earlier
        // translation.
        useLanguageFile(c.file);
        OpenedLinks opened;
        whileModal<TProgramFrm>([&] { ShowMissingProgramWindow(c.sibling); },
                                [&](TProgramFrm& w) {
                                    EXPECT_TRUE(ModalActive());
                                    EXPECT_EQ(w.windowTitle(), c.sibling);
                                    EXPECT_EQ(w.notFoundLabel->text(), c.text1);
                                    EXPECT_EQ(w.downloadLinkLabel->text(), c.text2);
                                    EXPECT_EQ(w.runManuallyLabel->text(), c.text3);
                                    // Clicked like a link and not called directly, so the label's
                                    // own mouse handling is part of the test.
                                    QTest::mouseClick(w.downloadLinkLabel, Qt::LeftButton);
                                    EXPECT_TRUE(w.isVisible()) << "the link leaves the window open";
                                    QTest::keyClick(&w, Qt::Key_Escape);
                                });
        // Exactly one address, chosen by the sibling's name: the translated row leads to the same
        // page as the English one.
        EXPECT_EQ(opened.urls, QStringList{c.page});
        EXPECT_EQ(ProgramFrm, nullptr);
        EXPECT_FALSE(ModalActive());
    }
}

// --- The about box and the tip of the day -------------------------------------------

TEST(InfoWindowLinks, AboutBoxAndTipOfTheDay)
{
    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
    {
        // The inner scope puts the former opener back before the second OpenedLinks below is made,
        // so the two lists stay apart.
        OpenedLinks opened;
        whileModal<TAboutFrm>([] { ShowAboutBox(nullptr); },
                              [](TAboutFrm& w) {
                                  QTest::mouseClick(w.emailLabel, Qt::LeftButton);
                                  QTest::mouseClick(w.homePageLabel, Qt::LeftButton);
                                  // Clicking the links does not close the box, so this ends the
                                  // modal loop.
                                  w.accept();
                              });
        // Compared in the order of the clicks, the mail address before the home page.
        EXPECT_EQ(opened.urls, (QStringList{"mailto:" + SupportEmail, MakerHomePage}));
    }
    // "More info..." opens the help topic of the tip shown.
    QDir().mkpath(QFileInfo(HelpPagePath(22)).path());
    // Topic 21 is not expected below. Its page exists so that a wrong topic number would open a
    // visible wrong address. Each file closes itself when its round ends.
    for (int topic : {8, 21, 22}) {
        QFile page(HelpPagePath(topic));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    }
    OpenedLinks opened;
    auto* tip = new TTipOfTheDayFrm;
    tip->show();
    // Set without calling ShowTip: the link goes by the index at the moment of the click. Index 0
    // leads to topic 8 and index 4 to topic 22.
    tip->TipIndex = 0;
    QTest::mouseClick(tip->moreInfoLabel, Qt::LeftButton);
    tip->TipIndex = 4;
    QTest::mouseClick(tip->moreInfoLabel, Qt::LeftButton);
    tip->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(opened.urls, (QStringList{QUrl::fromLocalFile(HelpPagePath(8)).toString(),
                                        QUrl::fromLocalFile(HelpPagePath(22)).toString()}));
    // No message box means that both clicks found their help page.
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

} // namespace
