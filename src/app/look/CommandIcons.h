#pragma once
// Pictures of the program's commands. Standard commands take theirs from the
// freedesktop icon theme by their standard names, so they match the desktop;
// a complete theme shipped with the program (breeze) is the fallback, so that
// every command has a picture on any desktop, also where the desktop sets no
// theme at all. Commands that have no standard name (the interface styles,
// the sibling programs) get pictures drawn here.
#include <QIcon>
#include <QString>

class QObject;

// The theme the program falls back on; call once after the application exists.
void UseProgramIconTheme();

// The picture of a command, by the object name of its action; null for a
// command that has none (its bar button then shows its caption).
QIcon CommandIcon(const QString& commandName);

// Gives every action under root that has no picture yet the one of its command.
void SetCommandIcons(QObject* root);
