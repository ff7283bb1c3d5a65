#pragma once
// The moments the entry dialogs' tests type and expect, by date and time.
#include "platform/core/TDateTime.h"

inline TDateTime at(int y, int m, int d, int h = 0, int min = 0) { return TDateTime::FromDateTime(y, m, d, h, min); }
