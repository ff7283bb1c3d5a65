#pragma once
// What the calendar's print jobs share: the printer dialog, which tests
// answer through a hook, and the choice of a PDF file when the system has no
// printer at all.
#include <QString>
#include <QtGlobal>
#include <functional>

class QPrintDialog;
class QPrinter;
class QWidget;

// Qt's printer dialog as the program shows it: kept whole on the screen also
// when the user expands it ("Options >>").
void PreparePrinterDialog(QPrintDialog& dialog);

// Shows the printer dialog for the printer; true when the user confirmed it.
// While PrinterDialogHook is set it answers instead of a real dialog (the
// print document window's printer dialog too).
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

// Keeps the program answering while a print job works on the main thread:
// the job calls Tick() between its steps, and about every AnsweringSliceMs
// the events waiting meanwhile run (paints, the progress bar, a click on
// Cancel). Tick() returns false once Cancel() was called, and the job then
// stops.
extern int AnsweringSliceMs; // 25; tests set 0 to have the events run at every step
class TAnsweringWork
{
public:
    TAnsweringWork();
    bool Tick();
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }
    // Whether a job is between its start and its end (Begin/End below).
    bool Running() const { return m_running; }
    void Begin();
    void End() { m_running = false; }

private:
    qint64 m_lastEvents = 0; // ms on the monotonic clock
    bool m_cancelled = false;
    bool m_running = false;
};
