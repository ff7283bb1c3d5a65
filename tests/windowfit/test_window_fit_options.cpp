// The options dialog and the information windows (update result, tip of the
// day, about box, newsletter, colour scheme), each whole on the screen with
// every text shown on every page.
#include "WindowFitSupport.h"

#include "options/AboutForm.h"
#include "options/ColorSchemeForm.h"
#include "options/NewsletterForm.h"
#include "options/OptionsForm.h"
#include "options/TipOfTheDayForm.h"
#include "options/UpdateCheck.h"
#include "options/UpdateCheckerForm.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>

#include <functional>
#include <memory>

#include <signal.h>

namespace windowfit {
namespace {

using WindowFit = WindowFitTest;

// A finished check offering a newer version with a note of `lines` lines.
void offerNewer(TMyUpdater& updater, int lines)
{
    updater.CurrentVersion = 2100;
    updater.NewerAvailable = true;
    updater.Info.Title = QStringLiteral("Morvanta");
    updater.Info.VersionNumber = 2200;
    updater.Info.VersionText = QStringLiteral("v2.2");
    updater.Info.Download = {{QStringLiteral("English"), QStringLiteral("https://example.org/download")}};
    updater.Info.Changes = {{QStringLiteral("English"), QStringLiteral("https://example.org/changes")}};
    updater.Info.ShowNote = lines > 0;
    QStringList note;
    for (int i = 0; i < lines; ++i) note << QStringLiteral("Line %1 of the note").arg(i);
    updater.Info.Note = {{QStringLiteral("English"), note.join(QLatin1Char('\n'))}};
}

// The update result window filled from a check: up to date when noteLines
// is negative, else offering a newer version with a note of that many lines.
QWidget* updateResult(int noteLines)
{
    TMyUpdater updater;
    if (noteLines < 0)
        updater.CurrentVersion = 2100;
    else
        offerNewer(updater, noteLines);
    auto* window = new TUpdateCheckerFrm;
    window->Fill(updater);
    return window;
}

TEST_F(WindowFit, InformationWindows)
{
    const struct
    {
        const char* name;
        std::function<QWidget*()> open;
    } windows[] = {
        {"tip of the day", [] { return new TTipOfTheDayFrm; }},
        {"about box", [] { return new TAboutFrm; }},
        {"newsletter", [] { return new TNewsletterFrm; }},
        {"colour scheme", [] { return new TColorSchemeFrm(TColorSchemeHost{[](bool) {}, [] { return true; }}); }},
        {"update result, up to date", [] { return updateResult(-1); }},
        {"update result, newer version with a note", [] { return updateResult(6); }},
        // Grown by its note down to the bottom of the screen, OK still on it.
        {"update result, newer version with a note longer than the screen", [] { return updateResult(400); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        QWidget* window = w.open();
        ExpectFits(window);
        Snapshot(window, QString::fromLatin1(w.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        closeWindow(window);
    }
}

TEST_F(WindowFit, OptionsShowsOkCancelAndApplyOnEveryPage)
{
    auto options = std::make_unique<TOptionsFrm>();
    // Made before the language is loaded, as at start-up, it takes its texts
    // when the language comes.
    options->Localize();
    ExpectFits(options.get());
    const QRect screen = options->screen()->availableGeometry();
    for (QPushButton* button : {options->OkButton(), options->CancelButton(), options->ApplyButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
        // Below the scrolling pages, never inside them.
        EXPECT_EQ(button->parentWidget()->parentWidget(), options.get());
    }
    auto* tabs = options->Control<QTabWidget>(QStringLiteral("cxPageControl1"));
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        Snapshot(options.get(), QStringLiteral("options_tab%1").arg(tab));
    }
    options->reject();
}

// On a busy machine the window manager may frame a window seconds after it
// shows: the options window, sized to the screen, still ends whole on it once
// the frame comes.
TEST_F(WindowFit, OptionsFramedSecondsLateStillFits)
{
    const auto manager = pid_t(qEnvironmentVariableIntValue("MORVANTA_TEST_WM_PID"));
    if (manager <= 0) GTEST_SKIP() << "needs a window manager of the test's own to hold up";
    auto options = std::make_unique<TOptionsFrm>();
    options->Localize();
    {
        ASSERT_EQ(::kill(manager, SIGSTOP), 0);
        const auto resume = qScopeGuard([manager] { ::kill(manager, SIGCONT); });
        options->show();
        QTest::qWait(3000);
    }
    WaitForTheFrame(options.get());
    const QStringList problems = testsupport::WindowFitProblems(options.get());
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
    options->reject();
}

} // namespace
} // namespace windowfit
