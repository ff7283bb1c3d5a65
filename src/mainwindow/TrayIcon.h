#pragma once
// The icon in the desktop's notification area: today's day of the month on a
// small calendar page, a left click that hides or shows the main window and a
// right click that opens the tray menu. Also the rules that decide where the
// main window goes when it is hidden, closed or minimised, with and without a
// notification area to come back from. Main thread only.
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QSystemTrayIcon;

enum class TTrayButton { Left, Right };
enum class TWindowShowState { Visible, Minimized, Hidden };
enum class TTrayAction {
    Nothing,      // a hide or open command is still running
    BringToFront, // a modal window is up: it comes to the front, nothing opens
    Hide,         // the minimise-to-tray command
    Open,         // the open command: restored, shown and in front
    PopupMenu,    // the tray menu at the cursor
};

// What a released mouse button on the icon does.
TTrayAction TrayClickAction(TTrayButton button, bool modalActive, bool trayCommandRunning, TWindowShowState state);

// Closing the main window: to the notification area when the close comes
// from the minimise-to-tray command or MinimizeToTray is on, else the program
// ends. Without a notification area nothing could bring the window back, so
// every close ends the program.
enum class TCloseAction { HideToTray, EndProgram };
TCloseAction CloseAction(bool fromHideCommand, bool minimizeToTray, bool trayAvailable);

// The minimise-to-tray command, and the minimise button with MinimizeToTray2
// on: without a notification area the window is minimised to the taskbar
// instead, where it can still be reached.
enum class THideAction { HideToTray, Minimize };
THideAction HideCommandAction(bool trayAvailable);
// Whether a minimise of the window goes to the notification area instead.
bool MinimizeGoesToTray(bool minimizeToTray2, bool trayAvailable);

// The icon's picture for a day of the month (1 to 31), size x size pixels.
QImage DrawTrayDayImage(int day, int size = 32);

// The tip of the icon: the product name, never translated.
QString TrayTip();

class TTrayIcon : public QObject
{
    Q_OBJECT
public:
    enum TAction { Add = 0, Change = 1, Remove = 2 };

    explicit TTrayIcon(QObject* parent = nullptr);
    ~TTrayIcon() override;

    // Adds, changes (today's picture again) or removes the icon. False when
    // the desktop has no notification area; the icon then shows nothing.
    bool UpdateTrayIcon(TAction action);

    bool IsShown() const { return m_shown; }
    // The day of the month the icon shows; 0 while it is not shown.
    int ShownDay() const { return m_shown ? m_day : 0; }
    // The icon's screen rectangle where the desktop tells it; empty otherwise.
    QRect Geometry() const;

    // Whether the desktop has a notification area. Tests replace the answer;
    // an empty function goes back to asking the desktop.
    static bool TrayAvailable();
    static void SetTrayAvailableForTesting(std::function<bool()> available);

Q_SIGNALS:
    // A mouse button was released over the icon.
    void Clicked(TTrayButton button);

private:
    void Activated(int reason);

    QPointer<QSystemTrayIcon> m_icon;
    bool m_shown = false;
    int m_day = 0;
};
