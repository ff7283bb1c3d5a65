#pragma once
// The program started in the test's own process (StartProgram), on folders of
// the test's own: what the tests of a running program share.
#include "app/frame/SplashScreenForm.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/PopupMenuControlsForm.h"
#include "mainwindow/MainForm.h"
#include "options/OptionsForm.h"
#include "platform/shell/SingleInstance.h"
#include "platform/ui/MessageBox.h"
#include "program/Startup.h"
#include "richtext/RichTextActions.h"
#include "store/Databases.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

namespace programtest {

inline const QStringList FullCreationOrder = {"SplashScreenFrm", "OptionsFrm",        "DatabasesDM",
                                              "MainFrm",         "RichTextActionsDM", "PopupMenuControlsFrm"};

// Points XDG_RUNTIME_DIR at a private temporary folder, so instance sockets of
// tests running side by side (and of a real running program) never meet.
class ScopedRuntimeDir
{
public:
    ScopedRuntimeDir() : m_had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), m_old(qgetenv("XDG_RUNTIME_DIR"))
    {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    }
    ~ScopedRuntimeDir()
    {
        if (m_had) qputenv("XDG_RUNTIME_DIR", m_old); else qunsetenv("XDG_RUNTIME_DIR");
    }
    QString path() const { return m_dir.path(); }
    QString socketPath() const { return path() + "/" + InstanceSocketName; }

private:
    QTemporaryDir m_dir;
    bool m_had;
    QByteArray m_old;
};

// Every global pointer cleared and none of the start-up windows still around.
inline bool noLongLivedObjectLeft()
{
    if (SplashScreenFrm || OptionsFrm || DatabasesDM || MainFrm || RichTextActionsDM || PopupMenuControlsFrm)
        return false;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (FullCreationOrder.contains(w->objectName())) return false;
    return true;
}

// The texts of the boxes shown so far, in order, without the mouse hook's
// watchdog: it tells on its own clock that the desktop's clicks cannot be
// watched (no X11 display, or a machine too busy for the hook's first
// report), whatever the test is doing at the time, in English or in the
// language the test has switched to since.
inline QStringList shownTexts(const MessageAnswerer& answers)
{
    const QStringList watchdog = {MessageText(TText::CannotMonitorMouse), EnglishText(TText::CannotMonitorMouse)};
    QStringList texts;
    for (const MessageAnswerer::Record& box : answers.Shown())
        if (!watchdog.contains(box.text)) texts << box.text;
    return texts;
}

} // namespace programtest
