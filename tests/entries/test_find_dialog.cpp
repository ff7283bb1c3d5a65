// The find dialog over a real calendar file: titles and notes (note streams),
// Latin and Cyrillic, the case and whole-word options, completed entries,
// deleted and changed occurrences, and opening a hit.
#include "../store/EntryStoreTestSupport.h" // IWYU pragma: keep

#include "app/frame/ModalActive.h"
#include "app/settings/DialogSettings.h"
#include "entries/FindForm.h"
#include "platform/notes/NoteStream.h"
#include "store/OpenFoundEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>

using namespace entrytest;

namespace {

class Target : public IFoundEntryTarget
{
public:
    void OpenEntryEditor(TSchedulerEvent& e) override { opened << e.Caption() + " #" + QString::number(e.RecurrenceIndex()); }
    void GoToEntry(TSchedulerEvent& e) override { goneTo << e.Caption(); }
    QStringList opened, goneTo;
};

QByteArray note(const QString& text)
{
    QTextDocument document;
    document.setPlainText(text);
    return WriteNoteStream(document);
}

class FindDialog : public EntryStoreTest
{
protected:
    void SetUp() override
    {
        lunch = save("Lunch with Anna", At(2026, 3, 2, 12), At(2026, 3, 2, 13), note("Bring the contract, 50% off"));
        save("Dentist", At(2026, 3, 3, 9), At(2026, 3, 3, 10), {}, /*completed*/ true);
        save(QStringLiteral("Встреча с клиентом"), At(2026, 3, 4, 9), At(2026, 3, 4, 10),
             note(QStringLiteral("Обсудить ДОГОВОР")));
        save("O'Brien's party", At(2026, 3, 5, 18), At(2026, 3, 5, 22));
        save("Contractor call", At(2026, 3, 6, 9), At(2026, 3, 6, 10));
        // A daily series of two whose both occurrences are deleted, and one
        // whose first occurrence is changed under its own title.
        hidden = saveSeries("Review contract", At(2026, 3, 9, 9), 2);
        standup = saveSeries("Standup", At(2026, 3, 9, 10), 0);
        ASSERT_TRUE(Load().SkippedRowIds.isEmpty());
        exception(hidden, 0, TEventType::DeletedOccurrence, "Review contract");
        exception(hidden, 1, TEventType::DeletedOccurrence, "Review contract");
        exception(standup, 0, TEventType::ChangedOccurrence, "Standup moved");
        ASSERT_TRUE(Load().SkippedRowIds.isEmpty());
        SetFoundEntryTarget(&target);
    }
    ~FindDialog() override
    {
        SetFoundEntryTarget(nullptr);
        delete FindFrm;
    }

    qint64 save(const QString& title, TDateTime start, TDateTime finish, const QByteArray& description = {},
                bool completed = false)
    {
        TSchedulerEvent event;
        event.SetCaption(title);
        event.SetStart(start);
        event.SetFinish(finish);
        TEventFields fields;
        fields.WriteExtras = true;
        fields.Completion = completed ? 100 : 0;
        if (!description.isEmpty()) fields.Description = description;
        EXPECT_TRUE(SaveEntry(db, event, true, false, fields));
        return event.ResourceID().toLongLong();
    }

    qint64 saveSeries(const QString& title, TDateTime start, int count)
    {
        TSchedulerEvent event;
        event.SetCaption(title);
        event.SetStart(start);
        event.SetFinish(start.AddMs(TDateTime::MsPerHour));
        TRecurrenceInfo info = TRecurrenceInfo::DefaultFor(start);
        info.Recurrence = TRecurrence::Daily;
        info.DayType = TDayType::EveryDay;
        info.Count = count > 0 ? count : -1;
        event.SetRecurrenceInfo(info);
        event.SetEventType(TEventType::Pattern);
        TEventFields fields;
        fields.WriteExtras = true;
        EXPECT_TRUE(SaveEntry(db, event, true, false, fields));
        return event.ResourceID().toLongLong();
    }

