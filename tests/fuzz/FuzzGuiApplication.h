#pragma once
// Harnesses of readers that build documents: documents need fonts, and fonts
// need the application object, made once on the offscreen platform.
#include <QGuiApplication>
#include <QTemporaryDir>

inline void EnsureFuzzGuiApplication()
{
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Without a session folder Qt would make one under /tmp and leave it.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            static QTemporaryDir runtime; // removed when the program ends
            if (runtime.isValid()) qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        }
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}
