#pragma once
// A picture drawn by the program on a 16 x 16 grid, scaled to whatever size a
// bar, menu or ribbon asks (so it stays sharp at any screen scale), in the
// palette's button text colour (dimmed when disabled).
#include <QColor>
#include <QIcon>

#include <functional>

class QPainter;

using TIconDrawing = std::function<void(QPainter& painter, const QColor& ink)>;

QIcon DrawnIcon(TIconDrawing draw);
