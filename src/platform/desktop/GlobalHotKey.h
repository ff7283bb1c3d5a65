#pragma once
// System-wide hot keys on X11: a key with its modifiers is grabbed on the root
// window (also with CapsLock and NumLock on, which would otherwise change the
// match) and its presses arrive through a native event filter on Qt's own X
// connection. Keys are given as Windows virtual-key codes with MOD_* flags, as
// the settings describe them. Without an X11 display (offscreen, Wayland) no
// hot key is available; nothing fails. Main thread only.
#include <QList>
#include <QObject>
#include <QString>

// Modifier flags and key codes as the settings describe them.
inline constexpr unsigned MOD_ALT = 0x0001;
inline constexpr unsigned MOD_CONTROL = 0x0002;
inline constexpr unsigned MOD_SHIFT = 0x0004;
inline constexpr unsigned MOD_WIN = 0x0008;
inline constexpr unsigned VK_F1 = 0x70; // VK_F1 .. VK_F12 are 0x70 .. 0x7B

enum class THotKeyResult {
    Registered,
    Taken,       // another program holds the key
    UnknownKey,  // no such key on this keyboard, or a code we do not map
    Unavailable, // no X11 display
};

// A process-wide atom for a name: the same name gives the same non-zero
// number for the life of the process, in the range of string atoms.
quint16 GlobalAddAtom(const QString& name);

class GlobalHotKeys : public QObject
{
    Q_OBJECT
public:
    static GlobalHotKeys& Instance();

    // Grabs the key for id. Virtual keys mapped: F1..F12, digits, capital letters.
    THotKeyResult Register(int id, unsigned modifiers, unsigned virtualKey);
    // Grabs the key for id in place of the keys id holds now. They are released
    // only once the new key is held: when it cannot be grabbed, they stay.
    THotKeyResult Replace(int id, unsigned modifiers, unsigned virtualKey);
    // Releases every key grabbed for id; false when there was none.
    bool Unregister(int id);

Q_SIGNALS:
    void Pressed(int id);

private:
    GlobalHotKeys() = default;
    class Filter;
    struct Grab
    {
        int id;
        unsigned keycode;
        unsigned modifiers; // X modifier mask without the lock modifiers
        unsigned long root;
    };
    bool Matches(unsigned long window, unsigned keycode, unsigned state, int* id) const;
    THotKeyResult GrabKey(int id, unsigned modifiers, unsigned virtualKey);
    void Release(const QList<Grab>& released);
    QList<Grab> m_grabs;
    Filter* m_filter = nullptr;
    unsigned m_lockMask = 0; // CapsLock and NumLock as X modifier bits
};

// Test hook. While one exists, Register, Replace and Unregister only record
// the call (Replace as a registering one), and Register and Replace return the
// result set here (Registered by default).
class HotKeyRecorder
{
public:
    struct Call
    {
        bool registering;
        int id;
        unsigned modifiers;
        unsigned virtualKey;
    };
    HotKeyRecorder();
    ~HotKeyRecorder();
    HotKeyRecorder(const HotKeyRecorder&) = delete;
    HotKeyRecorder& operator=(const HotKeyRecorder&) = delete;

    void SetResult(THotKeyResult result) { m_result = result; }
    const QList<Call>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

    static HotKeyRecorder* Active();
    THotKeyResult Take(const Call& call);

private:
    QList<Call> m_calls;
    THotKeyResult m_result = THotKeyResult::Registered;
};