    void exception(qint64 patternId, int index, TEventType type, const QString& title)
    {
        TSchedulerEvent* pattern = FindEventByDatabaseID(QString::number(patternId));
        ASSERT_NE(pattern, nullptr);
        auto occurrence = CreateOccurrenceException(*pattern, index, type);
        ASSERT_NE(occurrence, nullptr);
        occurrence->SetCaption(title);
        TEventFields fields;
        fields.WriteExtras = true;
        EXPECT_TRUE(SaveEntry(db, *occurrence, true, type == TEventType::DeletedOccurrence, fields));
    }

    TFindFrm& dialog(bool showCompleted = false)
    {
        if (!FindFrm) {
            auto* made = new TFindFrm(search, showCompleted);
            made->Connection = &db;
        }
        return *FindFrm;
    }

    QStringList find(const QString& text, bool wholeWords = false, bool caseSensitive = false, bool notes = true)
    {
        TFindFrm& d = dialog();
        d.findTextCombo->setEditText(text);
        d.wholeWordsCheck->setChecked(wholeWords);
        d.caseSensitiveCheck->setChecked(caseSensitive);
        d.searchNotesCheck->setChecked(notes);
        d.findEntries();
        QStringList titles;
        for (int i = 0; i < d.ResultCount(); ++i) titles << d.ResultTitle(i);
        return titles;
    }

