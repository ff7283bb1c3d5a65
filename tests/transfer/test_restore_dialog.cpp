// The restore dialog driven through its handlers: a backup written by the
// backup dialog restored into the open calendar, and every refusal with its
// message while the open calendar stays as it was.
#include "RestoreTestSupport.h"
#include "desktop/WallpaperTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/DialogSettings.h"
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/OptionsPreview.h"
#include "options/OptionsForm.h"
#include "platform/cabinet/Cabinet.h"
#include "platform/core/IniFile.h"
#include "platform/core/TDateTime.h"
#include "transfer/BackupForm.h"
#include "transfer/RestoreForm.h"
#include "support/ShippedLanguage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace {

using namespace restoretest;

// The tests compare these texts with the box's whole text, so any rewording in the dialog has to
// be repeated here character for character.
const QString NotABackup = QStringLiteral("Selected file is not a Morvanta Backup file.");
const QString UnsafeName = QStringLiteral(
    "Selected file cannot be restored: the database in it is stored under a name that leads out of its folder.");
const QString LargerThanData =
    QStringLiteral("Selected file is damaged: the database in it claims to be larger than the data stored for it.");
const QString Truncated = QStringLiteral("Selected file is incomplete: it is shorter than the size recorded in it. It "
                                         "may have been cut off while it was copied.");
const QString Completed = QStringLiteral("Operation completed successfully.");

