#pragma once
// Tells that a sibling program is not installed: a plain message box
// "<name> is not installed.".
#include <QString>

void ShowMissingProgramWindow(const QString& siblingName);
