#pragma once
// The main window over a calendar file of its own: a program folder with the
// shipped calendar.mrv, a fixture of a few dozen entries around the pinned
// today (Wednesday 2024-05-15), the database module and the window, and every
// message box recorded.
#include "mainwindow/MainForm.h"
#include "mainwindow/RecordsGrid.h"
#include "platform/database/Database.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace mainwindowtest {

inline QString Db(int y, int mo, int d, int h = 0, int mi = 0)
{
    return TDateTime::FromDateTime(y, mo, d, h, mi).ToDbText();
}

inline qint64 insert(Database& db, const QList<std::pair<QString, QVariant>>& columns)
{
    QStringList names, parameters;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names << columns[i].first;
        parameters << QStringLiteral("?%1").arg(i + 1);
    }
    Query query = db.Prepare(
        QStringLiteral("INSERT INTO Calendar (%1) VALUES (%2)").arg(names.join(", "), parameters.join(", ")));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant& v = columns[i].second;
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            query.Bind(int(i + 1), qint64(v.toLongLong()));
        else
            query.Bind(int(i + 1), v.toString());
    }
    query.Exec();
    return db.LastInsertId();
}

inline qint64 single(Database& db, const QString& title, const QString& begin, const QString& end, int completion = 0)
{
    return insert(db, {{"Title", title}, {"B_Date", begin}, {"End_Date", end}, {"Completion", qint64(completion)}});
}

class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest()
    {
        if (!FreshCalendar()) ADD_FAILURE() << "cannot copy the shipped calendar";
    }
    ~MainWindowTest() override { Close(); }

    // The shipped empty calendar in place of whatever calendar.mrv holds
    // (call with the window closed); false when it cannot be copied.
    bool FreshCalendar()
    {
        QFile::remove(calendarPath());
        if (!QFile::copy(testsupport::shareDir() + QStringLiteral("/calendar.mrv"), calendarPath())) return false;
        QFile(calendarPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }

    QString calendarPath() const { return home.path("calendar.mrv"); }

    // A few dozen entries around Wednesday 2024-05-15 (the pinned today).
    void AddFixture()
    {
        Database db = Database::Open(calendarPath());
        single(db, "Dentist", Db(2024, 5, 15, 9), Db(2024, 5, 15, 10));
        single(db, "Lunch", Db(2024, 5, 15, 12), Db(2024, 5, 15, 13));
        single(db, "Done already", Db(2024, 5, 15, 14), Db(2024, 5, 15, 15), 100);
        insert(db, {{"Title", QString("Holiday")}, {"B_Date", Db(2024, 5, 16)}, {"End_Date", Db(2024, 5, 18)},
                    {"All_Day", QString("Y")}});
        // Daily at 7:00 from 13 May, five times; the 14th deleted, the 16th moved to 8:00.
        const qint64 pattern =
            insert(db, {{"Title", QString("Run")}, {"B_Date", Db(2024, 5, 13, 7)}, {"End_Date", Db(2024, 5, 13, 8)},
                        {"Repeat", QString("11")}, {"Per_Type", QString("1")}, {"Repeat_Count", qint64(5)},
                        {"Count_Val", qint64(1)}, {"HasException", QString("Y")}});
        insert(db, {{"OwnerID", pattern}, {"Type", QString("3")}, {"RecurrenceIndex", qint64(1)},
                    {"Title", QString("Run")}, {"B_Date", Db(2024, 5, 14, 7)}, {"End_Date", Db(2024, 5, 14, 8)}});
        insert(db, {{"OwnerID", pattern}, {"Type", QString("4")}, {"RecurrenceIndex", qint64(3)},
                    {"Title", QString("Late run")}, {"B_Date", Db(2024, 5, 16, 8)}, {"End_Date", Db(2024, 5, 16, 9)}});
        // One entry on each day of the month, so a month shows many rows.
        for (int day = 1; day <= 31; ++day)
            single(db, QStringLiteral("Note %1").arg(day), Db(2024, 5, day, 18), Db(2024, 5, day, 18, 30));
        single(db, "Next month", Db(2024, 6, 3, 10), Db(2024, 6, 3, 11));
    }

    void Open()
    {
        CreateDatabasesDM();
        main = std::make_unique<TMainFrm>();
    }
    void Close()
    {
        main.reset();
        if (DatabasesDM) FreeDatabasesDM();
    }

    // The titles the grid shows, in its order.
    QStringList Titles() const
    {
        QStringList titles;
        for (int record : main->recordsGrid->ShownRecords()) titles << main->recordsGrid->Record(record).Title;
        return titles;
    }

    testsupport::ScopedTestHome home;
    ScopedClock clock{TDateTime::FromDateTime(2024, 5, 15, 11, 30)};
    MessageAnswerer boxes;
    std::unique_ptr<TMainFrm> main;
};

} // namespace mainwindowtest
