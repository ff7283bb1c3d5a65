#pragma once
// Texts of the windows that are read by their rows and filled in through
// TPlatformMessage (PlatformText.h), each a row of the language files.
#include "platform/core/PlatformText.h"

#include <array>

namespace RowTexts {

// The print document window while it lays out a long document.
inline constexpr TPlatformTextRow LayingOutPages{"Print", "Laying out pages", "Laying out pages: %s% done"};
// Asked before a document or link is opened.
inline constexpr TPlatformTextRow ConfirmOpen{"Messages", "Open confirmation", "Do you want to open \"%s\"?"};
// The wallpaper without the calendar could not be written at exit.
inline constexpr TPlatformTextRow WallpaperNotWritten{
    "Messages", "Wallpaper not written",
    "The wallpaper \"%s\" cannot be written: %s. The desktop keeps showing the calendar."};

inline constexpr std::array All{LayingOutPages, ConfirmOpen, WallpaperNotWritten};

} // namespace RowTexts
