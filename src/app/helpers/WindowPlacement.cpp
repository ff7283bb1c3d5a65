#include "app/helpers/WindowPlacement.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace {

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

// Squared distance between two rectangles (0 when they touch or overlap).
qint64 distance(const QRect& a, const QRect& b)
{
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

// The widths of the frame the window manager put around a window.
QMargins frameOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle && window->isWindow() ? handle->frameMargins() : QMargins();
}

// Watches a window after it shows and fits it again when its frame has
// changed (the window manager put it on): at a move or resize, and on a short
// poll besides, since a frame put on without moving the window sends no event.
// A busy machine or a slow window manager may frame a window seconds after it
// shows, so the watch lasts until the frame has held for two seconds, or a
// minute without any (no window manager frames it). Resizes of the user's or
// the program's own are left alone.
class TFrameWatch : public QObject
{
public:
    TFrameWatch(QWidget* window, std::function<void()> fit)
        : QObject(window), m_window(window), m_fit(std::move(fit)), m_frame(frameOf(window))
    {
        window->installEventFilter(this);
        m_held.start();
        m_watched.start();
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] { tick(); });
        poll->start(100);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) refit();
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr qint64 HeldMs = 2000;
    static constexpr qint64 GiveUpMs = 60000;

    void tick()
    {
        refit();
        const bool framed = !m_frame.isNull();
        if (!m_window->isVisible() || (framed && m_held.elapsed() >= HeldMs) || m_watched.elapsed() >= GiveUpMs)
            deleteLater();
    }

    void refit()
    {
        const QMargins frame = frameOf(m_window);
        if (m_fitting || frame == m_frame) return;
        m_frame = frame;
        m_held.restart();
        m_fitting = true;
        m_fit();
        m_fitting = false;
    }

    QWidget* m_window;
    std::function<void()> m_fit;
    QMargins m_frame;
    QElapsedTimer m_held;    // since the frame last changed
    QElapsedTimer m_watched; // since the window showed
    bool m_fitting = false;
};

// Fits its window onto the screen once the event loop has laid out a change
// of its size. Moves are the user's own and left alone.
class TScreenKeeper : public QObject
{
public:
    explicit TScreenKeeper(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && !m_queued
            && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                m_queued = false;
                if (m_window->isVisible() && !m_window->isMaximized()) FitWindowToScreen(m_window);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    bool m_queued = false;
};

} // namespace

QRect WindowFrame(const QWidget* window)
{
    // The platform window reads the frame's widths afresh whenever the window
    // manager changes them.
    if (window->isWindow() && window->windowHandle()) return window->geometry().marginsAdded(frameOf(window));
    return window->frameGeometry();
}

void KeepOnScreen(QWidget* window)
{
    for (QObject* child : window->children())
        if (dynamic_cast<TScreenKeeper*>(child)) return;
    new TScreenKeeper(window);
}

void RefitWhenFramed(QWidget* window, std::function<void()> fit)
{
    // One watch at a time: a window shown again replaces the last one.
    for (QObject* child : window->children())
        if (auto* old = dynamic_cast<TFrameWatch*>(child)) delete old;
    new TFrameWatch(window, std::move(fit));
}

QRect FitRectOntoScreens(const QRect& rect, const QList<QRect>& areas)
{
    if (areas.isEmpty()) return rect;
    for (const QRect& area : areas)
        if (area.contains(rect)) return rect;
    // The area holding most of the rectangle, else the nearest.
    const QRect* best = nullptr;
    qint64 bestOverlap = 0, bestDistance = LLONG_MAX;
    for (const QRect& area : areas) {
        const QRect common = area.intersected(rect);
        const qint64 overlap = qint64(common.width()) * common.height();
        const qint64 away = distance(area, rect);
        if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && away < bestDistance)) {
            best = &area;
            bestOverlap = overlap;
            bestDistance = away;
        }
    }
    QRect fitted(rect.topLeft(), rect.size().boundedTo(best->size()));
    fitted.moveLeft(std::clamp(fitted.left(), best->left(), best->right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), best->top(), best->bottom() - fitted.height() + 1));
    return fitted;
}

void FitWindowToScreen(QWidget* window)
{
    const QRect frame = WindowFrame(window);
    const QRect fitted = FitRectOntoScreens(frame, availableAreas());
    if (fitted == frame) return;
    // The frame (title bar, borders) stays around the client area.
    const QSize border = frame.size() - window->size();
    const QSize client = fitted.size() - border;
    if (client.width() < window->minimumWidth() || client.height() < window->minimumHeight())
        window->setMinimumSize(window->minimumSize().boundedTo(client));
    window->resize(client);
    window->move(fitted.topLeft());
}

void CentreWindowOver(QWidget* window, QWidget* over)
{
    const QSize size = WindowFrame(window).size();
    QRect area;
    if (over && over->isVisible()) {
        area = WindowFrame(over);
    } else {
        const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->availableGeometry();
    }
    window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    FitWindowToScreen(window);
}

QScrollArea* MakeScrollingContents(QWidget* window, QWidget* contents)
{
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("%1ScrollArea").arg(window->objectName()));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The page scrolls under the mouse wheel; Tab goes to the controls, never
    // to the area itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(contents);
    return scroll;
}

void SizeScrollingWindow(QWidget* window, QScrollArea* scroll, QSize least)
{
    QLayout* layout = window->layout();
    QWidget* contents = scroll->widget();
    if (!layout || !contents) return;
    // The window's layout with the contents whole: a scroll area by itself
    // asks for a few lines only.
    contents->setMinimumSize(0, 0);
    contents->adjustSize();
    const QSize whole = contents->sizeHint().expandedTo(contents->minimumSizeHint());
    // The contents never grow lower than their whole height: where the
    // window is lower they scroll, rather than being squeezed and cut off
    // with no scroll bar to reach the rest. Across, they may narrow to their
    // least width.
    contents->setMinimumSize(contents->minimumSizeHint().width(), whole.height());
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The layouts between the scroll area and the window (a tab widget's
    // pages) take its new size now, not once their events come. A widget
    // without a layout of its own (a tab widget) tells its parent's layout
    // of its new sizes only at its next layout event, and while the window
    // shows that layout would meanwhile go by the sizes it last read.
    const auto relayout = [&] {
        for (QWidget* w = scroll->parentWidget(); w && w != window; w = w->parentWidget()) {
            if (QLayout* inner = w->layout()) {
                inner->invalidate();
                inner->activate();
            }
            w->updateGeometry();
        }
        layout->invalidate();
        layout->activate();
    };
    scroll->setMinimumSize(whole);
    relayout();
    QSize wanted = layout->totalSizeHint().expandedTo(layout->totalMinimumSize());
    scroll->setMinimumSize(0, 0);
    relayout();
    if (const QScreen* screen = window->screen()) {
        const QSize frame = window->isVisible() ? WindowFrame(window).size() - window->size() : QSize();
        const QSize room = screen->availableGeometry().size() - frame;
        // A scroll bar takes its room beside (or below) the contents. It is
        // added to what the contents need, not to `least`: a size the window
        // had before (its scroll bar's room included) would otherwise grow by
        // a bar's width at every fitting.
        const int bar = std::max(scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll),
                                 scroll->verticalScrollBar()->sizeHint().width());
        const QSize asked = wanted.expandedTo(least);
        if (asked.height() > room.height()) wanted.rwidth() += bar;
        if (asked.width() > room.width()) wanted.rheight() += bar;
        wanted = wanted.expandedTo(least).boundedTo(room);
    } else {
        wanted = wanted.expandedTo(least);
    }
    window->setFixedSize(wanted);
}
