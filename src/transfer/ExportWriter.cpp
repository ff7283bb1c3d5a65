#include "transfer/ExportWriter.h"

#include "app/language/RowTexts.h"
#include "platform/core/HugePages.h"
#include "platform/core/ProgramFolder.h"
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/Databases.h"
#include "store/EntryStoreContext.h"
#include "store/ExportImportDatabases.h"
#include "transfer/ExportNoteText.h"
#include "transfer/TransferHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <optional>
#include <vector>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TDatabasesEx& exportModule()
{
    if (!DatabasesEx) throw std::logic_error("The export module does not exist.");
    return *DatabasesEx;
}

bool hasRows(Database& db)
{
    Query query = db.Prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM CalendarExp)"));
    return query.Next() && query.Value(0).AsInt() != 0;
}

void emptyExportTable(Database& db)
{
    if (hasRows(db)) db.Exec(QStringLiteral("DELETE FROM CalendarExp"));
}

// Notes up to this length fit in a table page beside their row (notes with
// pictures do not): they are read along with the pass over table Calendar.
constexpr int kNoteReadInScan = 3000;

enum class Copy { Text, Number, DateWhenSet, Whole, WholeWhenNotEmpty, Fixed };

struct ColumnCopy
{
    const char* name;
    Copy master;
    Copy exception;
};

// The columns in the order they are written; ID and Category are not copied,
// OwnerID is set by the writer, HasAttachment is always "N" and a master's
// Priority always 2 (Fixed).
constexpr ColumnCopy kColumns[] = {
    {"Type", Copy::Text, Copy::Text},
    {"HasException", Copy::Text, Copy::Text},
    {"HasAttachment", Copy::Fixed, Copy::Fixed},
    {"Title", Copy::Text, Copy::Text},
    {"B_Date", Copy::DateWhenSet, Copy::DateWhenSet},
    {"End_Date", Copy::DateWhenSet, Copy::DateWhenSet},
    {"All_Day", Copy::Text, Copy::Text},
    {"Priority", Copy::Fixed, Copy::Number},
    {"Completion", Copy::Number, Copy::Number},
    {"Remind", Copy::DateWhenSet, Copy::DateWhenSet},
    {"Remind_Check", Copy::Text, Copy::Text},
    {"Remind_Before", Copy::Number, Copy::Number},
    {"Remind_Before_Val", Copy::Number, Copy::Number},
    {"Alarm_Action", Copy::Number, Copy::Number},
    {"Alarm_Tasks", Copy::Whole, Copy::Whole},
    {"Play_Sound", Copy::Text, Copy::Text},
    {"Sound_File", Copy::Text, Copy::Text},
    {"Repeat", Copy::Text, Copy::Text},
    {"RecurrenceIndex", Copy::Number, Copy::Number},
    {"Repeat_Count", Copy::Number, Copy::Number},
    {"Per_Date", Copy::DateWhenSet, Copy::DateWhenSet},
    {"Per_Type", Copy::Text, Copy::Text},
    {"DismissDate", Copy::DateWhenSet, Copy::DateWhenSet},
    {"Description", Copy::WholeWhenNotEmpty, Copy::WholeWhenNotEmpty},
    {"Count_Val", Copy::Number, Copy::Number},
    {"Week_Days", Copy::Text, Copy::Text},
    {"Day_M", Copy::Number, Copy::Number},
    {"Month_Y", Copy::Number, Copy::Number},
    {"W_NUM", Copy::Number, Copy::Number},
    {"DOW", Copy::Number, Copy::Number},
    {"Modified", Copy::DateWhenSet, Copy::DateWhenSet},
};

// Whether a column holds a date: a value the damage garbled is left out of
// the copy like an empty one, and the rest of its row is saved.
bool isDate(const Query& source, int column)
{
    try {
        return source.Value(column).AsDateTime().has_value();
    } catch (const DatabaseError&) {
        return false;
    }
}

