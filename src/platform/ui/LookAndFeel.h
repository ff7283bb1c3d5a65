#pragma once
// The program-wide look: the chosen skin and whether the system's native
// colours are used instead. The options window presents this object as its
// look-and-feel controller; the main window's colour commands change it and
// every look routine reads it.
#include "platform/ui/Skins.h"

#include <QString>

class TcxLookAndFeelController
{
public:
    QString SkinName = DefaultSkinName;
    bool NativeStyle = false;
};

// The one controller of the program (main thread only).
TcxLookAndFeelController& LookAndFeelController();

// The skin whose elements the program paints: the current skin, or the fixed
// native painting skin while native colours are on.
QString PaintingSkinName();
