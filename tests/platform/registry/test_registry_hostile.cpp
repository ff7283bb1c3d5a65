// Settings files made to hurt: very many values or keys, megabytes of damaged
// lines, FIFOs and devices where files belong, and problems met by every read
// and write of a run.
#include "support/FailureInjection.h"
#include "RegistryTestSupport.h"
#include "platform/registry/RegFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Puts the settings parser, its key tree and the registry layer above them through oversized,
// damaged and unusable files, and checks both the results and the reports the user would get. The
// small helpers build file text in memory; the parser tests hand it straight to RegFile::Parse,
// and the fixture tests write it to a settings file and go through TRegistry. Problem messages
// collect in the fixture's reports list, which the later tests count to show that a problem met
// many times is told once. That memory of what was told outlives single TRegistry objects, so
// tests that need a new run install the reporter again. Files that could block a reader are used
// on a second thread with a time limit.
const QStringList kKeyPath = {"Software", "Velmora", "Morvanta", "Options"};
const QByteArray kFileHead = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]\n";

// The value is written in hexadecimal and padded to eight digits: Kept with 5 gives
// "Kept"=dword:00000005. The padding matters, as a shorter number is treated as damage, which a
// later test uses on purpose.
QByteArray dwordLine(const QByteArray& name, quint32 value)
{
    return '"' + name + "\"=dword:" + QByteArray::number(value, 16).rightJustified(8, '0') + '\n';
}

// One key holding "Value0" = 0 ... "Value<count-1>" = count-1.
QByteArray manyValues(int count)
{
    QByteArray text = kFileHead;
    // The longest line for 200,000 values, "Value199999"=dword:00030d3f with its newline, has 29
    // bytes, so 30 for each value avoids growing the text again and again. The count is widened
    // before the multiplication so that it cannot overflow an int.
    text.reserve(text.size() + qsizetype(count) * 30);
    for (int i = 0; i < count; ++i) text += dwordLine("Value" + QByteArray::number(i), quint32(i));
    return text;
}

// Backdates a file, as a settings file written in an earlier run is: a recent
// time stamp makes every read compare the whole content.
void makeOld(const QString& path)
{
    const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    // A fatal assertion in a helper leaves only the helper: the test is marked failed, but its
    // caller goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// ---- very many values and keys ------------------------------------------------------

TEST(RegFileTree, LookupsFollowRemovalsAndKeepOrder)
{
    RegFile::RegNode node;
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"}) {
        // Values and child keys get the same five names, so a lookup that mixed up the two kinds
        // would show once different names are removed from each.
        node.setValue({QString::fromLatin1(name), RegFile::REG_SZ, RegFile::EncodeString(name)});
        node.ensureChild(QString::fromLatin1(name));
    }
    // Removal ignores case and returns whether something was removed, so the second attempt with
    // another spelling gives false.
    EXPECT_TRUE(node.removeValue(QStringLiteral("bravo")));
    EXPECT_FALSE(node.removeValue(QStringLiteral("Bravo")));
    EXPECT_TRUE(node.removeChild(QStringLiteral("ALPHA")));
    EXPECT_FALSE(node.removeChild(QStringLiteral("Alpha")));
    // The entries after a removed one moved; each is still found as itself.
    for (const char* name : {"Alpha", "Charlie", "Delta", "Echo"}) {
        // Looking up in a spelling that was not stored, and then comparing the content, catches a
        // lookup that still points at the old position: with Bravo gone, Charlie moves from place
        // 2 to place 1.
        const QString upper = QString::fromLatin1(name).toUpper();
        ASSERT_NE(node.value(upper), nullptr) << name;
        EXPECT_EQ(RegFile::DecodeString(node.value(upper)->data), QString::fromLatin1(name));
    }
    for (const char* name : {"Bravo", "Charlie", "Delta", "Echo"}) {
        ASSERT_NE(node.child(QString::fromLatin1(name).toLower()), nullptr) << name;
        EXPECT_EQ(node.child(QString::fromLatin1(name).toLower())->name(), QString::fromLatin1(name));
    }
    EXPECT_EQ(node.value(QStringLiteral("Bravo")), nullptr);
    EXPECT_EQ(node.child(QStringLiteral("Alpha")), nullptr);

    node.setValue({QStringLiteral("BRAVO"), RegFile::REG_DWORD, QByteArray(4, '\0')}); // new: goes last
    QStringList names;
    for (const RegFile::RegValue& v : node.values()) names << v.name;
    // Bravo does not get its old second place back, and its new spelling is the one kept, since
    // nothing of the removed entry remains.
    EXPECT_EQ(names, QStringList({"Alpha", "Charlie", "Delta", "Echo", "BRAVO"}));
    EXPECT_EQ(node.value(QStringLiteral("bravo"))->type, RegFile::REG_DWORD);

    EXPECT_TRUE(node.clearValues());
    EXPECT_FALSE(node.clearValues());
    EXPECT_EQ(node.value(QStringLiteral("Echo")), nullptr);
    // Adding after clearing shows that positions start again from nothing: Echo must be the single
    // entry, not be taken for the one that was there before.
    node.setValue({QStringLiteral("Echo"), RegFile::REG_BINARY, QByteArray("e")});
    ASSERT_EQ(node.values().size(), 1);
    EXPECT_EQ(node.value(QStringLiteral("ECHO"))->data, QByteArray("e"));
}

