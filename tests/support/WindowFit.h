#pragma once
// Checks that a window shows every text whole and fits its screen: the
// windows are laid out for any font, scale and language, and these checks
// find a control that is narrower than its text needs, or a window that
// reaches past the screen's available area.
#include <QString>
#include <QList>
#include <QStringList>
#include <QPair>
#include <QRect>

class QWidget;

namespace testsupport {

// One line per visible control of window whose text does not fit: labels
// (whole width, or whole height when they wrap), buttons, check boxes, radio
// buttons, group box titles, the tabs of tab bars and the sections of item
// views' headers. Controls inside hidden parents or pages are not looked at;
// show each page (tab) in turn to check it.
QStringList TextFitProblems(QWidget* window);

// The window's frame on the screen as the window manager last reported its
// widths (QWindow::frameMargins). QWidget::frameGeometry() keeps the widths
// read at the widget's last move or resize, which under X11 may have been
// read while the frame was still being put on.
QRect ShownFrame(const QWidget* window);

// Empty when the window's frame lies inside the available area of its
// screen; otherwise says how it does not.
QString ScreenFitProblem(QWidget* window);

// One line per way the window fails a keyboard user, on each page (tab) of
// it in turn:
// - the Tab chain (walked from the first control as Qt's Tab walks it, and
//   again with real Tab presses, which find a control that keeps the focus)
//   misses a visible, enabled control that takes focus, or goes against
//   reading order: top to bottom, and left to right within a row. Controls
//   are compared as the nearest containers (group boxes, frames, pages)
//   that hold each of them, so a column of controls inside one box is read
//   whole before the box beside it;
// - two visible controls (labels with a buddy, buttons, check boxes, radio
//   buttons, group box titles, tabs) share a mnemonic letter (&X);
// - a label shows a mnemonic but has no buddy (its "&" would show as it is
//   and its key do nothing); a label set to plain text on purpose shows its
//   "&" as a character and is left out.
// How a window's grids are read: by rows, or column by column for a window
// laid out in columns (its test says why). The check boxes of a grid may go
// by columns in either (a list of choices set in columns).
enum class TReadingOrder { Rows, Columns };
QStringList KeyboardProblems(QWidget* window, TReadingOrder order = TReadingOrder::Rows);

// The Tab chain of the window's page now shown, from its first control.
QList<QWidget*> TabChain(QWidget* window);

// One line per scrolling area of the window (a QScrollArea holding a page,
// not an item view or a text box, which scroll by nature) that shows a
// scroll bar it need not: a horizontal one at all, a vertical one while the
// window's frame is lower than the available area of its screen.
QStringList ScrollBarProblems(QWidget* window);

// The texts the window shows the user, each with where it is: its title,
// the texts of labels, buttons, group boxes, tabs, combo box items, item
// view headers and the items of small lists, placeholder texts, tool tips,
// and the texts and tool tips of its menus, tool bars and their commands.
// Looks at the page now shown only.
QList<QPair<QString, QString>> ShownTexts(QWidget* window);

// One line per text of ShownTexts, on every page, holding a word in Latin
// letters (two or more) that is no word of `allowed` (names, format codes;
// compared without regard to case) nor of a font family's name. Paths,
// addresses and file names ("/", "\\", "@", "_" in a word) are left out.
QStringList LatinWordProblems(QWidget* window, const QStringList& allowed);

// TextFitProblems, ScreenFitProblem and ScrollBarProblems, as one list (the
// window is made visible and laid out first).
// Every page of every QTabWidget and QStackedWidget in the window is shown
// in turn, so each page's controls are checked.
QStringList WindowFitProblems(QWidget* window);

} // namespace testsupport
