#pragma once
// The keyboard's lock keys and the application's Insert toggle, as a status
// bar's keyboard panel shows them.
//
// The locks (Caps Lock, Num Lock, Scroll Lock) are the X server's keyboard
// indicators, read by name on Qt's own connection. Without an X11 display
// (offscreen, Wayland) every lock reads as off.
//
// X keeps no Insert lock, so the application keeps one: each press of the
// Insert key (without Shift, Ctrl, Alt or Meta, which make it Paste or Copy)
// in a text box or editor of any of its windows flips it; it starts in insert
// mode. Main thread only.
#include <QObject>

struct TLockKeys
{
    bool CapsLock = false;
    bool NumLock = false;
    bool ScrollLock = false;
    bool operator==(const TLockKeys&) const = default;
};

// The locks as the keyboard shows them now: a round trip to the X server per
// lock, or the value of the test override while one exists.
TLockKeys ReadLockKeys();

class KeyboardState : public QObject
{
    Q_OBJECT
public:
    // The one instance; the first call starts watching the application's keys.
    static KeyboardState& Instance();

    // True in overwrite mode (the Insert key pressed an odd number of times).
    bool Overwrite() const { return m_overwrite; }
    void SetOverwrite(bool overwrite);

Q_SIGNALS:
    void OverwriteChanged(bool overwrite);
    // A key went down or up in one of the application's windows: a lock may
    // have changed.
    void KeyActivity();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardState() = default;
    bool m_overwrite = false;
};

// Test hook: while one exists, ReadLockKeys returns the value set here (all
// off at first) and counts the reads instead of asking the X server.
class LockKeysOverride
{
public:
    LockKeysOverride();
    ~LockKeysOverride();
    LockKeysOverride(const LockKeysOverride&) = delete;
    LockKeysOverride& operator=(const LockKeysOverride&) = delete;

    void Set(const TLockKeys& locks) { m_locks = locks; }
    int Reads() const { return m_reads; }

    static LockKeysOverride* Active();
    TLockKeys Take();

private:
    TLockKeys m_locks;
    int m_reads = 0;
    LockKeysOverride* m_previous;
};
