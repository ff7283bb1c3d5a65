// The update check against a server on 127.0.0.1: how the version file is
// read, what each outcome shows and stores, the timer, the proxy rules and the
// limits on a request.
#include "OptionsTestSupport.h"
#include "UpdateTestSupport.h"

#include "app/frame/ModalActive.h"
#include "options/OptionValues.h"
#include "options/UpdateCheck.h"
#include "options/UpdateCheckCommand.h"
#include "options/UpdateCheckerForm.h"
#include "platform/core/TDateTime.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace optionstest;
using namespace updatetest;

namespace {

// --- Reading the version file ------------------------------------------------

TEST(VersionFile, Reading)
{
    struct Case
    {
        const char* what;
        QByteArray xml;
        bool usable;
        std::function<void(const TMyVersionInfo&)> check;
    };
    const QByteArray lists =
        "<Download><a language=\"Russian\" value=\"http://ru\"/><b language=\"English\" value=\"http://en1\"/></Download>"
        "<Download><c language=\"English\" value=\"http://en2\"/></Download>"
        "<Changes><x language=\"english\" value=\"http://lower\"/></Changes>"
        "<Note><n value=\"no language\"/><n language=\"English\" value=\"Line one&#10;Line two\"/></Note>";
    const Case cases[] = {
        {"every field, lists in document order", VersionFile(2200, "v2.2", "<ShowNote>TRUE</ShowNote>" + lists), true,
         [](const TMyVersionInfo& i) {
             EXPECT_EQ(i.Title, "Morvanta");
             EXPECT_EQ(i.VersionNumber, 2200);
             EXPECT_EQ(i.VersionText, "v2.2");
             EXPECT_TRUE(i.ShowNote);
             EXPECT_EQ(i.Download.size(), 3u);
             EXPECT_EQ(EnglishValue(i.Download), "http://en1") << "the first English entry across both lists";
             EXPECT_EQ(EnglishValue(i.Changes), "") << "the language compares exactly";
             EXPECT_EQ(i.Note[0].Language, "") << "a missing attribute reads empty";
             EXPECT_EQ(EnglishValue(i.Note), "Line one\nLine two");
         }},
        {"unknown elements skipped, later scalars win",
         VersionFile(2000, "v1", "<Other><Title>no</Title></Other><VersionText>v2</VersionText><ShowNote>0</ShowNote>"),
         true,
         [](const TMyVersionInfo& i) {
             EXPECT_EQ(i.VersionText, "v2");
             EXPECT_FALSE(i.ShowNote);
             EXPECT_EQ(i.Title, "Morvanta");
         }},
        {"root attributes set the scalar fields",
         "<VersionInfo Title=\"From attribute\" VersionNumber=\"2300\"><VersionText>v2.3</VersionText></VersionInfo>",
         true,
         [](const TMyVersionInfo& i) {
             EXPECT_EQ(i.Title, "From attribute");
             EXPECT_EQ(i.VersionNumber, 2300);
         }},
        {"a number for ShowNote", VersionFile(2200, "v", "<ShowNote> 2 </ShowNote>"), true,
         [](const TMyVersionInfo& i) { EXPECT_TRUE(i.ShowNote); }},
        {"UTF-8 texts", "<VersionInfo><Title>\xD0\x9C\xD0\xBE\xD1\x80</Title><VersionNumber>1</VersionNumber>"
                        "<VersionText>\xE2\x80\x93</VersionText></VersionInfo>",
         true,
         [](const TMyVersionInfo& i) {
             EXPECT_EQ(i.Title, QString::fromUtf8("\u041C\u043E\u0440"));
             EXPECT_EQ(i.VersionText, QString::fromUtf8("\u2013"));
         }},
        {"a title in other letter case is not the title",
         "<VersionInfo><title>Morvanta</title><VersionNumber>2200</VersionNumber><VersionText>v</VersionText></VersionInfo>",
         false, {}},
        {"another root", "<Versions><Title>M</Title><VersionNumber>2200</VersionNumber><VersionText>v</VersionText></Versions>",
         false, {}},
        {"root name in other letter case", "<versioninfo><Title>M</Title><VersionNumber>2200</VersionNumber>"
                                           "<VersionText>v</VersionText></versioninfo>",
         false, {}},
        {"version number zero", VersionFile(0), false, {}},
        {"version number not a number", "<VersionInfo><Title>M</Title><VersionNumber>22OO</VersionNumber>"
                                        "<VersionText>v</VersionText></VersionInfo>",
         false, {}},
        {"version number beyond 32 bits", "<VersionInfo><Title>M</Title><VersionNumber>4294969396</VersionNumber>"
                                          "<VersionText>v</VersionText></VersionInfo>",
         false, {}},
        {"ShowNote neither yes/no nor a number", VersionFile(2200, "v", "<ShowNote>maybe</ShowNote>"), false, {}},
        {"no version text", "<VersionInfo><Title>M</Title><VersionNumber>2200</VersionNumber></VersionInfo>", false, {}},
        {"not well-formed", "<VersionInfo><Title>M</Title><VersionNumber>2200</VersionNumber><VersionText>v</VersionText>",
         false, {}},
        {"garbage after the root", VersionFile(2200) + "<more/>", false, {}},
        {"an undeclared entity", "<VersionInfo><Title>&ext;</Title><VersionNumber>2200</VersionNumber>"
                                 "<VersionText>v</VersionText></VersionInfo>",
         false, {}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMyVersionInfo info;
        EXPECT_EQ(info.ParseVersionInfo(c.xml), c.usable);
        if (c.check) c.check(info);
    }
}

// --- Checks against the local server -------------------------------------------

class UpdateCheck : public OptionsFixture
{
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        m_context = UpdateCheckContext();
        UpdateCheckContext().Values = [this] { return &values; };
        UpdateCheckContext().Limits.TimeoutMs = 400;
        values.AutoCheckUpdates = true;
        timer.setSingleShot(true);
        timer.setInterval(600000);
        host.CheckUpdateTimer = &timer;
    }
    void TearDown() override
    {
        closeResultWindow();
        UpdateCheckContext() = m_context;
        EXPECT_EQ(Updater, nullptr) << "no check is left behind";
        OptionsFixture::TearDown();
    }

    void pointAt(const QString& url) { putText(QStringLiteral("Options"), QStringLiteral("VersionsUrl"), url); }

    // Runs one check to its end.
    void check(bool silent)
    {
        StartUpdateCheck(host, silent);
        ASSERT_TRUE(QTest::qWaitFor([] { return Updater == nullptr; }, 10000)) << "the check ended";
    }

    static void closeResultWindow()
    {
        if (UpdateCheckerFrm) UpdateCheckerFrm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TOptionValues values;
    QTimer timer;
    TUpdateCheckHost host;
    ScopedClock clock{TDateTime::FromDateTime(2026, 3, 14, 9, 30)};

private:
    TUpdateCheckContext m_context;
};

enum class Shown { Nothing, Box, Newer, UpToDate };

TEST_F(UpdateCheck, DecisionTable)
{
    // A version file that would be usable but for its size.
    const QByteArray big = VersionFile(2200, "v9.0", "<!--" + QByteArray(300 * 1024, 'x') + "-->");
    struct Case
    {
        const char* what;
        bool silent;
        int declined; // NotRemindVersion
        THttpAnswer answer;
        Shown shown;
        const char* boxText = nullptr; // part of the box's text
        bool ticked = false;
    };
    const char* cannotLoad = "Cannot load versions information.";
    const Case cases[] = {
        {"manual, newer", false, 0, Ok(VersionFile(2200)), Shown::Newer},
        {"manual, same", false, 0, Ok(VersionFile(2100)), Shown::UpToDate},
        {"manual, older", false, 0, Ok(VersionFile(1900)), Shown::UpToDate},
        {"manual, declined version", false, 2200, Ok(VersionFile(2200)), Shown::Newer, nullptr, true},
        {"manual, another version declined", false, 2150, Ok(VersionFile(2200)), Shown::Newer},
        {"silent, newer", true, 0, Ok(VersionFile(2200)), Shown::Newer},
        {"silent, declined version", true, 2200, Ok(VersionFile(2200)), Shown::Nothing},
        {"silent, same", true, 0, Ok(VersionFile(2100)), Shown::Nothing},
        {"silent, older", true, 0, Ok(VersionFile(1900)), Shown::Nothing},
        {"manual, 404", false, 0, Answer(404, "Not Found", "gone"), Shown::Box, "Not Found"},
        {"manual, 500", false, 0, Answer(500, "Internal Server Error"), Shown::Box, "Internal Server Error"},
        {"silent, 500", true, 0, Answer(500, "Internal Server Error"), Shown::Nothing},
        {"manual, 204 without error", false, 0, Unannounced(204, "No Content", ""), Shown::Box, cannotLoad},
        {"manual, empty body", false, 0, Ok(""), Shown::Box, cannotLoad},
        {"manual, redirect to the file", false, 0,
         Answer(302, "Found", "", {"Location: /versions/real.xml"}), Shown::Newer},
        {"manual, redirect loop", false, 0, Answer(302, "Found", "", {"Location: /versions/morvanta.xml"}), Shown::Box},
        {"manual, server past the time limit", false, 0, NoAnswer(), Shown::Box, cannotLoad},
        {"silent, server past the time limit", true, 0, NoAnswer(), Shown::Nothing},
        {"manual, body over the cap (announced)", false, 0, Ok(big), Shown::Box, cannotLoad},
        {"manual, body over the cap (streamed)", false, 0, Unannounced(200, "OK", big), Shown::Box, cannotLoad},
        {"manual, malformed XML", false, 0, Ok("<VersionInfo><Title>M</Title"), Shown::Box, cannotLoad},
        {"manual, bad version number", false, 0,
         Ok("<VersionInfo><Title>M</Title><VersionNumber>x</VersionNumber><VersionText>v</VersionText></VersionInfo>"),
         Shown::Box, cannotLoad},
        {"silent, bad version number", true, 0,
         Ok("<VersionInfo><Title>M</Title><VersionNumber>x</VersionNumber><VersionText>v</VersionText></VersionInfo>"),
         Shown::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLocalHttpServer server([&c](const QByteArray& line) {
            if (line.startsWith("GET /versions/real.xml")) return Ok(VersionFile(2200));
            return c.answer;
        });
        pointAt(server.Url("/versions/morvanta.xml"));
        values.NotRemindVersion = c.declined;
        values.UpdateChecked = TDateTime();
        putInt(QStringLiteral("Options"), QStringLiteral("UpdateChecked"), 5);
        const qsizetype boxesBefore = boxes.Shown().size();

        check(c.silent);

        ASSERT_FALSE(server.Requests().isEmpty());
        EXPECT_TRUE(server.Requests().first().startsWith("GET /versions/morvanta.xml HTTP/1.1"));
        const bool failed = c.shown == Shown::Box || (c.silent && c.answer.status != 200) || c.answer.silent ||
                            c.answer.body.startsWith("<VersionInfo><Title>M</Title><VersionNumber>x");
        // The day of the check is stored only when it succeeded.
        EXPECT_EQ(values.UpdateChecked.Date(), failed ? TDateTime().Date() : QDate(2026, 3, 14));
        EXPECT_EQ(getInt(QStringLiteral("Options"), QStringLiteral("UpdateChecked")),
                  failed ? 5 : TDateTime::FromDate(2026, 3, 14).ToDayNumber());

        const auto& shownBoxes = boxes.Shown();
        EXPECT_EQ(shownBoxes.size() - boxesBefore, c.shown == Shown::Box ? 1 : 0);
        if (c.shown == Shown::Box && shownBoxes.size() > boxesBefore) {
            EXPECT_EQ(shownBoxes.last().caption, "Morvanta");
            EXPECT_EQ(shownBoxes.last().icon, TMsgIcon::Warning);
            // The box says first that the check failed, then the reason.
            EXPECT_TRUE(shownBoxes.last().text.startsWith(QLatin1String(cannotLoad))) << shownBoxes.last().text.toStdString();
            if (c.boxText) {
                EXPECT_TRUE(shownBoxes.last().text.contains(QLatin1String(c.boxText)))
                    << shownBoxes.last().text.toStdString();
            }
            EXPECT_FALSE(ModalActive());
        }
        const bool window = c.shown == Shown::Newer || c.shown == Shown::UpToDate;
        ASSERT_EQ(UpdateCheckerFrm != nullptr, window);
        if (window) {
            EXPECT_TRUE(UpdateCheckerFrm->isVisible());
            EXPECT_EQ(UpdateCheckerFrm->notRemindCheck->isHidden(), c.shown == Shown::UpToDate);
            EXPECT_EQ(UpdateCheckerFrm->notRemindCheck->isChecked(), c.ticked);
            const QString text = UpdateCheckerFrm->newsEdit->toPlainText();
            if (c.shown == Shown::UpToDate) EXPECT_EQ(text, "Your version of Morvanta is up to date.");
            else EXPECT_TRUE(text.startsWith("New version is available:\nMorvanta v9.0\n")) << text.toStdString();
        }
        closeResultWindow();
    }
}

TEST_F(UpdateCheck, TextsFromTheFileStayText)
{
    const QByteArray file =
        "<VersionInfo><Title>&lt;b&gt;Big&lt;/b&gt;</Title><VersionNumber>2200</VersionNumber>"
        "<VersionText>v3 &lt;img src=&quot;x&quot;&gt;</VersionText><ShowNote>true</ShowNote>"
        "<Note><e language=\"English\" value=\"&lt;a href='file:///etc/passwd'&gt;click&lt;/a&gt;\"/></Note>"
        "</VersionInfo>";
    TLocalHttpServer server([&](const QByteArray&) { return Ok(file); });
    pointAt(server.Url("/versions/morvanta.xml"));
    check(false);
    ASSERT_NE(UpdateCheckerFrm, nullptr);
    EXPECT_EQ(UpdateCheckerFrm->offeredVersionLabel->text(), "<b>Big</b> v3 <img src=\"x\">");
    EXPECT_EQ(UpdateCheckerFrm->offeredVersionLabel->textFormat(), Qt::PlainText);
    const QString text = UpdateCheckerFrm->newsEdit->toPlainText();
    EXPECT_TRUE(text.contains("<b>Big</b> v3 <img src=\"x\">")) << text.toStdString();
    EXPECT_TRUE(text.contains("<a href='file:///etc/passwd'>click</a>"));
    // No markup came alive: the document holds no picture and no link.
    const QString html = UpdateCheckerFrm->newsEdit->document()->toHtml();
    EXPECT_FALSE(html.contains("<img"));
    EXPECT_FALSE(html.contains("<a href"));
}

TEST_F(UpdateCheck, OnlyWebAddressesAreFetched)
{
    for (const char* url : {"ftp://127.0.0.1/versions/morvanta.xml", "not a url", "http:///no-host", "file:///etc/hostname"}) {
        SCOPED_TRACE(url);
        pointAt(QString::fromLatin1(url));
        check(false);
        ASSERT_FALSE(boxes.Shown().isEmpty());
        EXPECT_EQ(boxes.Shown().last().text, "Cannot load versions information.");
        EXPECT_EQ(UpdateCheckerFrm, nullptr);
    }
    EXPECT_EQ(VersionsUrl(), "file:///etc/hostname");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ProductSubKey(QStringLiteral("Options")), false));
    reg.DeleteValue(QStringLiteral("VersionsUrl"));
    EXPECT_EQ(VersionsUrl(), DefaultVersionsUrl);
    pointAt(QString());
    EXPECT_EQ(VersionsUrl(), DefaultVersionsUrl) << "an empty setting is no address";
    EXPECT_TRUE(DefaultVersionsUrl.startsWith("https://"));
}

TEST_F(UpdateCheck, ProxyRules)
{
    struct Case
    {
        const char* what;
        bool useProxy;
        QString address; // "proxy" stands for the local proxy's address
        int port;        // -1 stands for the local proxy's port
        bool viaProxy;
    };
    const Case cases[] = {
        {"proxy on with address and port", true, QStringLiteral("  127.0.0.1  "), -1, true},
        {"proxy off", false, QStringLiteral("127.0.0.1"), -1, false},
        {"empty address", true, QStringLiteral("   "), -1, false},
        {"port 0", true, QStringLiteral("127.0.0.1"), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLocalHttpServer server([](const QByteArray&) { return Ok(VersionFile(2200)); });
        TLocalHttpServer proxy([](const QByteArray&) { return Ok(VersionFile(2300)); });
        pointAt(server.Url("/versions/morvanta.xml"));
        values.UseProxy = c.useProxy;
        values.ProxyAddress = c.address;
        values.ProxyPort.SetLimits(0, 999999999);
        values.ProxyPort = c.port < 0 ? int(proxy.Port()) : c.port;
        check(false);
        if (c.viaProxy) {
            ASSERT_EQ(proxy.RequestLines().size(), 1);
            EXPECT_EQ(proxy.RequestLines().first(),
                      "GET " + server.Url("/versions/morvanta.xml").toLatin1() + " HTTP/1.1");
            EXPECT_TRUE(server.Requests().isEmpty());
        } else {
            EXPECT_TRUE(proxy.Requests().isEmpty());
            ASSERT_EQ(server.Requests().size(), 1);
        }
        const QByteArray head = (c.viaProxy ? proxy : server).Requests().value(0);
        EXPECT_TRUE(head.contains("\r\nContent-Type: application/atom+xml")) << head.toStdString();
        EXPECT_FALSE(head.contains("Proxy-Authorization"));
        ASSERT_NE(UpdateCheckerFrm, nullptr);
        EXPECT_EQ(UpdateCheckerFrm->OfferedVersion, c.viaProxy ? 2300 : 2200);
        closeResultWindow();
    }

    // A port no TCP proxy can have: the check fails rather than go round the proxy.
    TLocalHttpServer server([](const QByteArray&) { return Ok(VersionFile(2200)); });
    pointAt(server.Url("/versions/morvanta.xml"));
    values.UseProxy = true;
    values.ProxyAddress = QStringLiteral("127.0.0.1");
    values.ProxyPort = 70000;
    check(false);
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_EQ(boxes.Shown().last().text, "Cannot load versions information.");
}

TEST_F(UpdateCheck, OneCheckAtATimeAndTheTimer)
{
    TLocalHttpServer server([](const QByteArray&) { return Ok(VersionFile(2200)); });
    pointAt(server.Url("/versions/morvanta.xml"));

    // A start while a check runs does nothing; a manual check stops the timer.
    timer.start();
    StartUpdateCheck(host, false);
    EXPECT_FALSE(timer.isActive());
    TMyUpdater* running = Updater;
    StartUpdateCheck(host, false);
    StartTimedUpdateCheck(host);
    EXPECT_EQ(Updater, running);
    EXPECT_FALSE(timer.isActive()) << "the tick during a check drops the automatic check";
    ASSERT_TRUE(QTest::qWaitFor([] { return Updater == nullptr; }, 10000));
    EXPECT_EQ(server.Requests().size(), 1);
    ASSERT_NE(UpdateCheckerFrm, nullptr);

    // While the result window is open nothing starts; after closing it does.
    StartUpdateCheck(host, false);
    EXPECT_EQ(Updater, nullptr);
    closeResultWindow();

    // A tick while a modal window is up waits for the next one.
    {
        PlainModal modal;
        StartTimedUpdateCheck(host);
        EXPECT_EQ(Updater, nullptr);
        EXPECT_TRUE(timer.isActive());
    }
    // Otherwise it stops the timer and runs a silent check.
    StartTimedUpdateCheck(host);
    EXPECT_FALSE(timer.isActive());
    ASSERT_NE(Updater, nullptr);
    EXPECT_TRUE(Updater->Silent);
    ASSERT_TRUE(QTest::qWaitFor([] { return Updater == nullptr; }, 10000));
    EXPECT_EQ(server.Requests().size(), 2);
    ASSERT_NE(UpdateCheckerFrm, nullptr);
    EXPECT_TRUE(UpdateCheckerFrm->notRemindCheck->isVisible());
}

} // namespace

namespace {

TEST_F(UpdateCheck, ACheckRunningWhenTheMainWindowGoesGoesWithIt)
{
    TLocalHttpServer server([](const QByteArray&) { return NoAnswer(); });
    pointAt(server.Url("/versions/morvanta.xml"));
    UpdateCheckContext().Limits.TimeoutMs = 60000;
    auto* mainWindow = new QWidget;
    host.MainWindow = mainWindow;
    StartUpdateCheck(host, false);
    ASSERT_NE(Updater, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&server] { return !server.Requests().isEmpty(); }, 10000));
    delete mainWindow;
    EXPECT_EQ(Updater, nullptr);
    QTest::qWait(50);
    EXPECT_TRUE(boxes.Shown().isEmpty()) << "nothing is shown for a check that went";
}

} // namespace
