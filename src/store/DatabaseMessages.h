#pragma once
// The message boxes of opening, compacting and backing up database files.
// They do not take ModalActive: they are shown while a command of the
// program is already running.
#include "app/language/Localization_functions.h"
#include "platform/ui/MessageBox.h"

namespace dbmessages {

struct Message
{
    const char* key; // section "Messages"
    const char* english;
    TMsgIcon icon;
};

inline constexpr Message DatabaseNotFound{"Database message1", "Database not found.", TMsgIcon::Warning};
inline constexpr Message OpenedByAnotherUserOnlyOne{
    "Database message10",
    "Database is already opened by another user. Only one user can access the local database at a time.",
    TMsgIcon::Warning};
inline constexpr Message CannotPackInUse{"Database message11",
                                         "Cannot pack database because it is opened by another user.",
                                         TMsgIcon::Error};
inline constexpr Message CannotPack{"Database message12", "Error. Cannot pack database.", TMsgIcon::Error};
inline constexpr Message OpenedByAnotherUser{"Database message13", "Database is already opened by another user.",
                                             TMsgIcon::Warning};

inline void Show(const Message& message)
{
    ShowMessage(MessageText(QString::fromLatin1(message.key), QString::fromLatin1(message.english)), QString(),
                message.icon);
}

} // namespace dbmessages
