#pragma once
// Shared pieces of the database module tests: a program folder with the
// shipped databases, calendar files with real rows and notes, another process
// that holds a file, and a driver that answers the real password prompt.
#include "app/language/LocalizationFunctions.h"
#include "app/frame/ModalActive.h"
#include "platform/database/Database.h"
#include "store/Databases.h"
#include "store/PasswordForm.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace storetest {

// What the password box says to a wrong password.
inline const QString IncorrectText = "The password is incorrect. Access denied.";

// The program folder of one test, with calendar.mrv and the template
// databases copied from the shipped data and an empty TmpFiles.
class ProgramHome
{
public:
    ProgramHome();
    QString home() const { return m_home.home(); }
    QString path(const QString& relative) const { return m_home.path(relative); }
    QString calendar() const { return path("calendar.mrv"); }

private:
    testsupport::ScopedTestHome m_home;
};

// Notes of mixed content: formatted text and, on some rows, picture-like
// binary data, of varying size.
QByteArray NoteFor(int number);
// Appends rows to table Calendar (titles and notes from the row number).
void AddRows(Database& db, int count, int firstNumber = 0);
// Replaces `path` with a calendar file of the program's own shape (or a
// sibling .vmd: same table) with `rows` rows; protected when a password is given.
void MakeCalendarFile(const QString& path, int rows, const QString& password = {});

struct Row
{
    qint64 id = 0;
    QString title;
    QByteArray note;
    bool operator==(const Row&) const = default;
};
QList<Row> ReadRows(Database& db);
QList<Row> ReadRows(const QString& path, const QString& password = {});

// Overwrites every page after the first with garbage: the file still opens
// (the schema page is intact) but no table can be read.
void DamagePagesAfterFirst(const QString& path);

// What a second program sees when it opens the file exclusively:
// "opened" or "error <jet code>".
QString TryOpenFromOtherProcess(const QString& path);

// Another program holding a database file exclusively while it lives.
class OtherProcessHold
{
public:
    explicit OtherProcessHold(const QString& path);
    ~OtherProcessHold();
    bool Ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Answers each password prompt (TPasswordFrm shown modally) in turn by typing
// into its edit and pressing its buttons or keys. A prompt with no answer
// left is cancelled and counted as unexpected.
class PasswordPrompts : public QObject
{
public:
    enum class Action { Ok, Enter, Cancel, Escape, CloseBox };
    struct Answer
    {
        QString text;
        Action action = Action::Ok;
        bool emptyOkFirst = false; // first press OK on the empty edit
    };
    struct Seen
    {
        bool passwordWrong = false; // what the caller told the prompt
        bool editWasEmpty = false;
        bool modalActive = false;
        bool stayedOpenOnEmpty = false; // only for emptyOkFirst
    };

    explicit PasswordPrompts(QList<Answer> answers);
    const QList<Seen>& SeenPrompts() const { return m_seen; }
    int Unexpected() const { return m_unexpected; }
    qsizetype Pending() const { return m_answers.size(); }
    // Every prompt answered, null once it has been deleted.
    const QList<QPointer<TPasswordFrm>>& Windows() const { return m_windows; }

private:
    void poll();

    QList<Answer> m_answers;
    QList<Seen> m_seen;
    QList<QPointer<TPasswordFrm>> m_windows;
    int m_unexpected = 0;
    QTimer m_timer;
};

QStringList Texts(const MessageAnswerer& answerer);

// A program folder, the database module with its reload hook counted, and
// every message box recorded.
class DatabasesTest : public ::testing::Test
{
protected:
    DatabasesTest()
    {
        dm = CreateDatabasesDM();
        dm->OnReloadEntries = [this] { ++reloads; };
    }
    ~DatabasesTest() override { FreeDatabasesDM(); }

    // Opens home's calendar.mrv as the main database; true when it is open.
    bool OpenMain()
    {
        dm->OpenDatabase(home.calendar());
        return dm->ADOConnection1().IsOpen();
    }

    ProgramHome home;
    MessageAnswerer boxes;
    TDatabasesDM* dm = nullptr;
    int reloads = 0;
};

} // namespace storetest
