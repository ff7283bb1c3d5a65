#pragma once
// The bars a user may arrange in a window, and their layout kept in the
// settings file between runs: which bars show, their order (and dock area in
// a QMainWindow), the commands each holds (by the actions' objectName) and
// where a group begins, plus the bars the user made.
//
//   TToolbarOwner bars{this, {standardBar, formatBar}, addBarToRow};
//   LoadToolbarLayout(bars, ProductSubKey("CalendarForm\\Toolbars"), allActions);
//   ...
//   SaveToolbarLayout(bars, ProductSubKey("CalendarForm\\Toolbars"));
//
// The first time a bar is seen by any function here, its actions are taken
// as its built-in contents: Reset returns to them, and a layout that cannot
// be read leaves them in place.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

struct TToolbarOwner
{
    QWidget* Window = nullptr;
    // The built-in bars, each with a unique objectName, in their order.
    QList<QToolBar*> Bars;
    // Places a new empty bar the user made (named `caption`) in the window and
    // returns it; empty: a QMainWindow gets it in its top area, any other
    // window cannot make bars (New is not offered).
    std::function<QToolBar*(const QString& caption)> AddBar;
    // Bars among Bars whose commands are kept but whose visibility belongs
    // to something else (a quick access toolbar follows its ribbon); the
    // customising window offers them as places for commands only.
    QList<QToolBar*> ContentsOnly;
};

// A QMainWindow's own bars: its direct QToolBar children with an objectName,
// except those marked with SetToolbarCustomizable(bar, false).
TToolbarOwner MainWindowToolbars(QMainWindow& window);
void SetToolbarCustomizable(QToolBar* bar, bool customizable);

// The built-in bars followed by the bars the user made, in their order.
QList<QToolBar*> OwnerToolbars(const TToolbarOwner& owner);
bool IsUserToolbar(const QToolBar* bar);
// Adds to a bars' popup menu one checked item per bar, which shows or hides
// it; the contents-only bars are left out, and a bar fixed() holds stays
// shown (its item is disabled).
void AddToolbarToggles(QMenu* menu, const TToolbarOwner& owner, const QToolBar* fixed = nullptr);
// Makes a user bar through owner.AddBar (nullptr when the owner cannot).
QToolBar* AddUserToolbar(const TToolbarOwner& owner, const QString& caption);
bool CanAddUserToolbars(const TToolbarOwner& owner);
// A bar's commands by objectName, "-" where a group begins; setting them
// looks the names up among knownActions and drops unknown ones.
QStringList ToolbarItems(const QToolBar* bar);
void SetToolbarItems(QToolBar* bar, const QStringList& items, const QList<QAction*>& knownActions);
// The built-in contents of a bar ("-" stands for a group start).
QStringList BuiltInToolbarItems(QToolBar* bar);
// Puts a built-in bar back to its built-in contents.
void ResetToolbar(QToolBar* bar);

// Writes the layout under registryPath (replacing what was there); false when
// the settings could not be written, with the reason in *error (showing it is
// the caller's part). *error stays empty when the settings store has told the
// user already (a key it cannot create).
bool SaveToolbarLayout(const TToolbarOwner& owner, const QString& registryPath, QString* error = nullptr);
// The same write for a caller inside a settings saver: false only when a key
// could not be created (the store has told why); a failed save throws the
// store's own ERegistryException, which knows whether it was told already.
bool StoreToolbarLayout(const TToolbarOwner& owner, const QString& registryPath);
// Applies the stored layout; commands are looked up among knownActions by
// objectName (unknown ones are skipped). A missing, damaged or other-version
// layout changes nothing and returns false.
bool LoadToolbarLayout(const TToolbarOwner& owner, const QString& registryPath,
                       const QList<QAction*>& knownActions);

bool SaveToolbarLayout(QMainWindow& window, const QString& registryPath);
bool LoadToolbarLayout(QMainWindow& window, const QString& registryPath, const QList<QAction*>& knownActions);
