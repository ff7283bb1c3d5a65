#pragma once
// Harnesses of readers that build documents: documents need fonts, and fonts
// need the application object, made once on the offscreen platform.
#include <QGuiApplication>

inline void EnsureFuzzGuiApplication()
{
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}
