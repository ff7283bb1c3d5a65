#pragma once
// The window that tells a sibling program is not installed.
//
// PLACEHOLDER: a plain message box "<name> is not installed." until the
// options and program-information windows bring the real window, which
// offers the sibling's download page and replaces this file.
#include <QString>

void ShowMissingProgramWindow(const QString& siblingName);
