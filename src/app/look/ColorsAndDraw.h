#pragma once
// The program's look and its own painting, in one include: the skin palette
// and element lookup, the window look and ApplySkinToOpenForms, and the
// custom painters.
#include "app/look/CustomPainting.h"
#include "app/look/SkinPalette.h"
#include "app/look/WindowLook.h"
