#include "app/frame/StandardException.h"

#include "platform/database/DatabaseError.h"
#include "platform/registry/RegistryError.h"
#include "platform/ui/MessageBox.h"

void ShowException(const std::exception& e)
{
    QString text;
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e))
        text = db->Message();
    else if (const auto* reg = dynamic_cast<const ERegistryException*>(&e)) {
        // The settings store has told the user about this file and problem once already.
        if (reg->Reported()) return;
        text = reg->Message();
    }
    else
        text = QString::fromUtf8(e.what());
    if (!text.isEmpty() && !text.endsWith('.')) text += '.';
    ShowMessage(text, QString(), TMsgIcon::Error);
}
