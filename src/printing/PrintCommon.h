#pragma once
// What the calendar's print jobs share: the printer dialog, which tests
// answer through a hook, and the choice of a PDF file when the system has no
// printer at all.
#include <QString>
#include <functional>

class QPrintDialog;
class QPrinter;
class QWidget;

// Qt's printer dialog as the program shows it: kept whole on the screen also
// when the user expands it ("Options >>").
void PreparePrinterDialog(QPrintDialog& dialog);

// Shows the printer dialog for the printer; true when the user confirmed it.
// While PrinterDialogHook is set it answers instead of a real dialog.
bool RunPrinterDialog(QPrinter& printer, QWidget* owner);
extern std::function<bool(QPrinter& printer, QWidget* owner)> PrinterDialogHook;

// Whether the system offers any printer. While InstalledPrintersHook is set it
// answers instead of the print system.
bool PrinterInstalled();
extern std::function<bool()> InstalledPrintersHook;

// With no printer installed, the printer is turned into a PDF file in the
// user's documents folder (named after the job) so the printer dialog opens on
// "Print to File"; with one installed it is left alone.
void PreferPdfWithoutPrinter(QPrinter& printer, const QString& fileBaseName);