// Appends one row to the new file's table Calendar. A column left unset keeps
// the table's default, so each row gets a statement of its own columns.
int64_t appendRow(Database& target, const Query& source, bool master, int64_t ownerID)
{
    QStringList names{QStringLiteral("OwnerID")};
    struct Pending
    {
        int column;
        Copy copy;
        QString name;
    };
    std::vector<Pending> values;
    for (const ColumnCopy& c : kColumns) {
        const QString name = QLatin1String(c.name);
        const Copy copy = master ? c.master : c.exception;
        const int column = source.ColumnIndex(name);
        if (copy != Copy::Fixed && column < 0)
            throw DatabaseError(TPlatformMessage(RowTexts::CalendarColumnMissing, {name}));
        if (copy == Copy::DateWhenSet && (source.StringAt(column).isEmpty() || !isDate(source, column))) continue;
        if (copy == Copy::WholeWhenNotEmpty &&
            (source.TypeAt(column) == Query::ColumnType::Null || source.TextAt(column).isEmpty()))
            continue;
        names << name;
        values.push_back({column, copy, name});
    }
    QStringList parameters;
    for (int i = 1; i <= names.size(); ++i) parameters << QStringLiteral("?%1").arg(i);
    Query insert = target.Prepare(QStringLiteral("INSERT INTO Calendar (%1) VALUES (%2)")
                                      .arg(names.join(QLatin1String(", ")), parameters.join(QLatin1String(", "))));
    insert.Bind(1, ownerID);
    int index = 2;
    for (const Pending& v : values) {
        switch (v.copy) {
        case Copy::Text: BindTextColumn(insert, index, source, v.column); break;
        case Copy::Number: insert.Bind(index, source.Value(v.column).AsInt64()); break;
        case Copy::DateWhenSet: insert.Bind(index, *source.Value(v.column).AsDateTime()); break;
        case Copy::Whole:
        case Copy::WholeWhenNotEmpty: insert.BindColumn(index, source, v.column); break;
        case Copy::Fixed:
            if (v.name == u"HasAttachment")
                insert.Bind(index, QStringLiteral("N"));
            else
                insert.Bind(index, 2); // a master's priority: Normal
            break;
        }
        ++index;
    }
    insert.Exec();
    return target.LastInsertId();
}

} // namespace

TExportFileWriter::TExportFileWriter(const QString& target) : m_target(target)
{
    // A file the user made read-only stays as it is, as the Windows file
    // system would keep it; replacing it through a new file would not ask.
    struct stat info{};
    const QByteArray name = QFile::encodeName(target);
    const bool found = ::stat(name.constData(), &info) == 0;
    if (found && S_ISREG(info.st_mode) &&
        ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(name.constData(), W_OK) != 0))
        throw TransferFileError(RowTexts::FileNotCreated, target, TPlatformMessage::SystemError(EACCES));
    // Qt names no reason a user would know for a folder standing at the name.
    if (found && S_ISDIR(info.st_mode))
        throw TransferFileError(RowTexts::FileNotCreated, target, TPlatformMessage::SystemError(EISDIR));
    // Unbuffered, so a write that stops short (a full disk) is seen here:
    // with a buffer, QSaveFile's commit loses the failed flush and renames
    // a cut-off file over the target.
    m_file = std::make_unique<QSaveFile>(target);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        throw TransferFileError(RowTexts::FileNotCreated, target,
                                TPlatformMessage::SystemErrorText(m_file->errorString(), error));
    }
}

// Without Commit QSaveFile's own end removes the new file.
TExportFileWriter::~TExportFileWriter() = default;

void TExportFileWriter::Write(QByteArrayView bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 n = m_file->write(bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += qsizetype(n);
    }
    if (written != bytes.size()) {
        const int error = errno;
        m_file->cancelWriting();
        m_file->commit(); // removes the new file; the target stays as it was
        throw TransferFileError(RowTexts::FileNotWritten, m_target,
                                TPlatformMessage::SystemError(error != 0 ? error : EIO));
    }
}

void TExportFileWriter::Commit()
{
    if (!m_file->commit()) {
        const int error = errno;
        throw TransferFileError(RowTexts::FileNotWritten, m_target,
                                TPlatformMessage::SystemErrorText(m_file->errorString(), error));
    }
}

