#pragma once
// The X display of Qt's own connection (Qt declares Display; no X header here).
#include <QGuiApplication>

// Null without an application, or where it does not run on X11.
inline Display* ApplicationX11Display()
{
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}
