#pragma once
// The main window's side of the update check: the "Check for updates..."
// command, the once-a-day timer's tick and the end of a check, which says
// nothing, warns, or opens the update result window.
#include "options/UpdateCheck.h"

#include <QPointer>
#include <QString>

#include <functional>

class QTimer;
class QWidget;
class TOptionValues;

// The address of the version file: the "VersionsUrl" value under Options when
// it is set, else DefaultVersionsUrl.
inline const QString DefaultVersionsUrl = QStringLiteral("https://morvanta.example/versions/morvanta.xml");
QString VersionsUrl();

// What a check works with. Values: the live option values (the options
// window's by default; null when there are none, then no proxy is used and
// nothing is stored). Limits: of each request.
struct TUpdateCheckContext
{
    std::function<TOptionValues*()> Values;
    TUpdateRequestLimits Limits;
};
TUpdateCheckContext& UpdateCheckContext();

// The check in progress; null when none runs.
extern TMyUpdater* Updater;

// The window that started the checks and the timer of the automatic one.
struct TUpdateCheckHost
{
    QPointer<QWidget> MainWindow;
    QTimer* CheckUpdateTimer = nullptr;
};

// Starts a check unless one runs or the result window is open. fromTimer:
// a silent check, started by the timer.
void StartUpdateCheck(const TUpdateCheckHost& host, bool fromTimer);
// The timer's tick: while a modal window is up the timer ticks again later;
// otherwise it stops and a silent check starts.
void StartTimedUpdateCheck(const TUpdateCheckHost& host);
// The end of a check (the updater's OnComplete); frees the updater.
void UpdateCheckCompleted(TMyUpdater* updater, QWidget* mainWindow);