TEST(RegFileParse, TwoHundredThousandValuesInOneKey)
{
    const int kCount = 200000;
    // A name given again later replaces the value in its first place.
    const QByteArray text = manyValues(kCount) + dwordLine("VALUE5", 0xffffffff);
    const RegFile::ParseResult r = RegFile::Parse(text);
    EXPECT_EQ(r.problemCount, 0) << r.problems.join('\n').toStdString();
    const RegFile::RegNode* node = r.root.find(kKeyPath);
    ASSERT_NE(node, nullptr);
    // The text holds one line more than this; the repeated VALUE5 must not add an entry.
    ASSERT_EQ(node->values().size(), kCount);

    // Mistakes are counted and checked once after the loop, so a broken lookup gives one failure
    // instead of up to 200,000.
    int misplaced = 0, missing = 0;
    for (int i = 0; i < kCount; ++i) {
        const QString name = QStringLiteral("Value%1").arg(i);
        if (node->values()[i].name != name) ++misplaced;
        // Odd numbers are looked up in upper case and even ones in lower case, so neither spelling
        // matches the stored "Value" form.
        const RegFile::RegValue* v = node->value(i % 2 ? name.toUpper() : name.toLower());
        // Value5 is the one exception: its line was given twice and the later data counts, while
        // its name and place stay those of the first line.
        const quint32 expected = i == 5 ? 0xffffffff : quint32(i);
        // The length is passed because the data holds zero bytes; for i = 0 it is four of them,
        // which a plain C string would lose.
        if (!v || v->data != QByteArray(reinterpret_cast<const char*>(&expected), 4)) ++missing;
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(node->value(QStringLiteral("Value200000")), nullptr);
}

TEST(RegFileParse, TwentyThousandKeys)
{
    const int kCount = 20000;
    QByteArray text = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < kCount; ++i)
        text += "[HKEY_CURRENT_USER\\Software\\Many\\Key" + QByteArray::number(i) + "]\n"
                + dwordLine("N", quint32(i)) + '\n';
    const RegFile::ParseResult r = RegFile::Parse(text);
    EXPECT_EQ(r.problemCount, 0);
    // The path is spelt unlike the file's Software\Many, so the parent keys must be found
    // regardless of case too.
    const RegFile::RegNode* many = r.root.find({"SOFTWARE", "many"});
    ASSERT_NE(many, nullptr);
    ASSERT_EQ(many->children().size(), size_t(kCount));
    int wrong = 0;
    for (int i = 0; i < kCount; ++i) {
        // The key is found as KEY0 but must still give its name as Key0, the spelling in the file.
        const RegFile::RegNode* key = many->child(QStringLiteral("KEY%1").arg(i));
        if (!key || key->name() != QStringLiteral("Key%1").arg(i) || !key->value(QStringLiteral("n"))
            || key->value(QStringLiteral("n"))->data != QByteArray(reinterpret_cast<const char*>(&i), 4))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RegistryFixture, TwoHundredThousandValuesThroughTheRegistry)
{
    const int kCount = 200000;
    ASSERT_TRUE(testsupport::writeFile(hivePath(), manyValues(kCount)));
    // Has to follow the write, which would otherwise give the file a new time stamp. Without it,
    // the many reads below would each compare megabytes of text.
    makeOld(hivePath());

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
    // A step of 997 tests 201 names, from 0 to 199400, spread over the whole key.
    for (int i = 0; i < kCount; i += 997) {
        const QString name = QStringLiteral("vALUE%1").arg(i);
        ASSERT_TRUE(reg.ValueExists(name)) << i;
        ASSERT_EQ(reg.ReadInteger(name), i);
    }
    const QStringList names = reg.GetValueNames();
    ASSERT_EQ(names.size(), kCount);
    EXPECT_EQ(names.first(), QStringLiteral("Value0"));
    EXPECT_EQ(names.last(), QStringLiteral("Value199999"));

    reg.WriteInteger(QStringLiteral("value7"), -7); // in its place, first spelling kept
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("VALUE0")));
    // A second reader shows what reached the file, not just what the first object holds in memory.
    FreshReader fresh;
    ASSERT_TRUE(fresh.reg.OpenKey(kOptionsKey, false));
    const QStringList after = fresh.reg.GetValueNames();
    ASSERT_EQ(after.size(), kCount - 1);
    // With Value0 deleted, each later value moves up by one, so Value7 is at index 6. It also
    // keeps its capital letter although it was written as value7.
    EXPECT_EQ(after[6], QStringLiteral("Value7"));
    EXPECT_EQ(after.last(), QStringLiteral("Value199999"));
    EXPECT_EQ(fresh.reg.ReadInteger(QStringLiteral("Value7")), -7);
    EXPECT_EQ(fresh.reg.ReadInteger(QStringLiteral("Value199999")), 199999);
    EXPECT_FALSE(fresh.reg.ValueExists(QStringLiteral("Value0")));
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

