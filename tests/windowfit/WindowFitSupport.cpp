#include "WindowFitSupport.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace windowfit {

bool ServerHasItWhereQtSays(const QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->windowHandle()) return true; // no X server to ask
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    const auto free = [](void* reply) { std::free(reply); };
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr), free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(free)> place(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr),
        free);
    if (!place) return false;
    // The server counts device pixels; Qt's logical ones may round apart by one.
    const qreal ratio = window->devicePixelRatioF();
    const QPoint server(qRound(place->dst_x / ratio), qRound(place->dst_y / ratio));
    return (server - window->geometry().topLeft()).manhattanLength() <= 2;
}

} // namespace windowfit
