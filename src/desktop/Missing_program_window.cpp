#include "desktop/Missing_program_window.h"

#include "app/frame/ModalActive.h"
#include "platform/ui/MessageBox.h"

void ShowMissingProgramWindow(const QString& siblingName)
{
    // The missing-program window holds ModalActive while it is up.
    PlainModal modal;
    ShowMessage(QStringLiteral("%1 is not installed.").arg(siblingName), QString(), TMsgIcon::Information);
}
