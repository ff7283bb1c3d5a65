#pragma once
// The colours of the wallpaper tests' desktop and of the quarters of their
// pictures.
#include <QColor>

inline const QColor Desk(10, 20, 30);
inline const QColor Red(255, 0, 0), Blue(0, 0, 255), Green(0, 255, 0), Yellow(255, 255, 0);
