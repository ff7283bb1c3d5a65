#pragma once
// What the note layer tells the user, as rows of the language files (section
// "Messages"); "%s" marks each value.
#include "platform/core/PlatformText.h"

#include <array>

namespace NoteTexts {

inline constexpr TPlatformTextRow CannotWrite{"Messages", "Note file not written", "Cannot write \"%s\": %s"};

// Every text of the layer, for the language files.
inline constexpr std::array All{CannotWrite};

} // namespace NoteTexts
