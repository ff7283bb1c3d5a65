// The sibling launchers: the professional edition's key before the light
// one's, only an executable regular file is started (a link to one is fine),
// as itself and never through a shell, and anything else counts as not
// installed, which opens the missing-program window.
#include "desktop/SiblingPrograms.h"
#include "desktop/MissingProgramWindow.h"

#include "app/frame/ModalActive.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString ProKey = QStringLiteral("\\Software\\Velmora\\PellmarchPro");
const QString LiteKey = QStringLiteral("\\Software\\Velmora\\PellmarchLite");
const QString DunmarrowKey = QStringLiteral("\\Software\\Velmora\\Dunmarrow");

class Siblings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        dir = m_dir.path();
    }

    // An executable script that leaves "<marker>.started" in the folder
    // (its working folder is not ours to rely on).
    QString program(const QString& name, const QString& marker, bool executable = true)
    {
        const QString path = dir + "/" + name;
        EXPECT_TRUE(testsupport::writeFile(
            path, QStringLiteral("#!/bin/sh\necho \"$#\" > '%1/%2.started'\n").arg(dir, marker).toUtf8()));
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) perms |= QFile::ExeOwner;
        EXPECT_TRUE(QFile::setPermissions(path, perms));
        return path;
    }
    static void record(const QString& key, const QString& file)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString("File", file);
    }
    // Waits for a started program's marker; the program runs on its own.
    bool started(const QString& marker)
    {
        const QString path = dir + "/" + marker + ".started";
        QDeadlineTimer deadline(30000);
        while (!QFileInfo::exists(path) && !deadline.hasExpired()) QThread::msleep(20);
        return QFileInfo::exists(path);
    }
    QStringList markers() const { return QDir(dir).entryList({"*.started"}, QDir::Files); }
    // Runs a command and gives the caption of the missing program window it
    // showed (closed at once), or an empty text when it showed none.
    static QString openedWindow(const std::function<void()>& command)
    {
        QString caption;
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&caption] {
            if (auto* window = qobject_cast<TProgramFrm*>(QApplication::activeModalWidget())) {
                caption = window->windowTitle();
                window->accept();
            }
        });
        closer.start(0);
        command();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return caption;
    }

    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
    QString dir;

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Siblings, ProfessionalEditionFirstThenTheLightOne)
{
    record(ProKey, program("pro", "pro"));
    record(LiteKey, program("lite", "lite"));
    EXPECT_TRUE(LaunchPellmarch());
    EXPECT_TRUE(started("pro"));
    // Started with no arguments.
    EXPECT_EQ(testsupport::readFile(dir + "/pro.started"), "0\n");

    // A deleted program of the professional edition falls through.
    QFile::remove(dir + "/pro");
    EXPECT_TRUE(LaunchPellmarch());
    EXPECT_TRUE(started("lite"));

    // Only the light edition recorded.
    TRegistry reg;
    ASSERT_TRUE(reg.DeleteKey(ProKey));
    QFile::remove(dir + "/lite.started");
    EXPECT_TRUE(LaunchPellmarch());
    EXPECT_TRUE(started("lite"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(Siblings, OnlyAnExecutableRegularFileIsStarted)
{
    const QString target = program("real program", "linked");
    ASSERT_TRUE(QFile::link(target, dir + "/link to program"));
    program("data", "data", false);
    ASSERT_TRUE(QFile::link(dir + "/data", dir + "/link to data"));
    ASSERT_TRUE(QDir(dir).mkdir("folder"));
    ASSERT_TRUE(QFile::setPermissions(dir + "/folder", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    struct Case
    {
        const char* name;
        QString file;
        bool installed;
    };
    const Case cases[] = {
        {"NotExecutable", dir + "/data", false},
        {"Folder", dir + "/folder", false},
        {"LinkToNotExecutable", dir + "/link to data", false},
        {"Missing", dir + "/gone", false},
        {"Empty", QString(), false},
        // A bare name is never looked up on the search path.
        {"BareNameOnThePath", "sh", false},
        {"LinkToExecutable", dir + "/link to program", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record(DunmarrowKey, c.file);
        EXPECT_EQ(LaunchDunmarrow(), c.installed);
    }
    EXPECT_TRUE(started("linked"));
    EXPECT_EQ(markers(), QStringList{"linked.started"});
}

TEST_F(Siblings, NameIsNeverReadByAShell)
{
    // Were the name given to a shell, it would run "touch" in our folder.
    const QString name = QStringLiteral("my prog; touch injected $(touch injected2) 'x' & echo");
    const QString path = program(name, "itself");
    ASSERT_TRUE(QDir::setCurrent(dir));
    record(DunmarrowKey, path);
    EXPECT_TRUE(LaunchDunmarrow());
    EXPECT_TRUE(started("itself"));
    QDir::setCurrent(QDir::tempPath());
    EXPECT_FALSE(QFileInfo::exists(dir + "/injected"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/injected2"));
}

TEST_F(Siblings, NotInstalledOpensTheMissingProgramWindow)
{
    // The launchers never create the keys they read.
    EXPECT_FALSE(LaunchPellmarch());
    EXPECT_FALSE(LaunchDunmarrow());
    TRegistry reg;
    for (const QString& key : {ProKey, LiteKey, DunmarrowKey}) EXPECT_FALSE(reg.KeyExists(key));

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        TSiblingProgram sibling;
        QString window; // the caption of the window that said so
    };
    const Case cases[] = {
        {"NoKeys", [] {}, TSiblingProgram::Pellmarch, "Pellmarch"},
        {"ValueOfAnotherType",
         [] {
             TRegistry reg;
             ASSERT_TRUE(reg.OpenKey(DunmarrowKey, true));
             reg.WriteInteger("File", 1);
         },
         TSiblingProgram::Dunmarrow, "Dunmarrow"},
        {"KeyWithoutFile",
         [] {
             TRegistry reg;
             ASSERT_TRUE(reg.OpenKey(LiteKey, true));
         },
         TSiblingProgram::Pellmarch, "Pellmarch"},
        {"NonExecutableFiles",
         [this] {
             record(ProKey, program("p", "p", false));
             record(LiteKey, program("l", "l", false));
         },
         TSiblingProgram::Pellmarch, "Pellmarch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        EXPECT_EQ(openedWindow([&c] { OpenSiblingProgram(c.sibling); }), c.window);
        EXPECT_FALSE(ModalActive());
    }
    EXPECT_TRUE(markers().isEmpty());

    // An installed sibling opens no window.
    record(DunmarrowKey, program("dun", "dun"));
    EXPECT_EQ(openedWindow([] { OpenSiblingProgram(TSiblingProgram::Dunmarrow); }), "");
    EXPECT_TRUE(started("dun"));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}