// ---- megabytes of damage ------------------------------------------------------------

TEST_F(RegistryFixture, HundredsOfThousandsOfDamagedLinesKeepACountAndAFewDescriptions)
{
    // 300,000 bad lines, with a good value after every thousandth.
    const int kBad = 300000;
    QByteArray text = kFileHead;
    // The longest junk line has 12 bytes and a good line of about 25 comes once in a thousand, so
    // 14 for each bad line is enough.
    text.reserve(kBad * 14);
    for (int i = 0; i < kBad; ++i) {
        text += "junk " + QByteArray::number(i) + '\n';
        // The first good value is Good0 = 999, after line i = 999, and the last is Good299 =
        // 299999, which makes 300 in all.
        if (i % 1000 == 999) text += dwordLine("Good" + QByteArray::number(i / 1000), quint32(i));
    }

    const RegFile::ParseResult r = RegFile::Parse(text);
    EXPECT_EQ(r.problemCount, kBad);
    // The count goes on past this limit while the descriptions stop, so memory for messages does
    // not grow with the damage.
    ASSERT_EQ(r.problems.size(), RegFile::kKeptProblems);
    EXPECT_EQ(r.problems.first(), QStringLiteral("line 4: unrecognised line"));
    ASSERT_NE(r.root.find(kKeyPath), nullptr);
    EXPECT_EQ(r.root.find(kKeyPath)->values().size(), kBad / 1000);

    ASSERT_TRUE(testsupport::writeFile(hivePath(), text));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
    // The last good value stands at the very end of the file, so reading it shows that parsing
    // went on through all the damage.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Good%1").arg(kBad / 1000 - 1)), kBad - 1);
    ASSERT_EQ(reports.size(), 1);
    // One message covers the whole file: three lines are described and the other 299,997 are given
    // as a number.
    EXPECT_TRUE(reports[0].contains(QStringLiteral("%1 more").arg(kBad - 3))) << reports[0].toStdString();
    EXPECT_EQ(reports[0].count(QStringLiteral("line ")), 3) << reports[0].toStdString();
}

// ---- what is not a regular file -------------------------------------------------------

