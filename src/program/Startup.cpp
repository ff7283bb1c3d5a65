#include "program/Startup.h"

#include "app/settings/SpellCheckSettings.h"

#include "app/frame/Abort.h"
#include "app/look/CommandIcons.h"
#include "app/look/PopupMenuControlsForm.h"
#include "app/frame/SplashScreenForm.h"
#include "app/frame/StandardException.h"
#include "app/settings/RegistryFunctions.h"
#include "program/StartupHooks.h"
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopCalendarStart.h"
#include "desktop/FolderPictures.h"
#include "entries/FindForm.h"
#include "mainwindow/AppMessages.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/RecordsGridPainting.h"
#include "options/OptionsForm.h"
#include "options/TipOfTheDayForm.h"
#include "platform/ui/HeldEscape.h"
#include "options/desktop/OptionsDesktopServices.h"
#include "platform/core/ProgramFolder.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryError.h"
#include "platform/shell/MemoryTrim.h"
#include "platform/shell/NamedMutex.h"
#include "platform/shell/SingleInstance.h"
#include "platform/shell/TerminationSignal.h"
#include "platform/shell/WatchedPrograms.h"
#include "platform/ui/MessageBox.h"
#include "printing/PrintDocumentFind.h"
#include "printing/PrintDocumentWindow.h"
#include "printing/RecordsReport.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextDialogLaunchers.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"
#include "transfer/RestoreDatabase.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSessionManager>
#include <memory>
#include <utility>

namespace {

// Created at start and kept until exit; nothing waits on it.
const QString ProgramMutexName = QStringLiteral("Morvanta_Mutex");
const QString UninstallArgument = QStringLiteral("/uninstall");

QStringList g_created;
QStringList g_destroyed;
std::unique_ptr<TNamedMutex> g_programMutex;
std::unique_ptr<TTerminationSignal> g_termination;
// The start has read the desktop's wallpaper and put the calendar up: only
// then is there a background of ours to leave behind at the end.
bool g_desktopSetUp = false;

// Test hook: with MORVANTA_TEST_EVENT_LOG naming a file, each message this
// instance acts on is appended to it, one number a line, so a test that
// drives two processes can see what arrived.
void logMessageForTests(quint32 message)
{
    const QString path = qEnvironmentVariable("MORVANTA_TEST_EVENT_LOG");
    if (path.isEmpty()) return;
    QFile log(path);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) log.write(QByteArray::number(message) + '\n');
}

// Makes this instance reachable for later starts. Two starts at nearly the
// same moment may both get this far; the one that finds the socket taken runs
// on without being reachable and says so on stderr.
void listenForLaterStarts()
{
    auto* server = new TInstanceServer(PopupMenuControlsFrm);
    QString error;
    if (!server->Listen(InstanceSocketName, &error)) {
        qWarning("Morvanta: later starts cannot reach this instance: %s", qUtf8Printable(error));
        delete server;
        return;
    }
    QObject::connect(server, &TInstanceServer::MessageReceived, server, &HandleInstanceMessage);
}

// SIGTERM and the end of the desktop session run the exit path as the exit
// command does (settings saved, wallpaper without the calendar), after the
// open entry editors' changes are saved.
void listenForEndRequests()
{
    g_termination = std::make_unique<TTerminationSignal>();
    QObject::connect(g_termination.get(), &TTerminationSignal::Terminated, [] {
        if (MainFrm) MainFrm->ExitOnRequest(TExitRequest::Terminate);
        else QApplication::exit(0);
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, g_termination.get(), [](QSessionManager&) {
        // The session manager ends the program after this returns; leaving the
        // event loop from inside its request is not allowed, so the exit is queued.
        if (!MainFrm) return;
        SettleOpenEditorsBeforeExit(MainFrm->OpenEditors, TExitRequest::SessionEnd);
        QMetaObject::invokeMethod(MainFrm, [] { if (MainFrm) MainFrm->exitProgram(); }, Qt::QueuedConnection);
    });
}

bool openMainWindowAtStart() { return OptionsFrm && OptionsFrm->Values.Open; }

// Problems with the settings file met before the start has a window to show
// them over (the first reading decides whether there is a splash at all) are
// held and told together in one box once the splash is gone: a box of its own
// under the stay-on-top splash, or owned by the splash and gone with it, would
// go unseen.
// They are put into words when they are told, in the language chosen by then.
struct HeldSettingsProblems
{
    bool holding = false;
    QList<TPlatformMessage> messages;
};
HeldSettingsProblems g_heldProblems;

void reportSettingsProblem(const TPlatformMessage& message)
{
    if (g_heldProblems.holding) {
        const QString text = message.Text();
        for (const TPlatformMessage& held : g_heldProblems.messages)
            if (held.Text() == text) return;
        g_heldProblems.messages << message;
        return;
    }
    ShowMessage(message.Text(), QString(), TMsgIcon::Warning);
}

// Shows what was held, in one box without an owner: nothing of the start can
// take it away before the user has dismissed it.
void tellHeldSettingsProblems()
{
    g_heldProblems.holding = false;
    QStringList texts;
    for (const TPlatformMessage& message : std::exchange(g_heldProblems.messages, {})) texts << message.Text();
    if (!texts.isEmpty()) ShowMessage(texts.join(QLatin1String("\n\n")), QString(), TMsgIcon::Warning);
}

template <class T>
void destroy(T*& pointer, const char* name)
{
    if (!pointer) return;
    delete pointer;
    pointer = nullptr; // the object clears it too; a failed destructor must not leave it dangling
    g_destroyed << QString::fromLatin1(name);
}

} // namespace

