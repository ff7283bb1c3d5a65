// The main window's life beside its content: the tray icon and its menu,
// hiding to the notification area and coming back, the one-second
// housekeeping tick with the day change, and exit requests from outside.
#include "mainwindow/MainForm.h"
#include "platform/core/SystemLocale.h"
#include "platform/ui/CommandGuard.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/RegistryFunctions.h"
#include "desktop/DesktopClickReceiver.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/DesktopMonth.h"
#include "desktop/OptionsPreview.h"
#include "desktop/WallpaperChanger.h"
#include "mainwindow/DisplayWatch.h"
#include "mainwindow/RecordsGrid.h"
#include "options/OptionsForm.h"
#include "options/UpdateCheckCommand.h"
#include "platform/ui/DateNavigator.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScopedValueRollback>

namespace {

constexpr int HousekeepingIntervalMs = 1000;
constexpr int CheckUpdateDelayMs = 600000;
// Display changes without a signal of their own (another program's
// wallpaper or desktop colour) are looked for every few ticks.
constexpr int DisplayLookEveryTicks = 5;

} // namespace

void TMainFrm::CreateWindowLife()
{
    TrayCommandRunning = false;
    CurrentDay = Today().Date();
    HousekeepingSources.Cursor = &DesktopCursorPosition;

    // The captions come from the main window's text table (Localize).
    hideToTrayAction = new QAction(this);
    hideToTrayAction->setObjectName(QStringLiteral("dxBarButtonHide"));
    hideToTrayAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // The shortcut works whatever bars the interface style shows.
    addAction(hideToTrayAction);
    OnCommand(hideToTrayAction, this, [this] { hideToTray(); });
    fileMenu->insertAction(exitAction, hideToTrayAction);
    fileMenu->insertSeparator(exitAction);

    openProgramAction = new QAction(this);
    openProgramAction->setObjectName(QStringLiteral("dxBarButtonOpenCalendar"));
    OnCommand(openProgramAction, this, [this] {
        if (ModalActive()) {
            showMainWindow(); // only brings the program to the front
            return;
        }
        QScopedValueRollback running(TrayCommandRunning, true);
        showMainWindow();
    });
    trayGoToTodayAction = new QAction(this);
    trayGoToTodayAction->setObjectName(QStringLiteral("dxBarButtonGoToTodayTray"));
    OnCommand(trayGoToTodayAction, this, [this] { showTodayOnDesktop(); });

    // One tray menu serves every interface style.
    trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("dxBarPopupMenuTray"));
    trayMenu->addAction(openProgramAction);
    trayMenu->addSeparator();
    trayMenu->addAction(trayGoToTodayAction);
    trayMenu->addSeparator();
    trayMenu->addAction(exitAction);

    TrayIcon = new TTrayIcon(this);
    connect(TrayIcon, &TTrayIcon::Clicked, this, &TMainFrm::HandleTrayClick);
    TrayIcon->UpdateTrayIcon(TTrayIcon::Add);

    ReminderTimer.setInterval(HousekeepingIntervalMs);
    connect(&ReminderTimer, &QTimer::timeout, this, &TMainFrm::ReminderTimerTimer);
    CheckUpdateTimer.setInterval(CheckUpdateDelayMs);
    CheckUpdateTimer.setSingleShot(true);
    connect(&CheckUpdateTimer, &QTimer::timeout, this, [this] { StartTimedUpdateCheck({this, &CheckUpdateTimer}); });
    ArmCheckUpdateTimer();

    DisplayWatch = new TDisplayWatch(this);
    GridEdits = new TGridEditQueue(this);
}

void TMainFrm::ArmCheckUpdateTimer()
{
    if (!OptionsFrm) return;
    const TOptionValues& v = OptionsFrm->Values;
    if (v.AutoCheckUpdates && v.UpdateChecked.Date() != Today().Date() && !CheckUpdateTimer.isActive())
        CheckUpdateTimer.start();
}

TWindowShowState TMainFrm::ShowState() const
{
    if (!isVisible()) return TWindowShowState::Hidden;
    return isMinimized() ? TWindowShowState::Minimized : TWindowShowState::Visible;
}

void TMainFrm::HandleTrayClick(TTrayButton button)
{
    switch (TrayClickAction(button, ModalActive(), TrayCommandRunning, ShowState())) {
    case TTrayAction::Nothing:
        break;
    case TTrayAction::BringToFront:
    case TTrayAction::Open:
        openProgramAction->trigger();
        break;
    case TTrayAction::Hide:
        hideToTrayAction->trigger();
        break;
    case TTrayAction::PopupMenu:
        trayMenu->popup(QCursor::pos());
        break;
    }
}