// Tracks the dialog through a QPointer because a successful restore makes the dialog delete
// itself. A test opens it, fills pathEdit and calls runTask() directly, then reads the recorded
// boxes, the database and the file on disk.
class RestoreDialogTest : public ProgramFixture
{
protected:
    ~RestoreDialogTest() override
    {
        // The pointer is null if the dialog has already gone, and deleting null does nothing.
        // Flushing deferred deletes here destroys queued widgets while the base fixture still
        // exists, since a derived destructor runs first.
        delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TRestoreFrm* Open()
    {
        // QPointer does not own the form, and a second Open() overwrites it. A test that opens
        // twice has to delete the first dialog itself.
        form = new TRestoreFrm();
        form->show();
        return form;
    }
    bool Closed()
    {
        // No event loop runs in the test, so a dialog waiting for deleteLater() would still look
        // open. Delivering those events first makes both checks meaningful: the tracked pointer
        // and the global RestoreFrm must be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull() && RestoreFrm == nullptr;
    }
    // The open calendar's file as it is now.
    QByteArray LiveBytes() const { return testsupport::readFile(calendar()); }

    QPointer<TRestoreFrm> form;
};

TEST_F(RestoreDialogTest, ABackupFromTheBackupDialogBringsBackEveryRowAndNote)
{
    // The fixed clock gives the backup its predictable name: 5 March 2024 becomes
    // calendar2024-03-05.mrv.copy, the path looked up below.
    ScopedClock clock(TDateTime::FromDateTime(2024, 3, 5, 12, 0));
    QDir().mkpath(home.path("Backups"));
    const QList<StoredRow> atBackup = ReadRows(dm->ADOConnection1());
    {
        auto* backup = new TBackupFrm();
        backup->show();
        backup->pathEdit->setText(home.path("Backups"));
        backup->runTask();
    }
    const QString cabinet = home.path("Backups/calendar2024-03-05.mrv.copy");
    ASSERT_TRUE(QFileInfo(cabinet).isFile()) << Texts().join("\n").toStdString();
    // Later changes, which the restore takes back.
    dm->ADOConnection1().Exec("DELETE FROM Calendar WHERE ID % 3 = 0");
    // Row 2 survives the delete above, because 2 % 3 is not 0, so the restore has to undo both
    // removed rows and a changed one. The new note holds a zero byte, so it is binary data and not
    // text.
    dm->ADOConnection1().Exec("UPDATE Calendar SET Description = x'00ff', Title = 'changed' WHERE ID = 2");
    // Without a real difference at this point, the comparison after the restore would pass even if
    // nothing had been restored.
    ASSERT_NE(ReadRows(dm->ADOConnection1()), atBackup);
    // Both counts are taken after the backup step, so its messages and any earlier reloads stay
    // out of the checks below.
    const int reloadsBefore = reloads;
    const qsizetype shown = boxes.Shown().size();

    Open();
    EXPECT_TRUE(ModalActive());
    EXPECT_TRUE(form->pathEdit->text().isEmpty());
    form->pathEdit->setText(cabinet);
    form->runTask();

    EXPECT_EQ(Texts().mid(shown), QStringList{Completed});
    EXPECT_EQ(boxes.Shown().last().icon, TMsgIcon::Information);
    EXPECT_EQ(form->taskProgress->maximum(), 3);
    EXPECT_EQ(form->taskProgress->value(), 3);
    ASSERT_TRUE(dm->ADOConnection1().IsOpen());
    EXPECT_EQ(ReadRows(dm->ADOConnection1()), atBackup);
    EXPECT_EQ(reloads, reloadsBefore + 1) << "the entries and the grid are reloaded once";
    // A finished restore leaves neither an unpacked file in the temporary folder nor the old
    // calendar under its .bak name.
    EXPECT_TRUE(FolderEntries(tmpFiles()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(calendar() + ".bak"));
    // Closed() comes first because it carries out the pending deletion; ModalActive() is asked
    // once the dialog is gone.
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(ModalActive());
}

TEST_F(RestoreDialogTest, TheDesktopCalendarIsRedrawnFromTheSavedBackground)
{
    // The desktop is a recording fake on one monitor; the options window
    // holds the saved background.
    struct OneMonitor : IMonitorList
    {
        QList<MonitorInfo> Monitors() const override
        {
            return {wallpapertest::Monitor(QRect(0, 0, 1280, 800), true, QStringLiteral("primary"))};
        }
    } monitors;
    auto fake = std::make_unique<wallpapertest::FakeWallpaperBackend>();
    // The raw pointer is taken before ownership moves to the program. It may be used only until
    // the backend is replaced at the end of the test.
    wallpapertest::FakeWallpaperBackend* desktop = fake.get();
    SetDesktopWallpaperBackend(std::move(fake));
    // Swaps in a fresh desktop state and keeps the old one for the end. The fresh state points at
    // the local monitors object, so it must be replaced before that object goes out of scope.
    const TDesktopCalendar saved = std::exchange(DesktopCalendar(), TDesktopCalendar{});
    DesktopCalendar().Shown.ShowDate(QDate(2024, 7, 17));
    DesktopCalendar().MonitorList = &monitors;
    WallpaperState() = {};
    OptionsPreview() = {};
    OptionsPreview().PreviewWidth = 384;
    {
        // The options window lives only in this inner block, so it is destroyed before the backend
        // and the shared states are reset below.
        TOptionsFrm options;
        const QString backup = MakeBackup(calendar(), home.path("Backups"));
        Open();
        form->pathEdit->setText(backup);
        // Opening the windows may already have drawn something. Clearing the recorded calls and
        // removing the picture file means only the restore itself can satisfy the checks that
        // follow.
        desktop->calls.clear();
        QFile::remove(ProgramWallpaperPath());
        form->runTask();

        EXPECT_EQ(Texts(), QStringList{Completed});
        ASSERT_FALSE(desktop->calls.isEmpty());
        EXPECT_EQ(desktop->calls.last().what, "wallpaper");
        EXPECT_EQ(QFileInfo(desktop->calls.last().path).absoluteFilePath(),
                  QFileInfo(ProgramWallpaperPath()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(ProgramWallpaperPath()).isFile());
    }
    SetDesktopWallpaperBackend(nullptr);
    DesktopCalendar() = saved;
    WallpaperState() = {};
    OptionsPreview() = {};
}

TEST_F(RestoreDialogTest, RefusedFilesAreSaidAndTheOpenCalendarStaysAsItWas)
{
    const QString work = home.path("work");
    QDir().mkpath(work);
    MakeCalendarFile(work + "/source.mrv", 12, 300);
    // Each row builds its own file through make, which runs inside the loop and not when the table
    // is built. An empty items list means the listing is not checked, and focusField set to false
    // leaves the focus unchecked.
    struct Case
    {
        const char* name;
        std::function<QString()> make; // the path typed into the field
        QString message;               // empty: the standard error box (error icon)
        bool focusField;
        QStringList items = {};        // the cabinet's items as the dialog listed them
    };
    const Case cases[] = {
        {"a missing file", [&] { return work + "/none.mrv.copy"; }, "File not found.", true},
        {"a name in capitals",
         [&] {
             // The content is a good backup and only the name changes, so the refusal can come
             // from nothing but the ending, which is matched case-sensitively.
             const QString backup = MakeBackup(work + "/source.mrv", work + "/caps");
             QFile::rename(backup, work + "/caps/calendar.MRV.COPY");
             return work + "/caps/calendar.MRV.COPY";
         },
         NotABackup, true},
        {"no dot before mrv",
         [&] {
             // The name still ends in mrv.copy and so fits the picker's own filter, but without
             // the dot the dialog refuses it.
             const QString backup = MakeBackup(work + "/source.mrv", work + "/nodot");
             QFile::rename(backup, work + "/nodot/calendarmrv.copy");
             return work + "/nodot/calendarmrv.copy";
         },
         NotABackup, true},
        {"two items",
         [&] {
             MakeCalendarFile(work + "/a.mrv", 2);
             MakeCalendarFile(work + "/b.mrv", 2);
             return MakeCabinetWithGcab(work + "/two.mrv.copy", work, {"a.mrv", "b.mrv"});
         },
         NotABackup, false, {"a.mrv", "b.mrv"}},
        // Hostile cabinets, each refused with its own reason.
        {"an item leading out",
         [&] {
             // Both names are 8 characters long, so the replacement shifts no offset inside the
             // cabinet. The dialog lists the item as x.mrv, without the leading folder part.
             MakeCalendarFile(work + "/xyzw.mrv", 2);
             const QString backup = MakeCabinetWithGcab(work + "/out.mrv.copy", work, {"xyzw.mrv"});
             EXPECT_TRUE(ReplaceInFile(backup, "xyzw.mrv", "../x.mrv"));
             return backup;
         },
         UnsafeName, false, {"x.mrv"}},
        {"an item under an absolute name",
         [&] {
             const QString backup = work + "/abs.mrv.copy";
             // As above, the replacement keeps the length: abcdef.mrv and /abs/x.mrv are both 10
             // characters.
             EXPECT_TRUE(Cabinet::WriteSingleFileCabinet(backup, work + "/source.mrv", "abcdef.mrv"));
             EXPECT_TRUE(ReplaceInFile(backup, "abcdef.mrv", "/abs/x.mrv"));
             return backup;
         },
         UnsafeName, false, {"x.mrv"}},
        {"an item larger than its data",
         [&] {
             const QString backup = MakeBackup(work + "/source.mrv", work + "/larger");
             QByteArray bytes = testsupport::readFile(backup);
             // Bytes 16 and 17 of the cabinet header are the low half of the little-endian offset
             // of the first file entry; 0x2C and 0x00, for example, give 44. The size field is
             // little-endian too, so its third byte counts units of 65536.
             const qsizetype FirstItemSize = // the first CFFILE entry, its size field first
                 qsizetype(uchar(bytes[16])) | qsizetype(uchar(bytes[17])) << 8;
             bytes[FirstItemSize + 2] = char(uchar(bytes[FirstItemSize + 2]) + 1); // 64 KiB more
             testsupport::writeFile(backup, bytes);
             return backup;
         },
         LargerThanData, false},
        {"a truncated file",
         [&] {
             const QString backup = MakeBackup(work + "/source.mrv", work + "/cut");
             const QByteArray bytes = testsupport::readFile(backup);
             // The header survives at the front with the full size in it. A 3000-byte backup is
             // cut to 2000 bytes while still recording 3000.
             testsupport::writeFile(backup, bytes.left(bytes.size() * 2 / 3));
             return backup;
         },
         Truncated, false},
        {"a damaged cabinet",
         [&] {
             const QString backup = MakeBackup(work + "/source.mrv", work + "/damaged");
             QByteArray bytes = testsupport::readFile(backup);
             // XOR with a nonzero value changes each of the 64 bytes but not the length, so the
             // file passes the size check and the damage lies in its contents.
             for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = char(bytes[i] ^ 0x5a);
             testsupport::writeFile(backup, bytes);
             return backup;
         },
         QString(), false},
        {"no cabinet",
         [&] {
             testsupport::writeFile(work + "/plain.mrv.copy", "just text");
             return work + "/plain.mrv.copy";
         },
         QString(), false},
        {"not a database",
         [&] {
             // The cabinet itself is sound here; the failure comes only when its item turns out
             // not to be a database.
             testsupport::writeFile(work + "/text.mrv", QByteArray(5000, 't'));
             return MakeCabinetWithGcab(work + "/text.mrv.copy", work, {"text.mrv"});
         },
         QString(), false},
        {"a database without Calendar",
         [&] {
             MakeOtherDatabaseFile(work + "/contacts.mrv");
             return MakeCabinetWithGcab(work + "/contacts.mrv.copy", work, {"contacts.mrv"});
         },
         NotABackup, false, {"contacts.mrv"}},
    };
    // Taken once, before the loop, so each case is compared with the original state and damage
    // from an earlier case cannot hide in a newer baseline.
    const QByteArray before = LiveBytes();
    const QList<StoredRow> rows = ReadRows(dm->ADOConnection1());
    const int reloadsBefore = reloads;
    // One dialog serves all the cases, which also shows that it can be used again after a refusal.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        // An empty field would make runTask() open the picker instead of trying a restore, so a
        // file that could not be made stops the test here.
        ASSERT_FALSE(path.isEmpty());
        form->pathEdit->setText(path);
        // Focus starts away from the path field, so finding it there afterwards proves that the
        // dialog moved it.
        form->cancelButton->setFocus();
        const qsizetype shown = boxes.Shown().size();

        form->runTask();

        ASSERT_EQ(boxes.Shown().size(), shown + 1) << Texts().mid(shown).join("\n").toStdString();
        const MessageAnswerer::Record& box = boxes.Shown().last();
        if (c.message.isEmpty()) {
            EXPECT_EQ(box.icon, TMsgIcon::Error) << box.text.toStdString();
        } else {
            EXPECT_EQ(box.text, c.message);
            EXPECT_EQ(box.icon, TMsgIcon::Warning);
        }
        if (c.focusField) {
            EXPECT_EQ(form->focusWidget(), form->pathEdit);
        }
        if (!c.items.isEmpty()) {
            EXPECT_EQ(form->CabinetItemNames, c.items);
        }
        EXPECT_EQ(RestoreFrm, form.data()) << "the dialog stays open";
        ASSERT_TRUE(dm->ADOConnection1().IsOpen());
        EXPECT_EQ(ReadRows(dm->ADOConnection1()), rows);
        EXPECT_EQ(LiveBytes(), before) << "byte for byte";
        EXPECT_EQ(reloads, reloadsBefore);
        EXPECT_FALSE(QFileInfo::exists(calendar() + ".bak"));
        // This is where ../x.mrv would land if it were unpacked from a folder directly under the
        // home folder.
        EXPECT_FALSE(QFileInfo::exists(home.path("x.mrv")));
        // Comparing the complete listing catches a stray file under any name; work is the test's
        // own folder.
        EXPECT_EQ(FolderEntries(home.home()), (QStringList{"TmpFiles", "calendar.mrv", "work"}));
    }
    EXPECT_TRUE(dialogs.Requests().isEmpty());
}

TEST_F(RestoreDialogTest, ASwapThatFailsKeepsTheOpenCalendarAndSaysSo)
{
    // This calendar's content differs from the open one's, so a swap that went through by mistake
    // would show in the rows.
    MakeCalendarFile(home.path("work/other.mrv"), 8, 700);
    const QString backup = MakeBackup(home.path("work/other.mrv"), home.path("Backups"));
    // The old file cannot be kept: a folder that is not empty holds the name.
    QDir().mkpath(calendar() + ".bak/inside");
    const QByteArray before = LiveBytes();
    const QList<StoredRow> rows = ReadRows(dm->ADOConnection1());
    Open();
    form->pathEdit->setText(backup);

    form->runTask();

    ASSERT_EQ(boxes.Shown().size(), 1);
    // Only the fixed beginning is compared, because the system's reason follows the blank line.
    // The Russian test checks a whole message of this kind.
    EXPECT_TRUE(boxes.Shown()[0].text.startsWith(
        "Cannot restore the database from the backup copy. The current database has been kept.\n\n"))
        << boxes.Shown()[0].text.toStdString();
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Warning);
    ASSERT_TRUE(dm->ADOConnection1().IsOpen()) << "open again";
    EXPECT_EQ(ReadRows(dm->ADOConnection1()), rows);
    EXPECT_EQ(LiveBytes(), before);
    EXPECT_EQ(RestoreFrm, form.data()) << "the dialog stays open";
    EXPECT_EQ(form->taskProgress->value(), 0);
}

// With Russian chosen, why a backup could not be restored is Russian too,
// down to the system's own error.
TEST_F(RestoreDialogTest, WhyARestoreFailedIsToldInTheChosenLanguage)
{
    const QString work = home.path("work");
    MakeCalendarFile(work + "/other.mrv", 8, 700);
    const QString backup = MakeBackup(work + "/other.mrv", home.path("Backups"));
    const QString notACabinet = work + "/plain.mrv.copy";
    testsupport::writeFile(notACabinet, "just text");
    // The damaged copy keeps a valid backup name, so it gets past the name check and fails on its
    // contents.
    const QString damaged = work + "/damaged/calendar2024-03-05.mrv.copy";
    QDir().mkpath(work + "/damaged");
    QByteArray bytes = testsupport::readFile(backup);
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = char(bytes[i] ^ 0x5a);
    testsupport::writeFile(damaged, bytes);
    // The old file cannot be kept: a folder that is not empty holds its name.
    QDir().mkpath(calendar() + ".bak/inside");
    // Chosen after the files are made but before the dialog opens, so its texts and messages are
    // both Russian. The choice ends with this object's scope.
    const testsupport::ScopedShippedLanguage russian(QStringLiteral("Russian"));
    // The first two files fail while the cabinet is read and never reach the swap, so the blocking
    // .bak folder matters only to the last. Renaming a file onto a folder gives the system's "is a
    // directory" error, expected here in Russian.
    const struct
    {
        QString path;
        QString text;
        TMsgIcon icon;
    } cases[] = {
        {notACabinet,
         "Не удаётся прочитать файл резервной копии \"" + notACabinet + "\": это не файл резервной копии.",
         TMsgIcon::Error},
        {damaged, "Не удаётся прочитать файл резервной копии \"" + damaged + "\": он повреждён.", TMsgIcon::Error},
        {backup,
         "Не удаётся восстановить базу данных из резервной копии. Текущая база данных сохранена.\n\n"
         "Не удаётся переименовать \"" + calendar() + "\" в \"" + calendar() + ".bak\": Это каталог",
         TMsgIcon::Warning},
    };
    const QList<StoredRow> rows = ReadRows(dm->ADOConnection1());
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        form->pathEdit->setText(c.path);
        const qsizetype shown = boxes.Shown().size();

        form->runTask();

        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().last().text, c.text);
        EXPECT_EQ(boxes.Shown().last().icon, c.icon);
        ASSERT_TRUE(dm->ADOConnection1().IsOpen());
        EXPECT_EQ(ReadRows(dm->ADOConnection1()), rows);
    }
}

