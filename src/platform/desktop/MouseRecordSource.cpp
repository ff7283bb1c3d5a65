#include "platform/desktop/MouseRecordSource.h"

#include <QMutexLocker>

#include <utility>

// X headers last: their macros (None, Bool, Status...) must not meet Qt's.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

struct MouseRecordCallback
{
    static void intercept(XPointer closure, XRecordInterceptData* data)
    {
        auto* self = reinterpret_cast<MouseRecordSource*>(closure);
        if (data->category == XRecordStartOfData) {
            self->setState(MouseRecordSource::State::Recording);
        } else if (data->category == XRecordFromServer && data->data
                   && data->data_len * 4 >= sizeof(xEvent) && self->m_handler) {
            const auto* event = reinterpret_cast<const xEvent*>(data->data);
            PointerRecord record{};
            switch (event->u.u.type & 0x7F) {
            case ButtonPress: record.kind = PointerRecord::Kind::Press; break;
            case ButtonRelease: record.kind = PointerRecord::Kind::Release; break;
            case MotionNotify: record.kind = PointerRecord::Kind::Motion; break;
            default: XRecordFreeData(data); return;
            }
            record.button = record.kind == PointerRecord::Kind::Motion ? 0 : event->u.u.detail;
            record.rootX = event->u.keyButtonPointer.rootX;
            record.rootY = event->u.keyButtonPointer.rootY;
            record.time = event->u.keyButtonPointer.time;
            (*self->m_handler)(record);
        }
        XRecordFreeData(data);
    }
};

MouseRecordSource::MouseRecordSource(MouseRecordConfig config) : m_config(std::move(config)) {}

MouseRecordSource::~MouseRecordSource() { Close(); }

bool MouseRecordSource::Open(QString* error)
{
    const char* name = m_config.displayName.isEmpty() ? nullptr : m_config.displayName.constData();
    const QString shownName = QString::fromLocal8Bit(name ? name : qgetenv("DISPLAY").constData());
    m_control = XOpenDisplay(name);
    if (m_control) m_data = XOpenDisplay(name);
    if (!m_control || !m_data) {
        *error = QStringLiteral("Cannot open the X display \"%1\".").arg(shownName);
        return false;
    }
    int opcode = 0, firstEvent = 0, firstError = 0, major = 0, minor = 0;
    if (!XQueryExtension(m_control, m_config.extensionName.constData(), &opcode, &firstEvent, &firstError)
        || !XRecordQueryVersion(m_control, &major, &minor)) {
        *error = QStringLiteral("The X display \"%1\" has no %2 extension.")
                     .arg(shownName, QString::fromLatin1(m_config.extensionName));
        return false;
    }
    XRecordRange* range = XRecordAllocRange();
    if (!range) {
        *error = QStringLiteral("Out of memory.");
        return false;
    }
    // ButtonPress, ButtonRelease and MotionNotify are consecutive event codes.
    range->device_events.first = ButtonPress;
    range->device_events.last = MotionNotify;
    XRecordClientSpec clients = XRecordAllClients;
    m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!m_context) {
        *error = QStringLiteral("The X display \"%1\" refused a recording context.").arg(shownName);
        return false;
    }
    // The data connection must find the context on the server.
    XSync(m_control, False);
    return true;
}

bool MouseRecordSource::Run(const Handler& handler, QString* error)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopRequested || !m_context) {
            m_state = State::Done;
            m_stateChanged.wakeAll();
            if (!m_stopRequested) *error = QStringLiteral("Recording was not set up.");
            return m_stopRequested;
        }
        m_state = State::Enabling;
    }
    m_handler = &handler;
    const Status enabled = XRecordEnableContext(m_data, m_context, &MouseRecordCallback::intercept,
                                                reinterpret_cast<XPointer>(this));
    m_handler = nullptr;
    QMutexLocker lock(&m_mutex);
    m_state = State::Done;
    m_stateChanged.wakeAll();
    if (enabled || m_stopRequested) return true;
    *error = QStringLiteral("The X server refused to record pointer events.");
    return false;
}

void MouseRecordSource::Stop()
{
    QMutexLocker lock(&m_mutex);
    if (m_stopRequested) return;
    m_stopRequested = true;
    while (m_state == State::Enabling) m_stateChanged.wait(&m_mutex);
    if (m_state == State::Recording) {
        XRecordDisableContext(m_control, m_context);
        XFlush(m_control);
    }
}

void MouseRecordSource::Close()
{
    if (m_control && m_context) XRecordFreeContext(m_control, m_context);
    m_context = 0;
    if (m_data) XCloseDisplay(m_data);
    if (m_control) XCloseDisplay(m_control);
    m_data = nullptr;
    m_control = nullptr;
}

bool MouseRecordSource::IsRecording() const
{
    QMutexLocker lock(&m_mutex);
    return m_state == State::Recording;
}

void MouseRecordSource::setState(State state)
{
    QMutexLocker lock(&m_mutex);
    m_state = state;
    m_stateChanged.wakeAll();
}
