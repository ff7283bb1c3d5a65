#pragma once
// Checks that a window shows every text whole and fits its screen: the
// windows are laid out for any font, scale and language, and these checks
// find a control that is narrower than its text needs, or a window that
// reaches past the screen's available area.
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// One line per visible control of window whose text does not fit: labels
// (whole width, or whole height when they wrap), buttons, check boxes, radio
// buttons, group box titles, the tabs of tab bars and the sections of item
// views' headers. Controls inside hidden parents or pages are not looked at;
// show each page (tab) in turn to check it.
QStringList TextFitProblems(QWidget* window);

// Empty when the window's frame lies inside the available area of its
// screen; otherwise says how it does not.
QString ScreenFitProblem(QWidget* window);

// Both checks, as one list (the window is made visible and laid out first).
// Every page of every QTabWidget and QStackedWidget in the window is shown
// in turn, so each page's controls are checked.
QStringList WindowFitProblems(QWidget* window);

} // namespace testsupport
