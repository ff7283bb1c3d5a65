#pragma once
// The set-up of the window-fit tests: a private program folder and settings,
// the language this run checks (MORVANTA_TEST_LANGUAGE, English when unset)
// loaded as the program loads it, and the check of one window.
#include "app/language/LanguageMenu.h"
#include "app/language/LocalizationFunctions.h"
#include "support/TestEnv.h"
#include "platform/ui/Skins.h"
#include "support/WindowFit.h"

#include <QCoreApplication>
#include <QAbstractScrollArea>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace windowfit {

// Whether the X server has the window mapped, its client area where Qt
// believes it is. Until the window manager's word on its placement arrives,
// Qt goes on believing the place the window was shown at (the screen's
// corner for a window shown unplaced), the frame already around it. True
// off X11.
bool ServerHasItWhereQtSays(const QWidget* window);

inline QString TestLanguage()
{
    const QString language = qEnvironmentVariable("MORVANTA_TEST_LANGUAGE");
    return language.isEmpty() ? QStringLiteral("English") : language;
}

// Closes a window that deletes itself when closed, as the user closes it, so
// it gives back what it holds while open.
inline void closeWindow(QWidget* window)
{
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With MORVANTA_SCREENSHOT_DIR set (a look under a real X server), the
// window as the screen shows it, in a file per window, language and scale.
inline void Snapshot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("MORVANTA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    (void)QTest::qWaitForWindowExposed(window);
    QTest::qWait(300);
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    window->screen()->grabWindow(0).save(
        QStringLiteral("%1/%2-%3-%4.png").arg(dir, name, TestLanguage(), scale));
}

class WindowFitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shipped language files, where the program looks for them.
        const QDir languages(testsupport::shareDir() + QStringLiteral("/Language"));
        for (const QString& name : languages.entryList({QStringLiteral("*.mrln")}, QDir::Files))
            testsupport::writeFile(LanguageFilePath(QFileInfo(name).completeBaseName()),
                                   testsupport::readFile(languages.filePath(name)));
        SetLanguageName(TestLanguage());
        LoadLanguage(LanguageFilePath(TestLanguage()));
    }
    void TearDown() override
    {
        SetLanguageName(QStringLiteral("English"));
        LoadLanguage(LanguageFilePath(QStringLiteral("English")));
    }

    // Fails with one line per text that does not fit, per way the window
    // does not fit its screen, and per way it fails a keyboard user (Tab
    // order, mnemonics, buddies); every page of a paged window is looked at.
    void ExpectFits(QWidget* window, testsupport::TReadingOrder order = testsupport::TReadingOrder::Rows)
    {
        WaitForTheFrame(window);
        const QStringList problems = testsupport::WindowFitProblems(window);
        EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
        ExpectNoEnglishLeft(window);
        // The main window and the print document window are no dialogs:
        // their bars and docks take the focus in Qt's own order.
        if (qobject_cast<QMainWindow*>(window)) return;
        const QStringList keyboard = testsupport::KeyboardProblems(window, order);
        EXPECT_TRUE(keyboard.isEmpty()) << qPrintable(keyboard.join(QLatin1Char('\n')));
    }

    // Under a real window manager the frame comes a little later (until then
    // the window's frame geometry is not yet known), and the window fits
    // itself again around it: wait for the frame, for Qt to know where the
    // window manager put the window (on a busy machine its frame's widths
    // may come well before its place), then for the window to keep its place
    // and size for a moment, however long a busy machine takes. The window
    // is shown, if it is not yet.
    static void WaitForTheFrame(QWidget* window)
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
        if (!window->isVisible()) window->show();
        (void)QTest::qWaitForWindowExposed(window);
        constexpr int UpperBoundMs = 30000; // for a busy machine, not a speed check
        const Qt::WindowFlags flags = window->windowFlags();
        const bool framed = !flags.testFlag(Qt::FramelessWindowHint) && window->windowType() != Qt::Popup &&
                            window->windowType() != Qt::ToolTip && window->windowType() != Qt::SplashScreen;
        if (framed)
            (void)QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, UpperBoundMs);
        QRect last = window->frameGeometry();
        QElapsedTimer unchanged;
        unchanged.start();
        const QDeadlineTimer deadline(UpperBoundMs);
        while (!deadline.hasExpired()) {
            if (unchanged.elapsed() >= 400 && ServerHasItWhereQtSays(window)) break;
            QTest::qWait(20);
            if (window->frameGeometry() != last) {
                last = window->frameGeometry();
                unchanged.restart();
            }
        }
    }

    // In Russian every text the window shows is Russian, save names, format
    // codes and what the test itself put in (fixtureWords).
    void ExpectNoEnglishLeft(QWidget* window)
    {
        if (TestLanguage() != QLatin1String("Russian")) return;
        // The colour schemes are named as their makers named them.
        const QStringList problems = testsupport::LatinWordProblems(window, KeptLatinWords() + SkinNames() + fixtureWords);
        EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
    }

    // Words a Russian text keeps in Latin letters: the program's and its
    // makers' names, file formats and codes, keys, units.
    static QStringList KeptLatinWords()
    {
        return {
            // names
            QStringLiteral("Morvanta"), QStringLiteral("Velmora"), QStringLiteral("Pellmarch"),
            QStringLiteral("Dunmarrow"), QStringLiteral("Hunspell"), QStringLiteral("Qt"),
            // formats and codes
            QStringLiteral("CSV"), QStringLiteral("RTF"), QStringLiteral("HTML"), QStringLiteral("HTM"),
            QStringLiteral("XML"), QStringLiteral("URL"), QStringLiteral("TXT"), QStringLiteral("BMP"),
            QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("GIF"),
            QStringLiteral("PDF"), QStringLiteral("ICS"), QStringLiteral("UTF"), QStringLiteral("RGB"),
            QStringLiteral("MRV"), QStringLiteral("VMD"), QStringLiteral("Unicode"),
            QStringLiteral("aff"), QStringLiteral("dic"),
            // keys
            QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Alt"), QStringLiteral("Meta"),
            QStringLiteral("Del"), QStringLiteral("Ins"), QStringLiteral("Esc"), QStringLiteral("PgUp"),
            QStringLiteral("PgDown"), QStringLiteral("Tab"), QStringLiteral("Caps Lock"),
            // the keyboard's lock lights in the status bar
            QStringLiteral("CAPS"), QStringLiteral("NUM"), QStringLiteral("SCRL"),
        };
    }

    // Latin words of the test's own data (entry titles, file names) that a
    // window shows as they are.
    QStringList fixtureWords;

    // On a screen lower than the window's contents: the window fits, and
    // each of its buttons (OK, Cancel...) shows whole on the screen, outside
    // the area that scrolls. Fails when the screen is not a short one, so the
    // test cannot pass for nothing.
    void ExpectButtonsOnAShortScreen(QWidget* window, const QList<QWidget*>& buttons)
    {
        const QRect screen = window->screen()->availableGeometry();
        ASSERT_LT(screen.height(), 500) << "not run on a short screen";
        // Under a real window manager the frame comes a little later.
        (void)QTest::qWaitForWindowExposed(window);
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) QTest::qWait(500);
        ExpectFits(window);
        for (QWidget* button : buttons) {
            ASSERT_TRUE(button);
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_TRUE(button->isVisible());
            EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
            for (QWidget* p = button->parentWidget(); p && p != window; p = p->parentWidget())
                EXPECT_FALSE(qobject_cast<QAbstractScrollArea*>(p)) << "inside the scrolling area";
        }
    }

    // The client size a window can have on its screen: the available area
    // less the frame the window manager puts around it.
    static QSize Room(const QWidget* window)
    {
        return window->screen()->availableGeometry().size() - (testsupport::ShownFrame(window).size() - window->size());
    }

    testsupport::ScopedTestHome home;
};

} // namespace windowfit
