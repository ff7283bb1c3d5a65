#pragma once
// ModalActive: true while a message box or modal window of the program is up.
// It is not a lock; a few entry points read it and step aside (bring the
// program to the front instead of acting). Main thread only.

bool ModalActive();
void SetModalActive(bool value);

// The guarded rule of most boxes: take the flag only when it is clear, release
// it only if this holder took it.
class GuardedModal
{
public:
    GuardedModal() : m_taken(!ModalActive()) { if (m_taken) SetModalActive(true); }
    ~GuardedModal() { Release(); }
    GuardedModal(const GuardedModal&) = delete;
    GuardedModal& operator=(const GuardedModal&) = delete;
    bool Taken() const { return m_taken; }
    void Release() { if (m_taken) SetModalActive(false); m_taken = false; }

private:
    bool m_taken;
};

// The plain rule: set before, clear after, whatever the state was.
class PlainModal
{
public:
    PlainModal() { SetModalActive(true); }
    ~PlainModal() { SetModalActive(false); }
    PlainModal(const PlainModal&) = delete;
    PlainModal& operator=(const PlainModal&) = delete;
};

// The window-lifetime rule of the modal dialogs: the window sets the flag when
// it is shown (or created) and clears it when it closes, whatever the state
// was. Keep one as a member; a window destroyed without closing still clears
// what it set.
class WindowModal
{
public:
    WindowModal() = default;
    ~WindowModal() { if (m_set) SetModalActive(false); }
    WindowModal(const WindowModal&) = delete;
    WindowModal& operator=(const WindowModal&) = delete;
    void Set() { SetModalActive(true); m_set = true; }
    void Clear() { SetModalActive(false); m_set = false; }

private:
    bool m_set = false;
};
