#pragma once
// Small helpers the entry windows share.
#include "app/language/LocalizationFunctions.h"

#include <QApplication>
#include <QString>
#include <QWidget>

// A text of the language file; `english` (else the key itself) where the file
// has none.
inline QString FormText(const char* section, const char* key, const char* english = nullptr)
{
    return Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english ? english : key));
}

// The main window; null before it is made and after it is gone.
inline QWidget* FindMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"MainFrm") return w;
    return nullptr;
}