TEST_F(RestoreDialogTest, ThePickerStartsAtTheFieldsFileOrTheBackupFolder)
{
    Open();
    // Empty field, nothing remembered: no folder; the picker's pick is taken.
    dialogs.AnswerPath(home.path("Backups/calendar2024-03-05.mrv.copy"));
    // With an empty field, OK only opens the picker and stores its answer. It does not go on to
    // restore the chosen file, which does not even exist here.
    form->runTask();
    ASSERT_EQ(dialogs.Requests().size(), 1);
    EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogAnswerer::Kind::Open);
    EXPECT_EQ(dialogs.Requests()[0].filter, "Morvanta backup (*mrv.copy)");
    EXPECT_EQ(dialogs.Requests()[0].dir, "");
    EXPECT_EQ(form->pathEdit->text(), home.path("Backups/calendar2024-03-05.mrv.copy"));
    EXPECT_TRUE(boxes.Shown().isEmpty()) << "the empty field only opened the picker";

    // A named file: the picker opens at it; a cancel leaves the field.
    form->browse();
    // No further answer was queued, so this second request counts as cancelled.
    EXPECT_EQ(dialogs.Requests()[1].dir, home.path("Backups/calendar2024-03-05.mrv.copy"));
    EXPECT_EQ(form->pathEdit->text(), home.path("Backups/calendar2024-03-05.mrv.copy"));

    // Empty again, with a remembered backup folder.
    SaveBackupPath(home.path("Backups"));
    // The field's file takes precedence over the remembered folder, so it has to be cleared for
    // the folder to be used.
    form->pathEdit->clear();
    form->browse();
    EXPECT_EQ(dialogs.Requests()[2].dir, home.path("Backups"));
    EXPECT_EQ(reloads, 1);
}

