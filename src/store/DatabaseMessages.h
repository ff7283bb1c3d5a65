#pragma once
// The message boxes of opening, compacting and backing up database files.
// They do not take ModalActive: they are shown while a command of the
// program is already running.
#include "app/language/LocalizationFunctions.h"
#include "platform/ui/MessageBox.h"

namespace dbmessages {

struct Message
{
    TText text; // section "Messages"
    TMsgIcon icon;
};

inline constexpr Message DatabaseNotFound{TText::DatabaseNotFound, TMsgIcon::Warning};
inline constexpr Message OpenedByAnotherUserOnlyOne{TText::DatabaseInUseOnlyOneUser, TMsgIcon::Warning};
inline constexpr Message CannotPackInUse{TText::CannotPackInUse, TMsgIcon::Error};
inline constexpr Message CannotPack{TText::CannotPack, TMsgIcon::Error};
inline constexpr Message CannotPackDiskFull{TText::CannotPackDiskFull, TMsgIcon::Error};
inline constexpr Message OpenedByAnotherUser{TText::DatabaseInUse, TMsgIcon::Warning};

inline void Show(const Message& message) { ShowMessage(MessageText(message.text), QString(), message.icon); }

} // namespace dbmessages
