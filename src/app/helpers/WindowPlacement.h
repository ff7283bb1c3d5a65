#pragma once
// Where the program's windows open: centred over a window when that is
// visible (integer halves, as everywhere in the program), else in the middle
// of the screen.
class QWidget;

void CentreWindowOver(QWidget* window, QWidget* over);