// Runs body on a thread of its own. Should it block opening a FIFO, the FIFOs are
// opened from here to free it, and false tells the test: a hang fails the test
// instead of stopping the run.
bool finishesInTime(const std::function<void()>& body, const QStringList& fifos)
{
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool inTime = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!inTime) {
        for (const QString& fifo : fifos) {
            // Opening a FIFO for reading and writing does not wait on Linux and supplies both ends
            // at once, so an open blocked on either side returns. Closing it again lets a reader
            // see the end of the data.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    }
    // The thread must end before this returns, since the body uses the caller's variables by
    // reference, and destroying a thread that was not joined ends the process.
    thread.join();
    return inTime;
}

struct Placement
{
    const char* what;
    const char* target;     // path made special, relative to the settings folder
    // A device case uses a link, as making a device node needs special rights. Reading /dev/zero
    // would never come to an end, where a FIFO would block on opening.
    bool fifo;              // a FIFO there, or else a link to /dev/zero
};

const Placement kPlacements[] = {
    {"FIFO as the settings file", "registry.reg", true},
    {"device as the settings file", "registry.reg", false},
    {"FIFO as the lock file", "registry.reg.lock", true},
    {"device as the lock file", "registry.reg.lock", false},
};

TEST_F(RegistryFixture, FifosAndDevicesAreNeverOpened)
{
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.what);
        // Each case needs a folder of its own: mkfifo and link both fail when the name is already
        // taken by the case before.
        testsupport::ScopedTestHome caseHome;
        reports.clear();
        const QString folder = caseHome.configDir() + "/Velmora";
        const QString settings = folder + "/registry.reg";
        const QString special = folder + '/' + QLatin1String(p.target);
        ASSERT_TRUE(QDir().mkpath(folder));
        // Decides what is expected below. With the settings file spoilt nothing can be read; with
        // just the lock file spoilt, reading still works and only saving fails.
        const bool settingsSpoilt = special == settings;
        if (!settingsSpoilt) {
            ASSERT_TRUE(testsupport::writeFile(settings, kFileHead + dwordLine("Kept", 5)));
        }
        if (p.fifo) ASSERT_EQ(::mkfifo(QFile::encodeName(special).constData(), 0600), 0);
        else ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), special));
        // A spoilt settings file is not read here, because the test itself would then hang on the
        // FIFO or the endless device.
        const QByteArray before = settingsSpoilt ? QByteArray() : testsupport::readFile(settings);

        const bool inTime = finishesInTime(
            [&] {
                TRegistry reg;
                EXPECT_EQ(reg.OpenKey(kOptionsKey, false), !settingsSpoilt);
                if (!settingsSpoilt) {
                    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Kept")), 5);
                }
                try {
                    reg.WriteInteger(QStringLiteral("New"), 1);
                    // Reached only if the write returned normally, which would mean it claimed to
                    // have saved.
                    ADD_FAILURE() << "the write was saved";
                } catch (const ERegistryException& e) {
                    EXPECT_EQ(e.Problem(), settingsSpoilt ? RegistryProblem::Unreadable : RegistryProblem::NotSaved);
                    EXPECT_EQ(e.File(), settings);
                }
                // A write that failed must not leave its value visible in memory, where it would
                // look saved until the program ends.
                EXPECT_FALSE(reg.ValueExists(QStringLiteral("New")));
            },
            {special});
        EXPECT_TRUE(inTime) << "blocked on " << p.target;
        // The body both reads and writes, and with a spoilt settings file both meet the problem,
        // yet it is told once.
        ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
        EXPECT_TRUE(reports[0].contains(QLatin1String("not a regular file"))) << reports[0].toStdString();
        if (!settingsSpoilt) {
            EXPECT_EQ(testsupport::readFile(settings), before);
        }
        struct stat st;
        // Looks at the entry itself and not at the target of a link, and fails if the entry was
        // removed.
        ASSERT_EQ(::lstat(QFile::encodeName(special).constData(), &st), 0);
        EXPECT_EQ(S_ISFIFO(st.st_mode), p.fifo) << "left in place";
    }
}

// ---- one report per file and problem ----------------------------------------------------

struct Thrown
{
    RegistryProblem problem;
    QString file;
    // Tells whether the user was already informed of the problem; it stays true for repeated
    // failures whose message was held back.
    bool reported;
};

