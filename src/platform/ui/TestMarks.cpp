#include "platform/ui/TestMarks.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace testmarks {

namespace {

// Removes itself at the widget's first paint and writes the mark after it.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget* widget, const char* name) : QObject(widget), m_name(name) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            Write(m_name);
            deleteLater();
        }
        return false;
    }

private:
    const char* m_name;
};

} // namespace

bool Wanted(QByteArrayView name)
{
    const QByteArray listed = qgetenv("MORVANTA_TEST_MARKS");
    if (listed.isEmpty()) return false;
    for (const QByteArray& entry : listed.split(','))
        if (QByteArrayView(entry.trimmed()) == name) return true;
    return false;
}

void Write(const char* name)
{
    if (!Wanted(name)) return;
    QTimer::singleShot(0, [name] {
        std::fprintf(stderr, "%s\n", name);
        std::fflush(stderr);
    });
}

void AfterNextPaint(QWidget* widget, const char* name)
{
    if (widget && Wanted(name)) new PaintWatch(widget, name);
}

} // namespace testmarks
