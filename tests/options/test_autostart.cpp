// The autostart entry that starts the program at logon. The entries are read
// back with GLib's key-file and shell parsers, as desktops that launch them do.
#include "OptionsTestSupport.h"

#include "platform/core/ProgramFolder.h"
#include "platform/shell/AutostartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <glib.h>

using namespace optionstest;

namespace {

// Writes the logon entry through SetStartupShortcut or Autostart::WriteEntry, then loads the file
// with parseEntry and compares the parsed fields with the paths that went in. The fixture adds the
// expected file path below the temporary configuration folder, so the tests read, block and link
// one known file name. Failures show up in two places: in the TPlatformMessage of a direct
// WriteEntry call, or in the boxes the base fixture catches when SetStartupShortcut was used.
struct ParsedEntry
{
    // Set last, once both the key file and its Exec line have parsed. A file with an unparsable
    // command leaves this false although type, name and path are already filled.
    bool ok = false;
    QString type, name, path;
    QStringList exec; // the command line, unquoted
};

ParsedEntry parseEntry(const QString& file)
{
    ParsedEntry entry;
    GKeyFile* keys = g_key_file_new();
    GError* error = nullptr;
    if (g_key_file_load_from_file(keys, QFile::encodeName(file).constData(), G_KEY_FILE_NONE, &error)) {
        auto text = [&](const char* key) {
            // Returns a newly allocated string with the key-file escapes undone, or null for a
            // missing key. A missing key therefore reads as an empty text, and g_free accepts the
            // null.
            gchar* value = g_key_file_get_string(keys, "Desktop Entry", key, nullptr);
            const QString result = value ? QString::fromUtf8(value) : QString();
            g_free(value);
            return result;
        };
        entry.type = text("Type");
        entry.name = text("Name");
        entry.path = text("Path");
        // Field codes come after unquoting; "%%" is a literal percent sign.
        const QByteArray exec = text("Exec").toUtf8();
        gint argc = 0;
        gchar** argv = nullptr;
        // Splits by the shell's quoting rules without expanding anything, so $HOME and backquotes
        // come back as plain text. An empty Exec counts as an error, and then there is no argv to
        // free.
        if (g_shell_parse_argv(exec.constData(), &argc, &argv, nullptr)) {
            for (int i = 0; i < argc; ++i) entry.exec << QString::fromUtf8(argv[i]).replace("%%", "%");
            g_strfreev(argv);
            entry.ok = true;
        }
    }
    if (error) g_error_free(error);
    g_key_file_free(keys);
    return entry;
}

class AutostartTest : public OptionsFixture
{
protected:
    QString entryFile() const { return home.configDir() + "/autostart/Morvanta.desktop"; }
};

TEST_F(AutostartTest, EntryIsWrittenReadBackAndRemoved)
{
    EXPECT_FALSE(StartupShortcutExists());
    SetStartupShortcut(false); // nothing to remove: fine
    SetStartupShortcut(true);
    EXPECT_EQ(Autostart::EntryPath("Morvanta"), entryFile());
    EXPECT_TRUE(StartupShortcutExists());
    const ParsedEntry entry = parseEntry(entryFile());
    ASSERT_TRUE(entry.ok);
    EXPECT_EQ(entry.type, "Application");
    EXPECT_EQ(entry.name, "Morvanta");
    EXPECT_EQ(entry.exec, QStringList{QCoreApplication::applicationFilePath()});
    EXPECT_EQ(entry.path, ProgramFolder::Path());

    SetStartupShortcut(false);
    EXPECT_FALSE(StartupShortcutExists());
    EXPECT_FALSE(QFile::exists(entryFile()));
    // Covers the whole test, including the removal at the start when there was no entry.
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(AutostartTest, PathsWithBlanksQuotesAndShellCharactersSurvive)
{
    // The samples strain different layers: shell quoting (quotes, $, backquotes), key-file escapes
    // (backslash, tab, line break, leading blank), the doubled percent sign and text outside
    // ASCII.
    const QString odd[] = {
        "/opt/my apps/Morvanta \"2\"/morvanta",
        "/home/o'brien/$HOME/`id`/back\\slash/100%/morvanta",
        " /leading blank/tab\there/new\nline/morvanta",
        "/home/jörg/календарь/morvanta",
    };
    for (const QString& exe : odd) {
        // Works on the text alone, so none of these folders has to exist.
        const QString folder = QFileInfo(exe).path();
        TPlatformMessage error;
        ASSERT_TRUE(Autostart::WriteEntry("Morvanta", exe, folder, &error)) << error.Text().toStdString();
        const ParsedEntry entry = parseEntry(entryFile());
        ASSERT_TRUE(entry.ok) << exe.toStdString();
        EXPECT_EQ(entry.exec, QStringList{exe});
        EXPECT_EQ(entry.path, folder);
    }
    // Rewriting replaces the entry with the current program.
    SetStartupShortcut(true);
    EXPECT_EQ(parseEntry(entryFile()).exec, QStringList{QCoreApplication::applicationFilePath()});
}

TEST_F(AutostartTest, TheProgramFolderMayHoldQuotesAndBlanks)
{
    const QString folder = home.home() + "/a \"quoted\" $folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Set before the entry is written, because the Path expected below follows this variable.
    qputenv("MORVANTA_HOME", QFile::encodeName(folder));
    SetStartupShortcut(true);
    EXPECT_EQ(parseEntry(entryFile()).path, QDir::cleanPath(folder));
}

TEST_F(AutostartTest, FailuresAreShownAndChangeNothing)
{
    // Control characters cannot be written into an entry.
    TPlatformMessage error;
    EXPECT_FALSE(Autostart::WriteEntry("Morvanta", QString("/bin/a") + QChar(1), "/bin", &error));
    EXPECT_EQ(error.Text(), "The program path cannot be written into an autostart entry.");
    EXPECT_FALSE(QFile::exists(entryFile()));

    // An entry path taken by a folder can be neither written nor removed.
    ASSERT_TRUE(QDir().mkpath(entryFile()));
    SetStartupShortcut(true);
    SetStartupShortcut(false);
    // One box for the failed write and one for the failed removal.
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Warning);
    EXPECT_FALSE(StartupShortcutExists());
    EXPECT_TRUE(QFileInfo(entryFile()).isDir());

    // A link is removed as a link; its target stays.
    QDir(entryFile()).removeRecursively();
    const QString target = home.path("target.desktop");
    ASSERT_TRUE(testsupport::writeFile(target, "[Desktop Entry]\n"));
    // A link cannot be made over an existing name, which is why the folder had to go first.
    ASSERT_TRUE(QFile::link(target, entryFile()));
    EXPECT_TRUE(StartupShortcutExists());
    SetStartupShortcut(false);
    // isSymLink looks at the link itself, while exists would follow it to the target.
    EXPECT_FALSE(QFileInfo(entryFile()).isSymLink());
    EXPECT_TRUE(QFile::exists(target));
}

} // namespace
