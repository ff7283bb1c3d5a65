/*
 * Checks the open, save and folder prompts in two ways. With a FileDialogAnswerer alive, the
 * prompts take their results from its queue and leave a record of each request. Without one they
 * open a real QFileDialog, which blocks the caller, so a timer started beforehand has to answer it
 * from inside the dialog's event loop. Which way a prompt goes depends on the shared active
 * answerer, so none may be left over when the real dialogs are tested.
 */
#include "platform/ui/FileDialogs.h"

#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Kind = FileDialogAnswerer::Kind;

TEST(FileDialogAnswerer, RecordsRequestsAndAnswersInOrder)
{
    FileDialogAnswerer answerer;
    // Answers form one queue for all kinds of prompt, so they must be queued in the order in which
    // the prompts are called.
    answerer.AnswerPath("/tmp/in.csv");
    answerer.AnswerCancel();
    answerer.AnswerPath("/tmp/backups");

    EXPECT_EQ(PromptOpenFileName(nullptr, "Import", "/home", "CSV files (*.csv)"), "/tmp/in.csv");
    EXPECT_EQ(PromptSaveFileName(nullptr, "Export", "/data", "XML files (*.xml)"), "");
    EXPECT_EQ(PromptFolder(nullptr, "Backup folder", "/var"), "/tmp/backups");
    // A queued cancel is an answer like any other: the save prompt returned an empty name but does
    // not count as unanswered.
    EXPECT_EQ(answerer.UnansweredCount(), 0);
    EXPECT_EQ(answerer.PendingAnswers(), 0);

    // Nothing queued: cancelled, and counted.
    EXPECT_TRUE(PromptOpenFileName(nullptr, "Open", "", "").isEmpty());
    EXPECT_EQ(answerer.UnansweredCount(), 1);

    struct Expected
    {
        Kind kind;
        QString caption, dir, filter, result;
        bool answered;
    };
    // An empty result alone does not tell a queued cancel from an empty queue; answered does, as
    // the second and fourth rows show. The folder prompt takes no filter, so its record has an
    // empty one.
    const Expected expected[] = {
        {Kind::Open, "Import", "/home", "CSV files (*.csv)", "/tmp/in.csv", true},
        {Kind::Save, "Export", "/data", "XML files (*.xml)", "", true},
        {Kind::Folder, "Backup folder", "/var", "", "/tmp/backups", true},
        {Kind::Open, "Open", "", "", "", false},
    };
    // The sizes must match before the loop indexes the requests.
    ASSERT_EQ(answerer.Requests().size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const FileDialogAnswerer::Request& r = answerer.Requests()[qsizetype(i)];
        EXPECT_EQ(r.kind, expected[i].kind);
        EXPECT_EQ(r.caption, expected[i].caption);
        EXPECT_EQ(r.dir, expected[i].dir);
        EXPECT_EQ(r.filter, expected[i].filter);
        EXPECT_EQ(r.result, expected[i].result);
        EXPECT_EQ(r.answered, expected[i].answered);
    }
}

TEST(FileDialogAnswerer, OnlyOneAtATime)
{
    {
        FileDialogAnswerer answerer;
        // The second constructor must throw without displacing the first answerer, which the next
        // line confirms.
        EXPECT_THROW(FileDialogAnswerer(), std::logic_error);
        EXPECT_EQ(FileDialogAnswerer::Active(), &answerer);
    }
    EXPECT_EQ(FileDialogAnswerer::Active(), nullptr);
}

// Runs a real picker and lets action answer it once it is up.
QString runRealDialog(const std::function<QString()>& prompt, const std::function<void(QFileDialog*)>& action,
                      QString* title, QString* directory, QStringList* filters)
{
    // Stays false if no dialog ever came up, which fails the test even when the prompt returned
    // normally.
    bool found = false;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dlg && dlg->isVisible() && !found) {
            // Set before the action runs, so that later ticks neither answer the dialog twice nor
            // count towards the timeout.
            found = true;
            *title = dlg->windowTitle();
            *directory = dlg->directory().absolutePath();
            *filters = dlg->nameFilters();
            action(dlg);
        } else if (!found && ++ticks > 2000) {
            // After about ten seconds, 2000 ticks of 5 ms, every open file dialog is rejected so
            // that prompt() can return and the test fails instead of hanging.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w))
                    d->reject();
        }
    });
    // The timer must run before prompt() is called, because that call does not return until the
    // dialog is closed.
    timer.start();
    const QString result = prompt();
    EXPECT_TRUE(found);
    return result;
}

TEST(FileDialogs, RealDialogsPassCaptionFolderAndFilter)
{
    // An active answerer would reply in place of the dialog, and the timer would find nothing to
    // act on.
    ASSERT_EQ(FileDialogAnswerer::Active(), nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath("calendar.csv");
    // The file has to exist, since an open dialog does not accept a missing one.
    ASSERT_TRUE(testsupport::writeFile(file, "x"));
    const QString root = QDir(dir.path()).absolutePath();
    QString title, directory;
    QStringList filters;

    const QString opened = runRealDialog(
        [&] { return PromptOpenFileName(nullptr, "Import", root, "CSV files (*.csv);;All files (*)"); },
        [&](QFileDialog* d) {
            d->selectFile(file);
            static_cast<QDialog*>(d)->accept(); // accept() is protected in QFileDialog
        },
        &title, &directory, &filters);
    EXPECT_EQ(QFileInfo(opened).absoluteFilePath(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(title, "Import");
    EXPECT_EQ(directory, root);
    // The double semicolon in the prompt's filter separates two entries, which the dialog lists
    // one by one.
    EXPECT_EQ(filters, QStringList({"CSV files (*.csv)", "All files (*)"}));

    const QString saved = runRealDialog(
        [&] { return PromptSaveFileName(nullptr, "Export", root, "XML files (*.xml)"); },
        [](QFileDialog* d) { d->reject(); }, &title, &directory, &filters);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(title, "Export");

    const QString folder = runRealDialog(
        [&] { return PromptFolder(nullptr, "Backup folder", root); },
        [&](QFileDialog* d) {
            // The start folder itself is picked, so the result must equal root and not one of its
            // subfolders.
            d->selectFile(root);
            static_cast<QDialog*>(d)->accept(); // accept() is protected in QFileDialog
        },
        &title, &directory, &filters);
    EXPECT_EQ(QDir(folder).absolutePath(), root);
    EXPECT_EQ(title, "Backup folder");
}

} // namespace
