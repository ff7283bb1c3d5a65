#pragma once
// The program's look and its own painting, in one include: the skin palette
// and element lookup, the window look and ApplySkinToOpenForms, and the
// custom painters.
#include "app/CustomPainting.h"
#include "app/SkinPalette.h"
#include "app/WindowLook.h"