bool HandOverToRunningInstance()
{
    return SingleInstance::SendMessage(InstanceSocketName, ShowMainWindowMessage)
           == SingleInstance::SendResult::Delivered;
}

StartupResult StartProgram(const QStringList& arguments)
{
    g_created.clear();
    g_desktopSetUp = false;
    ResetProgramEndRequest();
    g_destroyed.clear();
    try {
        g_heldProblems = {true, {}};
        SetRegistryErrorReporter(reportSettingsProblem);
        // The program lives on with no window shown (in the notification area);
        // only its exit command ends it.
        QApplication::setQuitOnLastWindowClosed(false);
        KeepHeldEscapeInItsWindow();

        if (arguments.value(1) == UninstallArgument) {
            RestoreWallpaperForUninstall();
            tellHeldSettingsProblems();
            return {StartupOutcome::Uninstalled, 0};
        }

        // On first use the program folder is filled from the shipped data, as
        // an installer would have done.
        QString error;
        const ProgramFolder::SeedResult seeded = ProgramFolder::EnsureExists(&error);
        if (seeded == ProgramFolder::SeedResult::Failed) {
            tellHeldSettingsProblems();
            ShowMessage(error, QString(), TMsgIcon::Error);
            return {StartupOutcome::Failed, 1};
        }
        // The installer's other part: the Russian dictionary it copied is
        // listed beside the English one.
        if (seeded == ProgramFolder::SeedResult::Seeded) RequestShippedRussianDictionary();

        g_programMutex = std::make_unique<TNamedMutex>(ProgramMutexName);

        ShowSplashScreen();
        g_created << QStringLiteral("SplashScreenFrm");

        QApplication::setApplicationName(ProductName);
        UseProgramIconTheme();

        // Each constructor sets its global pointer first thing, so code run
        // during a creation already finds the object being created.
        // The picture-folder list belongs to the options window; it must be in
        // place before the options are loaded, which look the stored picture up.
        TOptionsFrm::BeforeLoadOptions() = [](TOptionsFrm& options) {
            InstallFolderPictureList(*new TFolderPictureList(options.Values, &options));
            // The desktop calendar opens on today's month with the locale's day names.
            DesktopCalendar().Shown.ShowDate(Today().Date());
            DesktopCalendar().Shown.LoadLocaleWeek();
        };
        new TOptionsFrm();
        g_created << QStringLiteral("OptionsFrm");
        // The dialog's preview, wallpaper and list services come from the
        // desktop calendar and the main window, above the options library.
        InstallOptionsDialogServices();
        CreateDatabasesDM();
        g_created << QStringLiteral("DatabasesDM");
        // A restore that stopped between its renames left the old database as
        // calendar.mrv.bak and none in its place; the main window opens it.
        // What a killed restore or backup left in the scratch folder and beside
        // the backups goes before the main window empties the folder.
        restore::RecoverInterruptedRestore(ProgramFolder::FilePath(QStringLiteral("calendar.mrv")),
                                           ProgramFolder::TmpFolder());
        TDatabasesDM::RemoveAbandonedBackupWork();
        new TMainFrm();
        g_created << QStringLiteral("MainFrm");
        // The global hot key shows the main window, as message 8033 does.
        QObject::connect(OptionsFrm, &TOptionsFrm::HotKeyPressed, MainFrm->openProgramAction, &QAction::trigger);
        new TRichTextActionsDM();
        InstallRichTextDialogLaunchers(*RichTextActionsDM);
        // An entry saved without a title gets the chosen language's "Untitled".
        SetUntitledTextProvider([] { return RichTextActionsDM ? RichTextActionsDM->UntitledText : QString(); });
        // The commands' pictures, for menus, ribbons and bars alike.
        SetCommandIcons(MainFrm);
        SetCommandIcons(RichTextActionsDM);
        g_created << QStringLiteral("RichTextActionsDM");
        // Printing sits above the libraries that print: the find dialog's
        // list, an entry's note and the report's marks reach it through these.
        SetFindPrintHandler(PrintFoundEntries);
        RichTextActionsDM->SetPrintDocumentWindowFactory([]() -> IPrintDocumentWindow* {
            return PrintPreviewFrm1 ? nullptr : CreatePrintPreviewWindow();
        });
        SetReportPictureProvider([](TReportPicture picture) {
            return GridPicture(picture == TReportPicture::Completed ? TGridPicture::Completed
                                                                    : TGridPicture::Occurrence);
        });
        new TPopupMenuControlsFrm();
        g_created << QStringLiteral("PopupMenuControlsFrm");
        listenForLaterStarts();
        listenForEndRequests();

        FreeSplashScreen();
        g_destroyed << QStringLiteral("SplashScreenFrm");
        tellHeldSettingsProblems();
        // An exit request while that message was up only ended its loop: the
        // desktop is not taken over and no first-run window opens.
        if (ProgramEndRequested()) {
            ShutDownProgram();
            return {StartupOutcome::Ended, 0};
        }

        g_desktopSetUp = true;
        SetUpDesktopCalendarAtStart();
        SwitchOnHousekeepingTimer();
        StartMouseHookThread();
        if (openMainWindowAtStart()) MainFrm->show();
        OpenFirstRunOptions();
        // An exit request (SIGTERM, the exit message) during the first-run
        // options only ended that dialog's loop; the main loop must not start.
        if (ProgramEndRequested()) {
            ShutDownProgram();
            return {StartupOutcome::Ended, 0};
        }
        OpenTipOfTheDayAtStart();
        TrimWorkingSet();
        // Likewise during the tip window's start, which can show a box of its
        // own (a settings file that cannot be saved): the main loop would
        // start afresh and forget the request.
        if (ProgramEndRequested()) {
            ShutDownProgram();
            return {StartupOutcome::Ended, 0};
        }
        return {StartupOutcome::Run, 0};
    } catch (const EAbort&) {
        // Whoever aborted has told the user.
        HideSplashScreen();
        tellHeldSettingsProblems();
    } catch (const std::exception& e) {
        HideSplashScreen();
        tellHeldSettingsProblems();
        ShowException(e);
    } catch (...) {
        HideSplashScreen();
        tellHeldSettingsProblems();
        ShowMessage(QString(), QString(), TMsgIcon::Error);
    }
    ShutDownProgram();
    return {StartupOutcome::Failed, 1};
}