void SaveExportFile(const QString& target, const QByteArray& bytes)
{
    TExportFileWriter file(target);
    file.Write(bytes);
    file.Commit();
}

void ExportToTextOrXml(const TTextExportRequest& request)
{
    IExportProgress* progress = request.Progress;
    const bool csv = request.Format == TExportFormat::Csv;

    // From 00:00:00.001 of the first day, so an entry that ends at the
    // midnight that starts it (an all-day entry of the day before) stays out.
    const TDateTime first = request.StartDay.DateOnly().AddMs(1);
    const TDateTime last = request.EndDay.DateOnly().AddDays(1).AddMs(-1);
    // Without the storage's range index: a range of months or years holds
    // most entries anyway, and building the index for this one query (the
    // first after the program started or an entry changed) cost more than
    // looking at every entry.
    TSchedulerEventList events;
    EntryStorage().GetEventsWithoutIndex(events, first, last, true);

    Database& exp = exportModule().ADOConnectionExport();
    if (!exp.IsOpen()) throw std::logic_error("The export template is not open.");
    emptyExportTable(exp); // rows an older export may have left

    const int count = events.Count();
    SetProgressMaximum(progress, csv ? 2 * count : count);

    // The Calendar rows the events come from (an occurrence shares its
    // recurring entry's row), in ID order.
    // The arrays of a large export are new memory, paged in on first touch:
    // huge pages spare most of that.
    std::vector<std::optional<qint64>, THugePageAllocator<std::optional<qint64>>> eventIDs(static_cast<size_t>(count));
    std::vector<qint64, THugePageAllocator<qint64>> ids;
    ids.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Loaded entries keep their row ID as a number: asking for its text
        // would make and keep a text for every entry on the first export.
        std::optional<qint64> id = events[i]->ResourceRowID();
        if (!id) {
            bool ok = false;
            id = events[i]->ResourceID().toLongLong(&ok);
            if (!ok) continue;
        }
        eventIDs[size_t(i)] = *id;
        ids.push_back(*id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    // What the export takes from those rows, read in one pass over the
    // table: the first character of Repeat (all the name depends on) and the
    // note's lines, worked out once per row however many occurrences it has.
    // Short notes come with the pass; longer ones (pictures) are fetched on
    // their own, only for the rows exported.
    struct CalendarRow
    {
        bool found = false;
        char repeat = '\0';
        QString noteLines;
    };
    std::vector<CalendarRow, THugePageAllocator<CalendarRow>> rowsOfIDs(ids.size());
    Database& calendar = EntryDatabase();
    {
        Query all = calendar.Prepare(QStringLiteral("SELECT ID, substr(Repeat, 1, 1), ifnull(length(Description), 0), "
                                                    "CASE WHEN length(Description) <= %1 THEN Description END "
                                                    "FROM Calendar ORDER BY ID")
                                         .arg(kNoteReadInScan));
        Query longNote = calendar.Prepare(QStringLiteral("SELECT Description FROM Calendar WHERE ID = ?1"));
        auto wanted = ids.cbegin();
        while (wanted != ids.cend() && all.Next()) {
            const qint64 id = all.Int64At(0);
            while (wanted != ids.cend() && *wanted < id) ++wanted;
            if (wanted == ids.cend() || *wanted != id) continue;
            CalendarRow& row = rowsOfIDs[size_t(wanted - ids.cbegin())];
            row.found = true;
            const QByteArrayView repeat = all.TextAt(1);
            row.repeat = repeat.isEmpty() ? '\0' : repeat.front();
            if (all.Int64At(2) == 0) continue;
            QByteArray note;
            if (all.TypeAt(3) != Query::ColumnType::Null) {
                note = all.Value(3).AsBlob();
            } else {
                longNote.Bind(1, id);
                if (longNote.Next()) note = longNote.Value(0).AsBlob();
                longNote.Reset();
            }
            row.noteLines = ExportNoteLines(NotePlainText(note));
        }
    }

    const QString names[] = {RecurrenceName(QString(), request.RecurrenceTexts),
                             RecurrenceName(QStringLiteral("1"), request.RecurrenceTexts),
                             RecurrenceName(QStringLiteral("2"), request.RecurrenceTexts),
                             RecurrenceName(QStringLiteral("3"), request.RecurrenceTexts),
                             RecurrenceName(QStringLiteral("4"), request.RecurrenceTexts)};
    auto recurrenceName = [&names](char first) -> const QString& {
        return first >= '1' && first <= '4' ? names[first - '0'] : names[0];
    };
    // The export table's rows are built in memory, numbered as the table
    // would number them, and written straight to the file: staging them in
    // CalendarExp only to read them back and delete them again would cost
    // more than the whole rest of the export and leave nothing behind. The
    // CSV takes each row as it comes; the XML document wants them all.
    // `take` gets the rows in order and answers false to stop; the answer is
    // whether every row was taken.
    auto forEachRow = [&](auto take) -> bool {
        qint64 rowCount = 0;
        TExportRow row;
        for (int i = 0; i < count; ++i) {
            const TSchedulerEvent& event = *events[i];
            const CalendarRow* found = nullptr;
            if (const std::optional<qint64> id = eventIDs[size_t(i)]) {
                const auto at = std::lower_bound(ids.cbegin(), ids.cend(), *id);
                if (at != ids.cend() && *at == *id) found = &rowsOfIDs[size_t(at - ids.cbegin())];
            }
            if (found && found->found) {
                row.ID = ++rowCount;
                // Read without keeping a decoded text for every entry.
                QString& title = row.Title ? *row.Title : row.Title.emplace();
                event.ReadCaption(title);
                if (title.isNull()) title = QStringLiteral("");
                row.BeginDate = event.Start();
                row.EndDate = event.Finish();
                row.Completion = event.CustomField(TCustomField::Completion).toInt();
                row.Repeat = recurrenceName(found->repeat);
                if (found->noteLines.isEmpty())
                    row.Description.reset();
                else
                    row.Description = found->noteLines;
                if (!take(static_cast<const TExportRow&>(row))) return false;
            }
            StepProgress(progress);
        }
        return true;
    };

    if (!csv) {
        std::vector<TExportRow> xmlRows;
        xmlRows.reserve(size_t(count));
        forEachRow([&xmlRows](const TExportRow& row) {
            xmlRows.push_back(row);
            return true;
        });
        SaveExportFile(request.Target, BuildAdoXml(xmlRows));
        if (progress) progress->SetPosition(progress->Maximum());
        return;
    }

    // The CSV goes to the new file in pieces of so many rows. False, with the
    // target left as it was, as soon as a character has to be written as
    // "?" because the code page lacks it.
    const QStringList columns = exp.TableColumns(QStringLiteral("CalendarExp"));
    auto writeCsv = [&](const QByteArray& codePage) -> bool {
        constexpr int RowsPerPiece = 8192;
        TCsvFileBuilder csvFile(columns, codePage, request.Locale, std::min(count, RowsPerPiece));
        TExportFileWriter csvOut(request.Target);
        qint64 rowCount = 0;
        const bool whole = forEachRow([&](const TExportRow& row) {
            csvFile.Add(row);
            if (csvFile.Lossy()) return false;
            if (++rowCount % RowsPerPiece == 0) {
                csvOut.Write(csvFile.BuiltBytes());
                csvFile.ForgetBuiltBytes();
            }
            return true;
        });
        if (!whole) return false;
        const QByteArray rest = csvFile.Finish();
        if (csvFile.Lossy()) return false;
        csvOut.Write(rest);
        if (progress) progress->SetPosition(progress->Position() + int(rowCount));
        csvOut.Commit();
        return true;
    };
    const QByteArray codePage = request.CodePage.isEmpty() ? AnsiCodePage(request.Locale) : request.CodePage;
    // The file is in the locale's code page, as other programs of the system
    // expect it, as long as that holds every character. Otherwise it is
    // written again in UTF-8 with a byte-order mark: a Cyrillic title under
    // an English locale arrives whole instead of as "???", and the import and
    // spreadsheet programs read the file by its mark.
    if (!writeCsv(codePage)) {
        if (progress) progress->SetPosition(0);
        writeCsv(QByteArrayLiteral("UTF-8"));
    }
    if (progress) progress->SetPosition(progress->Maximum());
}

QString ExportTemplatePath(TExportFormat format)
{
    return ProgramFolder::FilePath(format == TExportFormat::SiblingDatabase ? QStringLiteral("Templates/pm_bases.tdb")
                                                                          : QStringLiteral("Templates/bases.tdb"));
}

bool ExportToDatabase(TExportFormat format, const QString& target, IExportProgress* progress)
{
    TDatabasesEx& module = exportModule();

    // The new file is made from the template in the scratch folder and only
    // replaces the target once it is complete.
    QFile templateFile(ExportTemplatePath(format));
    if (!templateFile.open(QIODevice::ReadOnly))
        throw TransferFileError(RowTexts::FileNotOpened, templateFile.fileName(),
                        TPlatformMessage::SystemErrorText(templateFile.errorString()));
    const QByteArray emptyDatabase = templateFile.readAll();
    templateFile.close();

    ProgramFolder::MakeTmpFolder();
    QTemporaryFile scratch(ProgramFolder::TmpFolder() + QStringLiteral("/export-XXXXXX") +
                           QLatin1String(format == TExportFormat::SiblingDatabase ? ".vmd" : ".mrv"));
    if (!scratch.open() || scratch.write(emptyDatabase) != emptyDatabase.size() || !scratch.flush()) {
        // The errno goes with it, so a full disk is told as one.
        const int error = errno;
        throw DatabaseError(TPlatformMessage(RowTexts::FileNotCreated,
                                             {QDir::toNativeSeparators(scratch.fileName()),
                                              TPlatformMessage::SystemErrorText(scratch.errorString(), error)}),
                            DatabaseError::NoJetError, 0, error);
    }
    scratch.close();

    const bool opened = format == TExportFormat::SiblingDatabase
                            ? module.OpenExternalDatabaseWithPassword(scratch.fileName())
                            : module.OpenExternalDatabase(scratch.fileName());
    if (!opened) return false;

    Database& source = EntryDatabase();
    Database& copy = module.ADOConnectionVMD();
    // A calendar opened as damaged is read past its indexes, the part that is
    // usually damaged (the program loads it the same way), so that its
    // entries can be saved into an intact file.
    const bool damaged = DatabasesDM && DatabasesDM->CalendarDamaged();
    const QString table = damaged ? QStringLiteral("[Calendar] NOT INDEXED") : QStringLiteral("[Calendar]");
    {
        Query total = source.Prepare(QStringLiteral("SELECT count(*) FROM %1").arg(table));
        SetProgressMaximum(progress, total.Next() ? int(total.Int64At(0)) : 0);
    }

    try {
        Transaction transaction(copy);
        Query masters = source.Prepare(QStringLiteral("Select * from %1 where [OwnerID] = 0 ").arg(table));
        Query exceptions = source.Prepare(QStringLiteral("Select * from %1 where [OwnerID] = ?1 ").arg(table));
        while (masters.Next()) {
            const int64_t newID = appendRow(copy, masters, true, 0);
            StepProgress(progress);
            if (masters.StringAt(masters.ColumnIndex(QStringLiteral("Repeat"))) != u"0" &&
                masters.StringAt(masters.ColumnIndex(QStringLiteral("HasException"))) == u"Y") {
                exceptions.Bind(1, masters.Int64At(masters.ColumnIndex(QStringLiteral("ID"))));
                while (exceptions.Next()) {
                    appendRow(copy, exceptions, false, newID);
                    StepProgress(progress);
                }
                exceptions.Reset();
            }
        }
        transaction.Commit();
    } catch (...) {
        module.CloseExternalDatabase();
        throw;
    }
    module.CloseExternalDatabase();

    QFile built(scratch.fileName());
    if (!built.open(QIODevice::ReadOnly))
        throw TransferFileError(RowTexts::FileNotOpened, built.fileName(),
                                TPlatformMessage::SystemErrorText(built.errorString()));
    SaveExportFile(target, built.readAll());
    if (progress) progress->SetPosition(progress->Maximum());
    return true;
}
