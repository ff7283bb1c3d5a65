#pragma once
// A print job to a file writes beside it first: Qt's print engines open the
// output file at the job's start and finish it whatever happens (a cancelled
// job still ends as a shorter file, a full disk as a cut-off one). While a
// TPrintFileOutput lives, the printer writes a hidden temporary file in the
// same folder; Commit() puts it in place of the file in one step, and
// anything else removes it, so the file that was there stays as it was.
#include <QString>

#include <memory>

class QPrinter;
class QTemporaryFile;

class TPrintFileOutput
{
public:
    // A printer without an output file (a real printer) is left alone.
    explicit TPrintFileOutput(QPrinter& printer);
    ~TPrintFileOutput(); // the printer gets its file name back; the temporary goes unless committed
    TPrintFileOutput(const TPrintFileOutput&) = delete;
    TPrintFileOutput& operator=(const TPrintFileOutput&) = delete;

    bool ToFile() const { return !m_target.isEmpty(); }
    QString Target() const { return m_target; } // the file the user chose
    // False when no temporary could be made beside the file (a folder that
    // cannot be written): the job must not start.
    bool Ready() const { return !ToFile() || m_temporary != nullptr; }
    // After the painter ended: checks the temporary was written to its end and
    // renames it over the file. False (with error) otherwise.
    bool Commit(QString* error = nullptr);
    // What to tell when the printer stopped on the way: for a file, its name.
    QString StoppedText() const;

private:
    QPrinter& m_printer;
    QString m_target;
    QString m_written; // the file replaced: the target, or the file its link points to
    std::unique_ptr<QTemporaryFile> m_temporary;
};
