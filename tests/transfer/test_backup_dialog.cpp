// The backup dialog driven through its handlers: the folder check, the
// dated cabinet, the messages and the remembered folder.
#include "RestoreTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/DialogSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/TDateTime.h"
#include "transfer/BackupForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {

using namespace restoretest;

// Installs a language file made from text for as long as the object lives. Its destructor leaves
// no language file at all instead of the previous one, so these scopes must not be nested.
class LanguageFileScope
{
public:
    explicit LanguageFileScope(const QByteArray& utf8)
    {
        // The three bytes in front are the UTF-8 byte order mark.
        SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes("\xEF\xBB\xBF" + utf8)));
    }
    ~LanguageFileScope() { SetLanguageFile(nullptr); }
};

class BackupDialogTest : public ProgramFixture
{
protected:
    // Runs before the base fixture's destructor, so a dialog that a test left open goes while the
    // database module still exists. If the dialog is already gone the pointer is null and the
    // delete does nothing.
    ~BackupDialogTest() override
    {
        delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows the dialog without running a modal loop, so control returns at once and the test calls
    // the handlers itself. An earlier dialog must have closed first, since `form` follows just the
    // latest one.
    TBackupFrm* Open()
    {
        form = new TBackupFrm();
        form->show();
        return form;
    }
    // Whether the dialog closed (and went) after its command.
    bool Closed()
    {
        // No event loop runs in these tests, so a deletion requested with deleteLater would stay
        // pending; this carries it out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull() && BackupFrm == nullptr;
    }
    QString backups() const { return home.path("Backups"); }

    QPointer<TBackupFrm> form;
    // Pins the date that appears in the cabinet names below.
    ScopedClock clock{TDateTime::FromDateTime(2024, 3, 5, 12, 0)};
};

TEST_F(BackupDialogTest, OkWritesTheDatedCabinetSaysSoAndRemembersTheFolder)
{
    QDir().mkpath(backups());
    // Read before the backup, to compare with the reopened database afterwards.
    const QList<StoredRow> rows = ReadRows(dm->ADOConnection1());
    Open();
    EXPECT_EQ(BackupFrm, form.data());
    EXPECT_TRUE(ModalActive());
    EXPECT_EQ(form->windowTitle(), "Backup");
    EXPECT_EQ(form->PathLabel->text(), "Backup folder:");
    EXPECT_EQ(form->ProgressLabel->text(), "Backup:");
    EXPECT_EQ(form->explanationLabel->text(), "Using this dialog box you can create a backup copy of the databases.");
    EXPECT_TRUE(form->pathEdit->text().isEmpty()) << "no folder remembered yet";
    form->pathEdit->setText(backups());

    form->runTask();

    EXPECT_EQ(Texts(), QStringList{"Operation completed successfully."});
    EXPECT_EQ(boxes.Shown().value(0).icon, TMsgIcon::Information);
    EXPECT_EQ(FolderEntries(backups()), QStringList{"calendar2024-03-05.mrv.copy"});
    // The dialog's deletion is still pending here, so its widgets can be read until Closed()
    // carries it out.
    EXPECT_EQ(form->taskProgress->maximum(), 1) << "one database";
    EXPECT_EQ(form->taskProgress->value(), 1);
    EXPECT_EQ(LoadBackupPath(), backups());
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(ModalActive());
    // The database is open again and unchanged; the cabinet holds it.
    ASSERT_TRUE(dm->ADOConnection1().IsOpen());
    EXPECT_EQ(ReadRows(dm->ADOConnection1()), rows);

    // The next opening offers the folder, and a second backup that day is numbered.
    Open();
    EXPECT_EQ(form->pathEdit->text(), backups());
    form->runTask();
    // The numbered name comes first because "(" sorts before ".".
    EXPECT_EQ(FolderEntries(backups()),
              (QStringList{"calendar2024-03-05(1).mrv.copy", "calendar2024-03-05.mrv.copy"}));
    EXPECT_TRUE(Closed());
}

TEST_F(BackupDialogTest, AnEmptyFieldOnlyOpensTheFolderPicker)
{
    QDir().mkpath(backups());
    Open();
    // The answer must be queued before the handler runs, because the picker is answered from
    // inside it.
    dialogs.AnswerPath(backups());

    form->runTask();

    ASSERT_EQ(dialogs.Requests().size(), 1);
    EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogAnswerer::Kind::Folder);
    EXPECT_EQ(form->pathEdit->text(), backups());
    EXPECT_EQ(form->pathEdit->cursorPosition(), backups().size());
    EXPECT_FALSE(form->pathEdit->hasSelectedText());
    EXPECT_TRUE(FolderEntries(backups()).isEmpty());
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // Choosing a folder is not yet a backup: nothing is written or remembered, and the dialog
    // stays open for a second OK.
    EXPECT_EQ(LoadBackupPath(), "");
    EXPECT_FALSE(Closed());

    // A cancelled picker leaves the field as it was.
    form->browse();
    // No further answer was queued, so this request counts as cancelled.
    EXPECT_EQ(dialogs.Requests().size(), 2);
    EXPECT_EQ(dialogs.Requests()[1].dir, backups()) << "it opens at the field's folder";
    EXPECT_EQ(form->pathEdit->text(), backups());

