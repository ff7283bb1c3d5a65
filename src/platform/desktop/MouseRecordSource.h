#pragma once
// Every pointer event of the X display, seen through the RECORD extension:
// the X11 stand-in for a system-wide low-level mouse hook. RECORD needs two
// connections of its own (never Qt's): a data connection that blocks while
// the recorded events stream in, and a control connection that creates the
// recording context and, from another thread, ends the stream.
//
// One object records once: Open and Run on the worker thread, Stop from any
// other thread, Close once the worker has left Run.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <QtGlobal>

#include <functional>

typedef struct _XDisplay Display;

struct MouseRecordConfig
{
    QByteArray displayName;              // empty: the DISPLAY environment variable
    QByteArray extensionName = "RECORD"; // the extension asked for (tests name a missing one)
};

struct PointerRecord
{
    enum class Kind { Press, Release, Motion };
    Kind kind;
    int button; // 1 left, 2 middle, 3 right, 4/5 wheel; 0 for motion
    int rootX;
    int rootY;
    quint32 time; // the X server's millisecond clock, which wraps
};

class MouseRecordSource
{
public:
    using Handler = std::function<void(const PointerRecord&)>;

    explicit MouseRecordSource(MouseRecordConfig config = {});
    ~MouseRecordSource();
    MouseRecordSource(const MouseRecordSource&) = delete;
    MouseRecordSource& operator=(const MouseRecordSource&) = delete;

    // Opens both connections, checks the extension and creates a context for
    // the button and motion events of all clients. False with a reason when
    // anything is missing; whatever was opened is freed by Close.
    [[nodiscard]] bool Open(QString* error);
    // Blocks, calling handler on this thread for each event, until Stop. True
    // when it ended through Stop (also when Stop came first and nothing ran);
    // false with a reason when the server refused to record.
    [[nodiscard]] bool Run(const Handler& handler, QString* error);
    // From another thread: makes Run return, or keeps it from starting.
    void Stop();
    // Frees the context and closes both connections. Only after Run returned
    // (or was never called).
    void Close();

    // True between the server's start of the stream and its end.
    bool IsRecording() const;

private:
    enum class State { Idle, Enabling, Recording, Done };
    friend struct MouseRecordCallback;
    void setState(State state);

    MouseRecordConfig m_config;
    Display* m_control = nullptr;
    Display* m_data = nullptr;
    unsigned long m_context = 0;
    const Handler* m_handler = nullptr;

    // The server ignores a disable that arrives before the enable, which would
    // leave Run blocked for good: Stop waits until the stream has started (or
    // Run gave up) before it sends one.
    mutable QMutex m_mutex;
    QWaitCondition m_stateChanged;
    State m_state = State::Idle;
    bool m_stopRequested = false;
};

// The server's millisecond clock wraps after 49.7 days: the signed distance
// from earlier to later, right across a wrap (as long as they lie less than
// 24.8 days apart).
constexpr qint32 ServerTimeDiff(quint32 later, quint32 earlier)
{
    return qint32(later - earlier);
}
