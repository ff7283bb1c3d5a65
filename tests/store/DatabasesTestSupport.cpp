/*
 * Builds the material the database tests work on and plays the outside parties they need. Rows and
 * notes are derived from row numbers, and ReadRows lists a file's content in ID order so that it
 * can be compared. Contention for a file comes from a helper executable run as a child process
 * that reports on its standard output. Password prompts are answered from a timer, which must be
 * running before the tested code shows a modal prompt and blocks.
 */
#include "DatabasesTestSupport.h"

#include "store/PasswordForm.h"
#include "store/schema/CalendarSchema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include "app/frame/ModalActive.h"

#include <gtest/gtest.h>

namespace storetest {

namespace {

void copyFromShare(const QString& relative, const QString& home)
{
    const QString from = testsupport::shareDir() + "/" + relative;
    const QString to = home + "/" + relative;
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(from, to)) ADD_FAILURE() << "cannot copy " << from.toStdString();
    // The copy takes over the source's permissions, so a read-only shared file would otherwise
    // give the test a database it cannot write to.
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

const char* const Words[] = {"meeting", "call", "Anna", "report", "budget", "review", "dentist", "train",
                             "tickets", "birthday", "project", "deadline", "notes", "agenda", "lunch"};

// Types as a keyboard would, characters beyond ASCII included.
void typeText(QWidget* widget, const QString& text)
{
    // Works per UTF-16 unit: a (0x61) goes out as a key click, é (0xE9) as an event with an
    // unknown key that carries the character as its text.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace

ProgramHome::ProgramHome()
{
    for (const char* file : {"calendar.mrv", "Templates/PrintTemplates.prt", "Templates/export.tdb",
                             "Templates/bases.tdb", "Templates/pm_bases.tdb"})
        copyFromShare(QString::fromLatin1(file), m_home.home());
    QDir().mkpath(path("TmpFiles"));
}

QByteArray NoteFor(int number)
{
    // Seeding with the row number makes the word count, from 20 to 419, and the words themselves
    // repeat for the same number.
    QRandomGenerator random(static_cast<quint32>(number) * 2654435761u + 1);
    QByteArray note = "MNOTE\x01";
    const int words = 20 + static_cast<int>(random.bounded(400));
    for (int i = 0; i < words; ++i) {
        note += Words[random.bounded(static_cast<int>(std::size(Words)))];
        note += (i % 12 == 11) ? "\n{\\b bold}\n" : " ";
    }
    if (number % 4 == 0) { // a picture: data that hardly compresses
        QByteArray picture(2048 + static_cast<int>(random.bounded(24 * 1024)), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
        note += "\x89PNG" + picture;
    }
    return note;
}

void AddRows(Database& db, int count, int firstNumber)
{
    Transaction transaction(db);
    Query insert = db.Prepare("INSERT INTO Calendar (Title, B_Date, End_Date, Description) VALUES (?1, ?2, ?3, ?4)");
    for (int n = firstNumber; n < firstNumber + count; ++n) {
        // Spreads rows over 2024 with days up to 28, valid in each month: row 30 gives month 7,
        // day 3 and the title Entry 30 meeting.
        const TDateTime start = TDateTime::FromDate(2024, 1 + n % 12, 1 + n % 28);
        insert.Bind(1, QStringLiteral("Entry %1 %2").arg(n).arg(QString::fromLatin1(Words[n % std::size(Words)])))
            .Bind(2, start)
            .Bind(3, start)
            .Bind(4, NoteFor(n))
            .Exec();
    }
    transaction.Commit();
}

void MakeCalendarFile(const QString& path, int rows, const QString& password)
{
    QFile::remove(path);
    Database db = Database::Create(path);
    for (const QString& statement : CalendarSchema::CreateStatements(CalendarSchema::FileKind::Calendar))
        db.Exec(statement);
    db.SetUserVersion(CalendarSchema::CalendarFileVersion);
    AddRows(db, rows);
    if (!password.isEmpty()) db.SetPassword(password, 1000); // few iterations: tests open it often
}

QList<Row> ReadRows(Database& db)
{
    QList<Row> rows;
    Query q = db.Prepare("SELECT ID, Title, Description FROM Calendar ORDER BY ID");
    while (q.Next()) rows.append({q.Value(0).AsInt64(), q.Value(1).AsString(), q.Value(2).AsBlob()});
    return rows;
}

QList<Row> ReadRows(const QString& path, const QString& password)
{
    Database db = Database::Open(path, {.exclusive = true, .readOnly = true, .password = password});
    return ReadRows(db);
}

void DamagePagesAfterFirst(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(100);
    ASSERT_EQ(header.size(), 100);
    // SQLite keeps its page size big-endian at offset 16: bytes 0x10 0x00 give 4096. 65536 does
    // not fit in two bytes and is stored as 1.
    int pageSize = (static_cast<uchar>(header[16]) << 8) | static_cast<uchar>(header[17]);
    if (pageSize == 1) pageSize = 65536;
    ASSERT_GT(file.size(), pageSize) << "the file has a single page";
    file.seek(pageSize);
    // The length stays the same: with 4096-byte pages, a file of 20480 bytes gets 16384 bytes
    // overwritten from offset 4096.
    file.write(QByteArray(file.size() - pageSize, '\x5a'));
}

QString TryOpenFromOtherProcess(const QString& path)
{
    QProcess process;
    process.start(MORVANTA_STORE_HELPER, {"try", path});
    if (!process.waitForFinished(30000)) return "no answer";
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

OtherProcessHold::OtherProcessHold(const QString& path)
{
    m_process.start(MORVANTA_STORE_HELPER, {"hold", path});
    if (!m_process.waitForStarted(30000)) return;
    // Output may come in pieces, so it is gathered up to the first line end. The 30 seconds apply
    // to each wait, and giving up leaves m_ready false.
    QByteArray out;
    while (!out.contains('\n') && m_process.waitForReadyRead(30000)) out += m_process.readAllStandardOutput();
    m_ready = out.trimmed() == "ready";
}

OtherProcessHold::~OtherProcessHold()
{
    // Gives the helper end of input on its stdin; if it is still running after 30 seconds it is
    // killed so that it does not outlive the test.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000)) m_process.kill();
}

PasswordPrompts::PasswordPrompts(QList<Answer> answers) : m_answers(std::move(answers))
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &PasswordPrompts::poll);
    m_timer.start();
}

void PasswordPrompts::poll()
{
    // Runs from the event loop of the modal prompt itself, since the code that opened it is
    // blocked until the prompt closes.
    auto* prompt = qobject_cast<TPasswordFrm*>(QApplication::activeModalWidget());
    // Ticks come every 5 ms, so the mark set below before any input keeps a prompt that stays open
    // from using up a second answer.
    if (!prompt || !prompt->isVisible() || prompt->property("answered").toBool()) return;
    prompt->setProperty("answered", true);
    m_windows.append(prompt);

    Seen seen;
    seen.passwordWrong = prompt->PasswordWrong;
    seen.editWasEmpty = prompt->passwordEdit->text().isEmpty();
    seen.modalActive = ModalActive();
    if (m_answers.isEmpty()) {
        ++m_unexpected;
        m_seen.append(seen);
        // Rejecting ends the modal loop, which would otherwise leave the test hanging.
        prompt->reject();
        return;
    }
    const Answer answer = m_answers.takeFirst();
    if (answer.emptyOkFirst) {
        QTest::mouseClick(prompt->okButton, Qt::LeftButton);
        seen.stayedOpenOnEmpty = prompt->isVisible() && prompt->result() == 0;
    }
    m_seen.append(seen);
    typeText(prompt->passwordEdit, answer.text);
    switch (answer.action) {
    case Action::Ok: QTest::mouseClick(prompt->okButton, Qt::LeftButton); break;
    case Action::Enter: QTest::keyClick(prompt->passwordEdit, Qt::Key_Return); break;
    case Action::Cancel: QTest::mouseClick(prompt->cancelButton, Qt::LeftButton); break;
    case Action::Escape: QTest::keyClick(prompt->passwordEdit, Qt::Key_Escape); break;
    case Action::CloseBox: prompt->close(); break;
    }
}

QStringList Texts(const MessageAnswerer& answerer)
{
    QStringList texts;
    for (const MessageAnswerer::Record& box : answerer.Shown()) texts << box.text;
    return texts;
}

} // namespace storetest
