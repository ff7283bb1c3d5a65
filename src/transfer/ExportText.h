#pragma once
// The text side of the CSV and XML export, free of widgets and databases: the
// rows of the export table, the CSV lines and the ADO XML document built from
// them, the locale's date text and the 8-bit code page the CSV is written in.
#include "platform/core/TDateTime.h"
#include "platform/core/SystemLocale.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// One row of the export table CalendarExp. Null columns are empty optionals.
struct TExportRow
{
    qint64 ID = 0;
    std::optional<QString> Title;
    std::optional<TDateTime> BeginDate;
    std::optional<TDateTime> EndDate;
    std::optional<int> Completion;
    std::optional<QString> Repeat;
    std::optional<QString> Description; // lines, each followed by CR LF
    bool operator==(const TExportRow&) const = default;
};

// The five recurrence names the export writes, in the dialog's language.
struct TExportRecurrenceTexts
{
    QString Daily = QStringLiteral("Daily");
    QString Weekly = QStringLiteral("Weekly");
    QString Monthly = QStringLiteral("Monthly");
    QString Annually = QStringLiteral("Annually");
    QString OneTime = QStringLiteral("One time");
};

// The name for a Calendar row's Repeat code, chosen by its first character.
QString RecurrenceName(const QString& repeatCode, const TExportRecurrenceTexts& texts);

// Every double quote doubled; nothing else changes.
QString QuoteCsvValue(const QString& text);
// The one-character text of a character code 0..127.
QString CharToString(int code);

// A note's plain text as the export table stores it: split at CR LF, CR or
// LF, each line followed by CR LF. Empty text gives an empty result.
QString ExportNoteLines(const QString& plainText);

// The locale's short date with a four-digit year and, unless the time is
// exactly midnight, a blank and the locale's long time (without a time zone).
QString ExportDateTimeText(TDateTime value, const QLocale& locale = SystemLocale());
// The two Qt formats it writes with (the import reads dates back with them).
QString ExportDateFormat(const QLocale& locale = SystemLocale());
QString ExportTimeFormat(const QLocale& locale = SystemLocale());

// The CSV text, lines joined and ended by CR LF. columns: the export table's
// columns in table order (the header takes the second to the last, without
// "Priority" and "Reminder").
QString BuildCsvText(const QStringList& columns, const std::vector<TExportRow>& rows,
                     const QLocale& locale = SystemLocale());

// The CSV file as it is saved: BuildCsvText's text in the code page, as
// EncodeToCodePage writes it; for "UTF-8", the text in UTF-8 after a
// byte-order mark.
QByteArray BuildCsvFile(const QStringList& columns, const std::vector<TExportRow>& rows, const QByteArray& codePage,
                        const QLocale& locale = SystemLocale());

// The same file built row by row, so an export need not hold its rows
// (single-byte pages are written straight into bytes, without the text in
// between). Finish throws std::runtime_error for a code page iconv does not
// know.
class TCsvFileBuilder
{
public:
    TCsvFileBuilder(const QStringList& columns, const QByteArray& codePage, const QLocale& locale = SystemLocale(),
                    qsizetype expectedRows = 0);
    ~TCsvFileBuilder();
    TCsvFileBuilder(const TCsvFileBuilder&) = delete;
    TCsvFileBuilder& operator=(const TCsvFileBuilder&) = delete;

    void Add(const TExportRow& row);
    // A single-byte page is built straight into bytes: those built so far
    // (empty for other pages, which Finish encodes whole), valid until the
    // next Add; forgetting them lets the builder go on in the same room, so
    // a large file is written piece by piece. Finish then gives the rest.
    QByteArrayView BuiltBytes() const;
    void ForgetBuiltBytes();
    QByteArray Finish();
    // Whether a character the code page cannot hold was written as "?": for
    // a single-byte page as soon as it is added, for others after Finish.
    bool Lossy() const;

private:
    struct Writers;
    std::unique_ptr<Writers> m_writers;
};

// The ADO XML persistence document of the export table (UTF-8): the rowset
// schema of its columns, then one z:row per row with null columns left out.
QByteArray BuildAdoXml(const std::vector<TExportRow>& rows);

// The Windows code page of a locale's ANSI texts ("windows-1252", ...).
QByteArray AnsiCodePage(const QLocale& locale = SystemLocale());
// Text in an 8-bit (or DBCS) code page through iconv; a character that the
// page cannot hold becomes "?", the default character of the Windows pages,
// and sets *lost when given. Throws std::runtime_error for a code page iconv
// does not know.
QByteArray EncodeToCodePage(const QString& text, const QByteArray& codePage, bool* lost = nullptr);