// What the program's routines do at start and on saving, many times over; the
// exceptions the writes throw are returned, to be checked once any file-size
// limit is lifted (gtest's own output may be a file).
QList<Thrown> manyReadsAndWrites()
{
    QList<Thrown> thrown;
    const auto write = [&](const std::function<void()>& op) {
        try {
            op();
        } catch (const ERegistryException& e) {
            thrown.append({e.Problem(), e.File(), e.Reported()});
        }
    };
    // Three writes in each of 20 rounds give the 60 exceptions the caller expects when none can be
    // saved.
    for (int round = 0; round < 20; ++round) {
        TRegistry reg;
        reg.KeyExists(kOptionsKey);
        // Falls back to opening without creating. The writes below are tried even if both fail, as
        // they must throw then as well.
        if (!reg.OpenKey(kOptionsKey, true)) reg.OpenKey(kOptionsKey, false);
        reg.ValueExists(QStringLiteral("V"));
        reg.GetValueNames();
        // The number differs in each round, so the write always has something new to save.
        write([&] { reg.WriteInteger(QStringLiteral("V"), 100 + round); });
        write([&] { reg.WriteString(QStringLiteral("S"), QStringLiteral("text")); });
        write([&] { reg.DeleteKey(kOptionsKey); });
        TRegistry other;
        // Stands outside the write wrapper: a key that cannot be created has to be told by the
        // return value, and an exception here would fail the test.
        other.OpenKey(kProductKey + QStringLiteral("\\MainForm"), true);
    }
    return thrown;
}

