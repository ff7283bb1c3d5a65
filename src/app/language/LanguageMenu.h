#pragma once
// The Language menu and switching the interface language. The language files
// are "Language/<name>.mrln" in the program folder; the menu shows one
// checkable item per file, named without the extension.
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

// The folder of the language files.
QString LanguageFolder();
// The names of the language files present, sorted without regard to case.
// Only regular files (or links to one) count: a FIFO or device is never listed.
QStringList ListLanguageNames();
// The path of a language file ("<folder>/Language/<name>.mrln"), not checked.
QString LanguageFilePath(const QString& name);

// Fills menu with one checkable item per language file (exclusive, all may be
// unchecked), each calling LanguageItemClick, and chooses the saved language:
// English when none is saved; a saved name that is not one of the listed files
// gives the "Cannot find the ... file." box and English, which is then saved.
// With apply, stores the name in LanguageName and loads the language. The menu
// is remembered as the Language menu, which AssignAccelerators leaves alone.
void BuildLanguageMenu(QMenu* menu, bool apply = true);

// The menu that BuildLanguageMenu filled last, or null once it is destroyed.
QMenu* LanguageMenu();

// A Language menu item was chosen: loads its language, or, when its file has
// gone, shows the box and falls back to English; saves the name either way.
void LanguageItemClick(QAction* item);

// Replaces LanguageFile by a reader of path (a missing file, or one that is not
// a regular file, reads as empty; the reader never waits on a FIFO or device),
// makes the locale of the file's language the default (UseLanguageLocale), and
// runs Localize of the open windows in their fixed order. A file that is
// neither Unicode nor valid UTF-8 is read in the code page of UserLocale().
void LoadLanguage(const QString& path);
