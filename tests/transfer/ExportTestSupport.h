#pragma once
// The export tests' program folder: calendar.mrv and the template databases
// copied from the shipped data, the database module open on the calendar, the
// export module, a storage loaded from table Calendar, a navigator, the
// message boxes and file pickers answered, and a pinned locale.
#include "platform/database/Database.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "store/EntryStoreTestSupport.h"
#include "support/TestEnv.h"
#include "transfer/ExportWriter.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace exporttest {

using entrytest::At;
using entrytest::Db;
using entrytest::Row;
using entrytest::Value;

// The fixture files written by hand in tests/data/transfer.
QString DataFile(const QString& name);
// The plain lines of a stored note (none for a missing one).
QStringList NoteLines(const QByteArray& note);

// Runs a program with arguments; its standard output, or a failure.
struct RunResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
RunResult RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input = {});

// A progress bar that remembers what it was told.
class RecordingProgress : public IExportProgress
{
public:
    void SetMaximum(int maximum) override
    {
        max = maximum;
        position = 0;
    }
    void SetPosition(int p) override { position = p; ++steps; }
    int Position() const override { return position; }
    int Maximum() const override { return max; }
    int max = -1, position = 0, steps = 0;
};

class ExportTest : public ::testing::Test
{
protected:
    ExportTest();
    ~ExportTest() override;

    Database& db();
    QString calendarPath() const { return home.path("calendar.mrv"); }
    qint64 Insert(const Row& row);
    // Loads table Calendar into the storage, as the main window does.
    void Load();
    // The fixture of the golden files: eight events in 1..21 May 2024.
    void AddGoldenRows();
    // CSV or XML of the range through the export template, as the dialog runs it.
    void ExportText(TExportFormat format, const QString& target, TDateTime first, TDateTime last,
                    const QByteArray& codePage = "windows-1252");
    QStringList Messages() const;

    testsupport::ScopedTestHome home;
    TSchedulerStorage storage{Qt::Monday};
    entrytest::FakeNavigator navigator;
    MessageAnswerer boxes;
    FileDialogAnswerer pickers;
    QLocale savedLocale;
};

} // namespace exporttest