void ShutDownProgram()
{
    // The windows and modules save their settings as they go: one save of the
    // settings file for all of them, however large it is (with the exit
    // command's own, which holds them from its start). A failed save is told
    // when the batch ends.
    TRegistryBatch settingsBatch;
    LetWatchedProgramsGo();
    if (SplashScreenFrm) {
        FreeSplashScreen();
        g_destroyed << QStringLiteral("SplashScreenFrm");
    }
    // The tip window stands alone; closing it saves the next tip's number.
    if (TipOfTheDayFrm) {
        TipOfTheDayFrm->close();
        delete TipOfTheDayFrm;
    }
    destroy(PopupMenuControlsFrm, "PopupMenuControlsFrm");
    destroy(RichTextActionsDM, "RichTextActionsDM");
    destroy(MainFrm, "MainFrm");
    if (DatabasesDM) {
        FreeDatabasesDM();
        g_destroyed << QStringLiteral("DatabasesDM");
    }
    // The options window goes last; with it the calendar leaves the wallpaper.
    // A start that ended before it read the desktop leaves the desktop alone:
    // it would put up the defaults in place of the user's wallpaper.
    if (OptionsFrm && std::exchange(g_desktopSetUp, false)) DrawWallpaperWithoutCalendar();
    destroy(OptionsFrm, "OptionsFrm");
    g_programMutex.reset();
    g_termination.reset();
    ReleaseSettingsSavesForExit();
}

void HandleInstanceMessage(quint32 message)
{
    if (message != ShowMainWindowMessage && message != ExitProgramMessage) return;
    logMessageForTests(message);
    if (!MainFrm) return;
    if (message == ShowMainWindowMessage)
        MainFrm->openProgramAction->trigger();
    else
        MainFrm->ExitOnRequest(TExitRequest::Message);
}

const QStringList& CreationLog() { return g_created; }
const QStringList& DestructionLog() { return g_destroyed; }