TEST_F(RestoreDialogTest, TextsComeFromTheLanguageFileOrStayEnglish)
{
    Open();
    EXPECT_EQ(form->windowTitle(), "Restore");
    EXPECT_EQ(form->PathLabel->text(), "Restore from file:");
    EXPECT_EQ(form->ProgressLabel->text(), "Restore:");
    EXPECT_EQ(form->explanationLabel->text(), "Using this dialog box you can restore the current database from the backup copy.");
    // The open dialog has already taken its English texts, so a new one is needed to pick up the
    // language file.
    delete form.data();

    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "\xEF\xBB\xBF[Toolbars]\nRestore=Wiederherstellen\n[Backup and Restore]\nRestore from file=Aus Datei:\n"
        "Restore text=Eins#n#rZwei\n")));
    Open();
    EXPECT_EQ(form->windowTitle(), "Wiederherstellen");
    EXPECT_EQ(form->PathLabel->text(), "Aus Datei:");
    // The file has no entry for this label: the text is the Toolbars word Restore with a colon
    // added.
    EXPECT_EQ(form->ProgressLabel->text(), "Wiederherstellen:");
    // The pair #n#r in the language file becomes a carriage return and line feed.
    EXPECT_EQ(form->explanationLabel->text(), "Eins\r\nZwei");
    // The file holds no translation for this button, so it keeps its English text.
    EXPECT_EQ(form->okButton->text(), "OK");
    // The language file is program-wide, so it is removed to keep the German texts out of later
    // tests.
    SetLanguageFile(nullptr);
}

} // namespace