    // The second OK runs the backup.
    form->runTask();
    EXPECT_EQ(FolderEntries(backups()).size(), 1);
    EXPECT_TRUE(Closed());
}

TEST_F(BackupDialogTest, AMissingFolderIsSaidAndNotRemembered)
{
    // A folder remembered earlier shows that the failed attempt did not overwrite it; an empty
    // setting could not tell that apart from clearing it.
    SaveBackupPath(home.path("earlier"));
    Open();
    form->pathEdit->setText(home.path("no such folder"));

    form->runTask();

    EXPECT_EQ(Texts(), QStringList{"Cannot find specified path for Backup."});
    EXPECT_EQ(boxes.Shown().value(0).icon, TMsgIcon::Warning);
    EXPECT_EQ(LoadBackupPath(), home.path("earlier"));
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(ModalActive());
}

TEST_F(BackupDialogTest, AFailedBackupNamesTheDatabaseAndStillRemembersTheFolder)
{
    QDir().mkpath(backups());
    // In the second case only the first %s takes the path and the other stays as text. In the
    // third the translation has no place for the path, so the English sentence is expected
    // instead, as it can name the file.
    const struct
    {
        const char* name;
        QByteArray languageFile; // empty: none loaded
        QString message;         // %1: the database's path
    } cases[] = {
        {"English", {}, "Cannot create a backup copy of %1 file."},
        {"translated with the place", "[Messages]\nBackup message1=Kopie von %s (%s) fehlt.\n", "Kopie von %1 (%s) fehlt."},
        {"translated without the place", "[Messages]\nBackup message1=Keine Kopie.\n",
         "Cannot create a backup copy of %1 file."},
    };
    // The database the module names is gone: compaction finds no file.
    const QString missing = home.path("gone/calendar.mrv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass, so a translation from one case does not reach the next.
        std::unique_ptr<LanguageFileScope> language;
        if (!c.languageFile.isEmpty()) language = std::make_unique<LanguageFileScope>(c.languageFile);
        dm->DatabasePath = missing;
        Open();
        form->pathEdit->setText(backups());
        // The message boxes add up over the cases; this count marks where the current case's texts
        // begin.
        const qsizetype shown = boxes.Shown().size();

        form->runTask();

        const QStringList texts = Texts().mid(shown);
        ASSERT_EQ(texts.size(), 2);
        // The first message is looked up when a language file is loaded, and compared with the
        // fixed English text otherwise.
        EXPECT_EQ(texts[0], language ? MessageText(TText::DatabaseNotFound) : "Database not found.");
        EXPECT_EQ(texts[1], c.message.arg(missing));
        EXPECT_EQ(LoadBackupPath(), backups());
        EXPECT_TRUE(FolderEntries(backups()).isEmpty());
        EXPECT_TRUE(Closed());
        // Empties the remembered folder, so the next case cannot pass on the value saved by this
        // one.
        SaveBackupPath(QString());
    }
}

TEST_F(BackupDialogTest, CancelEscapeAndTheCloseBoxSaveNothing)
{
    SaveBackupPath(home.path("earlier"));
    // Three ways out of the dialog: the Cancel button, reject(), which Escape calls in a QDialog,
    // and closing the window.
    const std::function<void(TBackupFrm&)> closers[] = {
        [](TBackupFrm& f) { f.cancelButton->click(); },
        [](TBackupFrm& f) { f.reject(); },
        [](TBackupFrm& f) { f.close(); },
    };
    for (const auto& closeIt : closers) {
        Open();
        QDir().mkpath(backups());
        // A usable folder that differs from the remembered one, so saving it by mistake would be
        // noticed.
        form->pathEdit->setText(backups());
        closeIt(*form);
        EXPECT_TRUE(Closed());
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(LoadBackupPath(), home.path("earlier"));
        EXPECT_TRUE(FolderEntries(backups()).isEmpty());
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(BackupDialogTest, TextsComeFromTheLanguageFile)
{
    // The file gives bare words: the dialog adds the colon to the two labels but not to the title.
    // The "#n#r" in the explanation arrives as a carriage return and line feed.
    LanguageFileScope language("[Toolbars]\nBackup=Sicherung\n[Buttons]\nOK=Gut\nCancel=Abbrechen\n"
                               "[Options]\nBackup file destination=Ziel\n"
                               "[Backup and Restore]\nBackup text=Zeile 1#n#rZeile 2\n");
    Open();
    EXPECT_EQ(form->TitleText, "Sicherung");
    EXPECT_EQ(form->windowTitle(), "Sicherung");
    EXPECT_EQ(form->ProgressLabel->text(), "Sicherung:");
    EXPECT_EQ(form->PathLabel->text(), "Ziel:");
    EXPECT_EQ(form->explanationLabel->text(), "Zeile 1\r\nZeile 2");
    EXPECT_EQ(form->okButton->text(), "Gut");
    EXPECT_EQ(form->cancelButton->text(), "Abbrechen");
}

} // namespace
