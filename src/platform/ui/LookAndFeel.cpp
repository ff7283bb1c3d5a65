/*
 * Holds the shared look settings, created on first use, and derives the painted skin's name from
 * them.
 */
#include "platform/ui/LookAndFeel.h"

TcxLookAndFeelController& LookAndFeelController()
{
    static TcxLookAndFeelController controller;
    return controller;
}

QString PaintingSkinName()
{
    const TcxLookAndFeelController& c = LookAndFeelController();
    return c.NativeStyle ? NativePaintingSkinName : c.SkinName;
}
