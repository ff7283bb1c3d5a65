#pragma once
// The writers behind the export dialog. They read the main window's scheduler
// storage and the open calendar database (through the entry store's context),
// and work in the export module DatabasesEx, which must exist. Every file is
// written through QSaveFile: a failed export leaves the previous target as it
// was and no half-written file. Failures are exceptions for the caller to
// show, except where the openers of DatabasesEx report themselves.
#include "platform/core/TDateTime.h"
#include "platform/core/SystemLocale.h"
#include "transfer/ExportText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <memory>

class QSaveFile;

// The progress bar the writers drive; repainted after every step.
class IExportProgress
{
public:
    virtual ~IExportProgress() = default;
    virtual void SetMaximum(int maximum) = 0; // minimum 0, position 0
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    virtual int Maximum() const = 0;
    // True once the user asked to stop; the work that asks ends at the next
    // row and keeps what it has written.
    virtual bool Cancelled() const { return false; }
};

// The dialog's formats, in the order of its list.
enum class TExportFormat : int { Csv = 0, Xml = 1, OwnDatabase = 2, SiblingDatabase = 3 };

struct TTextExportRequest
{
    TExportFormat Format = TExportFormat::Csv; // Csv or Xml
    QString Target;
    TDateTime StartDay, EndDay; // date parts count
    TExportRecurrenceTexts RecurrenceTexts;
    QLocale Locale = SystemLocale();
    QByteArray CodePage; // empty: the locale's ANSI code page
    IExportProgress* Progress = nullptr;
};

// The entries and occurrences of the range, through the export template's
// table CalendarExp (opened by DatabasesEx->OpenExportTemplate beforehand),
// into a CSV or ADO XML file. CalendarExp is empty again afterwards, also
// when writing failed. The CSV is in the code page when that holds every
// character written, else in UTF-8 with a byte-order mark: nothing is ever
// written as "?".
void ExportToTextOrXml(const TTextExportRequest& request);

// Every entry of the open calendar database with its exceptions into a new
// database file made from the format's template. False when the new file
// cannot be opened (the opener has shown why).
bool ExportToDatabase(TExportFormat format, const QString& target, IExportProgress* progress = nullptr);

// The template a database format is made from, in the program folder.
QString ExportTemplatePath(TExportFormat format);

// Replaces target with bytes through QSaveFile; throws std::runtime_error
// saying why when it cannot.
void SaveExportFile(const QString& target, const QByteArray& bytes);

// The same in pieces: the new file is made when this is made, takes the
// pieces as they come and replaces the target on Commit; a failure throws
// as SaveExportFile does, and without Commit the target stays as it was.
class TExportFileWriter
{
public:
    explicit TExportFileWriter(const QString& target);
    ~TExportFileWriter();
    TExportFileWriter(const TExportFileWriter&) = delete;
    TExportFileWriter& operator=(const TExportFileWriter&) = delete;

    void Write(QByteArrayView bytes);
    void Commit();

private:
    QString m_target;
    std::unique_ptr<QSaveFile> m_file;
};