    TSearchSettings search;
    Target target;
    qint64 lunch = 0, hidden = 0, standup = 0;
};

TEST_F(FindDialog, TitlesAndNotesWithTheOptions)
{
    struct Case
    {
        const char* what;
        QString text;
        bool wholeWords, caseSensitive, notes;
        QStringList hits;
    };
    const Case cases[] = {
        {"title and note, any case", "contract", false, false, true, {"Lunch with Anna", "Contractor call"}},
        {"whole words only", "contract", true, false, true, {"Lunch with Anna"}},
        {"case sensitive", "Contract", false, true, true, {"Contractor call"}},
        {"titles only", "contract", false, false, false, {"Contractor call"}},
        {"Cyrillic note, any case", QStringLiteral("договор"), false, false, true, {QStringLiteral("Встреча с клиентом")}},
        {"Cyrillic, case sensitive", QStringLiteral("договор"), false, true, true, {}},
        {"a percent sign is text", "50%", false, false, true, {"Lunch with Anna"}},
        {"a quote is text", "O'Brien", false, false, true, {"O'Brien's party"}},
        {"a changed occurrence under its own title; the deleted rows never", "Standup", false, false, true,
         {"Standup", "Standup moved"}},
        {"completed entries only while shown", "Dentist", false, false, true, {}},
        {"blanks are searched as typed", " call", false, false, true, {"Contractor call"}},
        {"nothing", "zebra", false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(find(c.text, c.wholeWords, c.caseSensitive, c.notes), c.hits);
        EXPECT_EQ(FindFrm->resultsLabel->text(), QStringLiteral("Found %1 record(s)").arg(c.hits.size()));
    }
    FindFrm->SetShowCompleted(true);
    EXPECT_EQ(find("Dentist"), QStringList{"Dentist"});
    EXPECT_EQ(search.SearchStrings.first(), "Dentist");
    EXPECT_FALSE(FindFrm->printButton->isEnabled()) << "printing the list needs the print document window";
}

// A found entry saved again while its hit is listed (a new title) shows as
// it is now; one deleted leaves the list. The store tells the storage's
// views of every save.
TEST_F(FindDialog, HitsFollowTheEntriesSavedMeanwhile)
{
    EXPECT_EQ(find("contract"), QStringList({"Lunch with Anna", "Contractor call"}));
    {
        Query rename = db.Prepare("UPDATE Calendar SET Title = ?1 WHERE Title = ?2");
        rename.Bind(1, QStringLiteral("Contractor meeting"));
        rename.Bind(2, QStringLiteral("Contractor call"));
        rename.Exec();
    }
    storage.FullRefresh();
    QCoreApplication::processEvents();
    ASSERT_EQ(FindFrm->ResultCount(), 2);
    EXPECT_EQ(FindFrm->ResultTitle(1), "Contractor meeting");

    {
        Query gone = db.Prepare("DELETE FROM Calendar WHERE ID = ?1");
        gone.Bind(1, lunch);
        gone.Exec();
    }
    storage.FullRefresh();
    QCoreApplication::processEvents();
    ASSERT_EQ(FindFrm->ResultCount(), 1);
    EXPECT_EQ(FindFrm->ResultTitle(0), "Contractor meeting");
    EXPECT_EQ(FindFrm->resultsLabel->text(), "Found 1 record(s)");
}

TEST_F(FindDialog, SeriesWithEveryOccurrenceHiddenIsNotListed)
{
    EXPECT_EQ(find("Review"), QStringList{});
    EXPECT_EQ(dialog().FirstVisibleOccurrence(hidden, "1", 2), -1);
    EXPECT_EQ(dialog().FirstVisibleOccurrence(standup, "0", 0), 1) << "the first one is changed";
}

TEST_F(FindDialog, HistoryAndEmptyText)
{
    find("Lunch");
    find("Standup");
    find("lunch"); // the same text in another case: moves up, no new entry
    EXPECT_EQ(search.SearchStrings, QStringList({"lunch", "Standup"}));
    EXPECT_EQ(search.LastFindText, "lunch");
    TSearchSettings reloaded;
    LoadSearchSettings(reloaded);
    EXPECT_EQ(reloaded.SearchStrings, search.SearchStrings) << "saved with each search";

    dialog().findTextCombo->setEditText("   ");
    EXPECT_FALSE(dialog().findButton->isEnabled());
    const int before = dialog().ResultCount();
    dialog().findEntries();
    EXPECT_EQ(dialog().ResultCount(), before) << "blanks alone do nothing";
}

// The history is offered, never written into the box: a prefix of an earlier
// search, or the same text in another case, is searched as typed.
TEST_F(FindDialog, HistoryBoxKeepsTheTextAsTyped)
{
    find("insurance");
    TFindFrm& d = dialog();
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QLineEdit* edit = d.findTextCombo->lineEdit();
    struct Case
    {
        QString typed;
        bool caseSensitive;
    };
    const Case cases[] = {{"insur", false}, {"Insurance", true}, {"INSURANCE", false}, {"insurance", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        d.caseSensitiveCheck->setChecked(c.caseSensitive);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(d.findTextCombo->currentText(), c.typed) << "while typing";
        QTest::keyClick(edit, Qt::Key_Return); // the box's own lookup of the text, and Find
        EXPECT_EQ(d.findTextCombo->currentText(), c.typed) << "after Enter";
        d.findButton->click();
        EXPECT_EQ(search.LastFindText, c.typed);
        EXPECT_EQ(d.findTextCombo->currentText(), c.typed) << "after the search";
    }
    d.caseSensitiveCheck->setChecked(false);
}

TEST_F(FindDialog, OpeningAHit)
{
    ASSERT_EQ(find("Lunch"), QStringList{"Lunch with Anna"});
    QTreeView* list = dialog().resultsList;
    const QRect arrow = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, arrow.center());
    EXPECT_EQ(target.goneTo, QStringList{"Lunch with Anna"});
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(target.opened, QStringList{"Lunch with Anna #0"});

    // A series opens at its first visible occurrence.
    ASSERT_EQ(find("Standup"), QStringList({"Standup", "Standup moved"}));
    dialog().OpenFindResult(dialog().ResultId(0), TFindFrm::TResultAction::Open);
    EXPECT_EQ(target.opened.last(), "Standup #1");

    // A hit deleted meanwhile.
    ASSERT_EQ(find("Lunch"), QStringList{"Lunch with Anna"});
    db.Exec(QStringLiteral("DELETE FROM Calendar WHERE ID = %1").arg(lunch));
    boxes.Answer(mrOk);
    dialog().OpenFindResult(lunch, TFindFrm::TResultAction::Open);
    EXPECT_EQ(Messages().last(), "Record not found.");
    EXPECT_EQ(target.opened.size(), 2);
    EXPECT_FALSE(ModalActive());
}

} // namespace

namespace {

// An empty calendar: the count is 0, and a bar with the range 0..0 would show
// as busy for good.
TEST_F(FindDialog, EmptyCalendarLeavesTheProgressBarIdle)
{
    db.Exec(QStringLiteral("DELETE FROM Calendar"));
    EXPECT_EQ(find("anything"), QStringList{});
    EXPECT_GT(FindFrm->searchProgress->maximum(), FindFrm->searchProgress->minimum());
    EXPECT_EQ(FindFrm->searchProgress->value(), 0);
}

} // namespace