TEST_F(RegistryFixture, EachFileAndProblemIsReportedOncePerRunOrCommand)
{
    const QByteArray good = kFileHead + dwordLine("V", 1);
    // The one-digit dword is the damage; the good V after it can still be read.
    const QByteArray damaged = kFileHead + "\"Bad\"=dword:1\n" + dwordLine("V", 1);
    struct Case
    {
        const char* what;
        std::function<void(const QString& folder)> spoil;
        rlim_t fileSizeLimit;         // 0: none
        QStringList reported;         // one report with each text, and no other
        // The problem carried by each exception. It may differ from the reports: the damaged file
        // gives two messages, while its writes throw NotSaved.
        RegistryProblem thrown;
    };
    // The first four cases make the file unreadable and need no limit. The last two leave it
    // readable and let saving fail through a limit on file size. For the damaged one, the failed
    // copy is reported in place of a failed save.
    const Case cases[] = {
        {"FIFO as the settings file",
         [](const QString& folder) {
             QDir().mkpath(folder);
             ::mkfifo(QFile::encodeName(folder + "/registry.reg").constData(), 0600);
         },
         0, {"Cannot read the settings file"}, RegistryProblem::Unreadable},
        {"folder as the settings file",
         [](const QString& folder) { QDir().mkpath(folder + "/registry.reg"); }, 0,
         {"Cannot read the settings file"}, RegistryProblem::Unreadable},
        {"settings folder is a file",
         [](const QString& folder) { testsupport::writeFile(folder, "a file"); }, 0,
         {"Cannot read the settings file"}, RegistryProblem::Unreadable},
        {"link to a device",
         [](const QString& folder) {
             QDir().mkpath(folder);
             QFile::link(QStringLiteral("/dev/zero"), folder + "/registry.reg");
         },
         0, {"Cannot read the settings file"}, RegistryProblem::Unreadable},
        {"saves fail", [&](const QString& folder) { testsupport::writeFile(folder + "/registry.reg", good); },
         16, {"Cannot save the settings file"}, RegistryProblem::NotSaved},
        {"damaged and saves fail",
         [&](const QString& folder) { testsupport::writeFile(folder + "/registry.reg", damaged); }, 16,
         {"is damaged", "Cannot keep a copy of the damaged settings file"}, RegistryProblem::NotSaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedTestHome caseHome;
        // Installing the reporter also forgets what was told before, so no case is silenced by an
        // earlier one.
        SetRegistryErrorReporter([this](const QString& message) { reports.append(message); }); // a new run
        reports.clear();
        const QString folder = caseHome.configDir() + "/Velmora";
        c.spoil(folder);

        const QString settings = folder + "/registry.reg";
        const auto content = [&] { // what a save would change; a FIFO must not be opened here either
            // isFile follows links, so the link to the device counts as no file, just like the
            // FIFO and the folder, and gives empty content.
            return QFileInfo(settings).isFile() ? testsupport::readFile(settings) : QByteArray();
        };
        const QByteArray before = content();
        QList<Thrown> thrown;
        {
            // The inner block ends the limit before the checks below run and print; zero leaves
            // the limit unset.
            std::optional<testsupport::ScopedFileSizeLimit> limit;
            if (c.fileSizeLimit) limit.emplace(c.fileSizeLimit);
            thrown = manyReadsAndWrites();
        }
        EXPECT_EQ(thrown.size(), 60) << "every write still fails";
        for (const Thrown& t : thrown) {
            EXPECT_EQ(t.problem, c.thrown);
            EXPECT_EQ(t.file, settings);
            EXPECT_TRUE(t.reported);
        }
        EXPECT_EQ(content(), before) << "nothing saved, not even a part";
        // The number of reports together with one match for each expected text shows that nothing
        // else was told.
        ASSERT_EQ(reports.size(), c.reported.size()) << reports.join('\n').toStdString();
        for (const QString& text : c.reported)
            EXPECT_EQ(reportsWith(text), 1) << text.toStdString() << "\n" << reports.join('\n').toStdString();

        // The next command of the user: that its changes are not saved is told
        // again, once however often it is met; the damage and a file that
        // cannot be read stay told.
        const qsizetype toldBefore = reports.size();
        BeginRegistryReportRound();
        {
            std::optional<testsupport::ScopedFileSizeLimit> limit;
            if (c.fileSizeLimit) limit.emplace(c.fileSizeLimit);
            thrown = manyReadsAndWrites();
        }
        EXPECT_EQ(thrown.size(), 60);
        EXPECT_EQ(content(), before);
        const bool toldAgain = c.thrown == RegistryProblem::NotSaved;
        // For the damaged file this means going from two reports to three: the failed copy is told
        // again, the damage is not.
        ASSERT_EQ(reports.size(), toldBefore + (toldAgain ? 1 : 0)) << reports.join('\n').toStdString();
        if (toldAgain)
            EXPECT_TRUE(reports.last().contains(u'"' + settings + u'"')) << reports.last().toStdString();
        // One for the damaged case and none for the others, hence at most one.
        EXPECT_LE(reportsWith(QStringLiteral("is damaged")), 1);
    }
}

TEST_F(RegistryFixture, ReportsOncePerFileAndAgainInANewRun)
{
    const auto spoilAndUse = [](testsupport::ScopedTestHome& h) {
        // A folder where the settings file belongs makes it unreadable. mkpath also succeeds if
        // the folder exists, so the same home can be used repeatedly.
        QDir().mkpath(h.configDir() + "/Velmora/registry.reg");
        TRegistry reg;
        reg.OpenKey(kOptionsKey, true);
        EXPECT_THROW(reg.WriteInteger(QStringLiteral("V"), 1), ERegistryException);
    };
    {
        testsupport::ScopedTestHome first;
        spoilAndUse(first);
        {
            testsupport::ScopedTestHome second; // another settings file: told too
            spoilAndUse(second);
        }
        // Going back to the first file adds no report: it is still remembered although another
        // file was reported in between.
        spoilAndUse(first);
        EXPECT_EQ(reports.size(), 2) << reports.join('\n').toStdString();

        SetRegistryErrorReporter([this](const QString& message) { reports.append(message); });
        spoilAndUse(first);
        EXPECT_EQ(reports.size(), 3) << "a new run tells it again";
    }
    // Errors of the caller's own making are not problems of a file: always told.
    EXPECT_TRUE(ReportRegistryProblem(QString(), RegistryProblem::None, QStringLiteral("one")));
    // The same text twice in a row is passed on both times, because without a file and a problem
    // there is nothing to remember it by.
    EXPECT_TRUE(ReportRegistryProblem(QString(), RegistryProblem::None, QStringLiteral("one")));
    EXPECT_FALSE(ERegistryException(QStringLiteral("Invalid data type")).Reported());
    // Three from the files and two from the direct calls; constructing the exception alone reports
    // nothing.
    EXPECT_EQ(reports.size(), 5);
}

} // namespace
