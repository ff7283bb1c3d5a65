#include "app/frame/StandardException.h"

#include "platform/database/DatabaseError.h"
#include "platform/registry/RegistryError.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>

namespace {

std::function<QString()>& diskFullText()
{
    static std::function<QString()> text;
    return text;
}

} // namespace

void SetDiskFullExceptionText(std::function<QString()> text) { diskFullText() = std::move(text); }

void ShowException(const std::exception& e)
{
    QString text;
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e)) {
        // The statement is for whoever reads the log, not for the box.
        if (!db->Statement().isEmpty())
            std::fprintf(stderr, "%s\n  in: %s\n", qUtf8Printable(db->Message()), qUtf8Printable(db->Statement()));
        text = db->DiskFull() && diskFullText() ? diskFullText()() : db->Message();
    } else if (const auto* reg = dynamic_cast<const ERegistryException*>(&e)) {
        // The settings store has told the user about this file and problem once already.
        if (reg->Reported()) return;
        text = reg->Message();
    }
    else
        text = QString::fromUtf8(e.what());
    if (!text.isEmpty() && !text.endsWith('.')) text += '.';
    ShowMessage(text, QString(), TMsgIcon::Error);
}
