#pragma once
// Helpers shared by the database tests: a scratch folder, a sample table and
// the helper process that plays "another program".
#include "platform/database/Database.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dbtest {

struct HelperResult
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QString output; // trimmed
};

inline HelperResult RunHelper(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(MORVANTA_DATABASE_HELPER), arguments);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60'000)) << "helper did not finish";
    return {p.exitStatus(), p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

// A helper process that holds a file until destroyed.
class HelperHold
{
public:
    explicit HelperHold(const QStringList& arguments)
    {
        m_process.start(QStringLiteral(MORVANTA_DATABASE_HELPER), arguments);
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(1000);
        m_firstLine = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~HelperHold()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60'000)) m_process.kill();
    }
    QString FirstLine() const { return m_firstLine; }

private:
    QProcess m_process;
    QString m_firstLine;
};

// 0 when the file opens (and is closed again), else the error's Jet code.
inline int JetCodeOfOpen(const QString& path, const Database::Options& options = {})
{
    try {
        Database db = Database::Open(path, options);
        return 0;
    } catch (const DatabaseError& e) {
        return e.JetCode();
    }
}

// A fresh folder per test.
class DatabaseFolderTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // A database with table T (ID, Name, Data) and `rows` rows named "row N".
    QString MakeSample(const QString& name, int rows, int blobSize = 16)
    {
        const QString path = Path(name);
        Database db = Database::Create(path);
        db.Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Data BLOB)");
        Transaction t(db);
        Query insert = db.Prepare("INSERT INTO T (Name, Data) VALUES (?, ?)");
        for (int i = 1; i <= rows; ++i)
            insert.Bind(1, QStringLiteral("row %1").arg(i)).Bind(2, QByteArray(blobSize, char('a' + i % 26))).Exec();
        t.Commit();
        return path;
    }

    static QStringList Names(Database& db)
    {
        QStringList names;
        Query q = db.Prepare("SELECT Name FROM T ORDER BY ID");
        while (q.Next()) names << q.Value(0).AsString();
        return names;
    }

    QTemporaryDir m_dir;
};

} // namespace dbtest
