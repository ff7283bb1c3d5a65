#pragma once
// Automatic menu accelerators. On each menu level, every item whose caption has
// no "&" gets one before the first character of its caption that is neither
// excluded (blank and punctuation: . ; , : ( ) " / \ < > ! ? [ ] ’ - + * =)
// nor already given to an earlier item of the level; letters compare without
// case. Items that carry their own "&" keep it and reserve nothing. Sub-menus
// get their own letters; the Language menu is left alone.
#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

void AssignAccelerators(const QList<QAction*>& items);
void AssignAccelerators(QMenu* menu);
void AssignAccelerators(QMenuBar* menuBar);

// Whether a character may never be an accelerator.
bool IsExcludedAccelerator(QChar c);