void TMainFrm::hideToTray()
{
    QScopedValueRollback running(TrayCommandRunning, true);
    if (HideCommandAction(TTrayIcon::TrayAvailable()) == THideAction::Minimize) {
        // Without a notification area the taskbar is the way back.
        SaveAllSettings();
        showMinimized();
        return;
    }
    const bool minimized = isMinimized();
    {
        QScopedValueRollback tag(m_hideTag, true);
        close();
    }
    // A window hidden from the taskbar comes back restored, not minimised.
    if (minimized && !isVisible()) setWindowState(windowState() & ~Qt::WindowMinimized);
}

void TMainFrm::showTodayOnDesktop() { DesktopCalendar().SetMonth(Today()); }

void TMainFrm::SwitchOnHousekeeping()
{
    ReminderTimer.start();
    DisplayWatch->Start();
}

void TMainFrm::ReminderTimerTimer()
{
    const TDateTime now = HousekeepingSources.Now();
    THousekeepingInput in;
    in.OptionsWindowExists = OptionsFrm != nullptr;
    in.MainWindowVisible = isVisible();
    in.ChangerBusy = WallpaperChangerBusy;
    if (OptionsFrm) {
        in.OptionsDialogVisible = OptionsFrm->isVisible();
        const TCalendarSettings& saved = OptionsFrm->Values.CalendarSettings;
        in.BackgroundMode = saved.BackgroundMode;
        in.EnableRotation = saved.EnableRotation;
        in.ChangerTime = saved.ChangerTime;
    }
    in.Now = now;
    in.CurrentDay = CurrentDay;
    TDesktopClickReceiver* hook = DesktopClickReceiver;
    in.WatchdogActive = hook && hook->HookWatchdogArmed;
    if (hook) {
        if (MouseHookThread) {
            in.HookThreadRunning = true;
            if (MouseHookThread->HookFailed()) hook->HookFailed = true;
            in.HookHasReported = MouseHookThread->HasReported();
            in.LastMoveX = MouseHookThread->LastMoveX();
            in.LastMoveY = MouseHookThread->LastMoveY();
            in.LastMoveTime = MouseHookThread->LastMoveTime();
            if (HousekeepingSources.Cursor) in.Cursor = HousekeepingSources.Cursor();
        }
        in.HookFailed = hook->HookFailed;
    }

    const THousekeepingSteps steps = HousekeepingTick(in);
    if (steps.UpdateClock)
        timeLabel->setText(TimeLabelText + QLatin1Char(' ') + SystemTimeText(now.Time()));
    if (steps.ChangePicture) ChangeToNextFolderPicture();
    if (steps.DayChanged) {
        CurrentDay = now.Date();
        DayChanged();
    }
    if (steps.RestartHook) hook->RestartMouseHook();
    if (steps.ReportHookFailure) {
        // Cleared before the box opens: ticks during the box do not report again.
        hook->HookWatchdogArmed = false;
        GuardedModal modal;
        ShowMessage(MessageText(TText::CannotMonitorMouse));
    }
    // A notification area that appeared (or came back) after start-up gets
    // the icon, as the taskbar's return brings it back.
    if (!TrayIcon->IsShown() && TTrayIcon::TrayAvailable()) TrayIcon->UpdateTrayIcon(TTrayIcon::Add);
    // Another program's wallpaper or colour raises no signal here: look now and then.
    if (DisplayWatch->Started() && ++m_housekeepingTicks % DisplayLookEveryTicks == 0)
        DisplayWatch->DisplaySettingsChanged();
}

void TMainFrm::DayChanged()
{
    // Today's frame moves on the desktop calendar; its month stays.
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
    RenderOptionsPreview(GetBackgroundPicturePath(true), OptionsPreview().ShownPage);
    dateLabel->setText(DateLabelText + QLatin1Char(' ') + SystemDateText(CurrentDay));
    dateHeaderPaintBox->update();
    recordsGrid->viewport()->update(); // overdue colouring depends on today
    dateNavigator->update();           // its today frame
    TrayIcon->UpdateTrayIcon(TTrayIcon::Change);
    ArmCheckUpdateTimer();
}

bool TMainFrm::ExitOnRequest(TExitRequest request)
{
    if (!SettleOpenEditorsBeforeExit(OpenEditors, request)) return false;
    exitProgram();
    return true;
}
