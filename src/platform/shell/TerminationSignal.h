#pragma once
// SIGTERM as a Qt signal: the handler only writes a byte to a pipe; the
// event loop reads it and emits Terminated, so the program ends through its
// own exit path (settings saved, wallpaper put back) instead of dying where
// it stands. One per process; main thread only.
#include <QObject>

class QSocketNotifier;

class TTerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TTerminationSignal(QObject* parent = nullptr);
    ~TTerminationSignal() override; // the default handling of SIGTERM comes back

    // False when the pipe or the handler could not be set up (SIGTERM then
    // ends the process as usual).
    bool IsInstalled() const { return m_installed; }

Q_SIGNALS:
    void Terminated();

private:
    void ReadPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};
