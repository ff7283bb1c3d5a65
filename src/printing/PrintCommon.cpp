/*
 * Shows the printer dialog, falls back to a PDF file where no printer exists, and keeps the
 * program responsive during long work. A job brackets its steps with Begin() and End(), and calls
 * Tick() between them until that returns false.
 */
#include "printing/PrintCommon.h"

#include "app/helpers/WindowPlacement.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

std::function<bool(QPrinter&, QWidget*)> PrinterDialogHook;
std::function<bool()> InstalledPrintersHook;

void PreparePrinterDialog(QPrintDialog& dialog) { KeepOnScreen(&dialog); }

bool RunPrinterDialog(QPrinter& printer, QWidget* owner)
{
    if (PrinterDialogHook) return PrinterDialogHook(printer, owner);
    QPrintDialog dialog(&printer, owner);
    PreparePrinterDialog(dialog);
    // One page is all a calendar sheet is: no page range to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

bool PrinterInstalled()
{
    if (InstalledPrintersHook) return InstalledPrintersHook();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void PreferPdfWithoutPrinter(QPrinter& printer, const QString& fileBaseName)
{
    if (PrinterInstalled()) return;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location may come back empty or name a folder that does not exist; the home
    // folder stands in then.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(folder).filePath(fileBaseName + QStringLiteral(".pdf")));
}

int AnsweringSliceMs = 25;

TAnsweringWork::TAnsweringWork() = default;

void TAnsweringWork::Begin()
{
    m_cancelled = false;
    m_running = true;
    m_lastEvents = QDeadlineTimer::current().deadline();
}

bool TAnsweringWork::Tick()
{
    const qint64 now = QDeadlineTimer::current().deadline();
    // With 25 ms, a tick 20 ms after the last events skips them, one at 25 ms runs them.
    if (now - m_lastEvents >= AnsweringSliceMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Read again, so time spent in the events does not shorten the job's next slice.
        m_lastEvents = QDeadlineTimer::current().deadline();
    }
    return !m_cancelled;
}
