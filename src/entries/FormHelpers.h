#pragma once
// Small helpers the entry windows share.
#include <QApplication>
#include <QString>
#include <QWidget>

// The main window; null before it is made and after it is gone.
inline QWidget* FindMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"MainFrm") return w;
    return nullptr;
}
