#pragma once
// The maker's sibling programs Pellmarch and Dunmarrow, started from the
// program file each of them records in its own settings key (value "File"),
// which this program only reads: "\Software\Velmora\PellmarchPro", then
// "\Software\Velmora\PellmarchLite" for the two editions of Pellmarch, and
// "\Software\Velmora\Dunmarrow".
#include <QString>

enum class TSiblingProgram { Pellmarch, Dunmarrow };

// True when a program file was found and started (not waited for). Only an
// executable regular file (a link to one counts) is started, as itself, with
// no arguments and never through a shell; anything else counts as not
// installed, and the next key is tried.
bool LaunchPellmarch();
bool LaunchDunmarrow();

// The name the user knows the sibling by: "Pellmarch" or "Dunmarrow".
QString SiblingProgramName(TSiblingProgram sibling);

// The sibling commands of the main window: starts the sibling, or opens the
// window that tells it is missing.
void OpenSiblingProgram(TSiblingProgram sibling);
