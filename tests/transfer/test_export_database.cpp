// Export into new database files of the program's own and the sibling's
// format: what is copied column by column, what is left out, and that a
// failed export keeps the previous file.
#include "ExportTestSupport.h"

#include "store/ExportImportDatabases.h"
#include "support/FailureInjection.h"

#include <QDir>
#include <QFile>

using namespace exporttest;

namespace {

// Each test fills the source calendar through the fixture, calls ExportToDatabase on a path under
// the home folder's Export directory and then judges the result from outside. The finished file is
// opened as a database of its own, and readCopied turns its Calendar table into CopiedRow values
// that are compared whole with literal rows. The empty-calendar test measures the new file against
// the template of its format instead. The failure test looks at bytes and folder listings, because
// there the old file must survive.
struct CopiedRow
{
    qint64 id = 0;
    qint64 owner = 0;
    QString type, title, hasException, hasAttachment, category, remind, description;
    qint64 priority = 0;
    // Compares the fields one by one, so a field added above takes part at once; it must then also
    // be added to the SELECT and the braces in readCopied, to PrintTo and to the expected rows.
    bool operator==(const CopiedRow&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of CopiedRow; otherwise a mismatch is printed as raw bytes.
void PrintTo(const CopiedRow& r, std::ostream* os)
{
    *os << r.id << " owner " << r.owner << " type '" << r.type.toStdString() << "' " << r.title.toStdString()
        << " exc " << r.hasException.toStdString() << " att " << r.hasAttachment.toStdString() << " prio "
        << r.priority << " cat '" << r.category.toStdString() << "' remind " << r.remind.toStdString() << " note "
        << r.description.toStdString();
}

std::vector<CopiedRow> readCopied(const QString& path)
{
    Database db = Database::Open(path);
    // ifnull keeps a missing description apart from an empty one: null comes back as the text
    // <null>.
    Query q = db.Prepare(QStringLiteral(
        "SELECT ID, OwnerID, Type, Title, HasException, HasAttachment, Category, Remind, "
        "ifnull(Description, '<null>'), Priority FROM Calendar ORDER BY ID"));
    std::vector<CopiedRow> rows;
    // The column numbers follow the SELECT and the braces follow the field order of CopiedRow,
    // which is why Priority stands last in both. Moving a text column or field in one place alone
    // would still compile and swap values silently.
    while (q.Next())
        rows.push_back({q.Int64At(0), q.Int64At(1), q.StringAt(2), q.StringAt(3), q.StringAt(4), q.StringAt(5),
                        q.StringAt(6), q.StringAt(7), q.StringAt(8), q.Int64At(9)});
    return rows;
}

} // namespace

TEST_F(ExportTest, DatabaseExportCopiesMastersWithTheirExceptionsUnderNewIDs)
{
    // Rows that push the IDs of the source away from those of the new file.
    const qint64 gone = Insert({{"Title", QStringLiteral("gone")}});
    db().Exec(QStringLiteral("DELETE FROM Calendar WHERE ID = %1").arg(gone));

    const qint64 single = Insert({{"Title", QStringLiteral("Single")},
                                  {"B_Date", Db(2024, 5, 2, 9)},
                                  {"End_Date", Db(2024, 5, 2, 10)},
                                  {"Priority", qint64(0)},
                                  {"HasAttachment", QStringLiteral("Y")},
                                  {"Category", QStringLiteral("Work")},
                                  {"Remind", Db(2024, 5, 2, 8, 45)},
                                  {"Description", QByteArray("note bytes")}});
    (void)single;
    const qint64 pattern = Insert({{"Title", QStringLiteral("Weekly")},
                                   {"B_Date", Db(2024, 5, 1, 10)},
                                   {"End_Date", Db(2024, 5, 1, 11)},
                                   {"Repeat", QStringLiteral("2")},
                                   {"Count_Val", qint64(1)},
                                   {"Week_Days", QStringLiteral("0001000")},
                                   {"HasException", QStringLiteral("Y")}});
    // A master that is not recurring and one whose exceptions are not marked:
    // their exception rows stay behind, as does an orphan.
    const qint64 plain = Insert({{"Title", QStringLiteral("Plain")}, {"HasException", QStringLiteral("Y")}});
    const qint64 unmarked = Insert({{"Title", QStringLiteral("Unmarked")}, {"Repeat", QStringLiteral("11")}});
    // The two exceptions of Weekly are inserted with strays between them, so the expected order,
    // both directly after their master, cannot come from copying in source order. No row has the
    // ID 9999.
    for (const auto& [owner, title] : std::vector<std::pair<qint64, const char*>>{
             {pattern, "Deleted A"}, {plain, "Stray 1"}, {unmarked, "Stray 2"}, {pattern, "Deleted B"}, {9999, "Orphan"}})
        Insert({{"OwnerID", owner},
                {"Type", QStringLiteral("3")},
                {"Title", QString::fromLatin1(title)},
                {"Priority", qint64(0)},
                {"B_Date", Db(2024, 5, 8, 10)},
                {"End_Date", Db(2024, 5, 8, 11)}});

    const QString target = home.path("Export/Calendar.mrv");
    // The target exists beforehand, so success also means that the export replaces a file and does
    // not merely create one.
    ASSERT_TRUE(testsupport::writeFile(target, "old contents that are not a database"));
    RecordingProgress progress;
    ASSERT_TRUE(ExportToDatabase(TExportFormat::OwnDatabase, target, &progress));
    // Four masters and five owned rows remain after the delete. Six of them reach the new file,
    // yet the position ends at 9, so rows left behind are counted too.
    EXPECT_EQ(progress.max, 9); // every row of the source table
    EXPECT_EQ(progress.position, 9);

    const QString zero = QStringLiteral("1899-12-30 00:00:00.000");
    // New IDs run from 1 in the order of writing: Weekly becomes 2, and its two exceptions carry
    // that 2 as owner. Plain keeps its Y although Stray 1 was not copied.
    const std::vector<CopiedRow> expected = {
        // Priority 2 whatever the master had; no attachment mark, no category.
        {1, 0, "", "Single", "N", "N", "", Db(2024, 5, 2, 8, 45), "note bytes", 2},
        {2, 0, "", "Weekly", "Y", "N", "", zero, "<null>", 2},
        {3, 2, "3", "Deleted A", "N", "N", "", zero, "<null>", 0}, // owner: the new ID; priority copied
        {4, 2, "3", "Deleted B", "N", "N", "", zero, "<null>", 0},
        {5, 0, "", "Plain", "Y", "N", "", zero, "<null>", 2},
        {6, 0, "", "Unmarked", "N", "N", "", zero, "<null>", 2},
    };
    EXPECT_EQ(readCopied(target), expected);
    EXPECT_TRUE(QDir(home.path("TmpFiles")).isEmpty()) << "the scratch copy is removed";
}

TEST_F(ExportTest, BothFormatsStartFromTheirTemplateAndAnEmptyCalendarGivesAnEmptyTable)
{
    for (const auto& [format, name] : {std::pair{TExportFormat::OwnDatabase, "empty.mrv"},
                                       std::pair{TExportFormat::SiblingDatabase, "empty.vmd"}}) {
        const QString target = home.path(QStringLiteral("Export/") + name);
        ASSERT_TRUE(ExportToDatabase(format, target));
        EXPECT_TRUE(readCopied(target).empty());
        Database copy = Database::Open(target);
        Database original = Database::Open(ExportTemplatePath(format));
        // Measured against the template itself, so a changed template needs no change here.
        EXPECT_EQ(copy.TableColumns("Calendar"), original.TableColumns("Calendar"));
        EXPECT_EQ(copy.UserVersion(), original.UserVersion());
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(ExportTest, AFailedDatabaseExportKeepsThePreviousFile)
{
    // The descriptions alone come to 50 x 2000 = 100,000 bytes, well over the 40,960 allowed
    // below, so the write fails part of the way through.
    for (int i = 0; i < 50; ++i)
        Insert({{"Title", QStringLiteral("Entry %1").arg(i)}, {"Description", QByteArray(2000, 'n')}});
    const QString target = home.path("Export/Calendar.mrv");
    const QByteArray old = "the previous export";
    ASSERT_TRUE(testsupport::writeFile(target, old));

    {
        // The limit ends with this block, before the checks.
        testsupport::ScopedFileSizeLimit limit(40 * 1024); // the copy needs about 100 KiB
        EXPECT_THROW(ExportToDatabase(TExportFormat::OwnDatabase, target), std::exception);
    }
    EXPECT_EQ(testsupport::readFile(target), old);
    // No partly written file is left beside the old one.
    EXPECT_EQ(QDir(home.path("Export")).entryList(QDir::Files), QStringList({"Calendar.mrv"}));
    // A throw in the middle of the copy must still leave the export connection closed.
    EXPECT_FALSE(DatabasesEx->ADOConnectionVMD().IsOpen());

    // A folder that is a regular file: nothing can be created there.
    EXPECT_THROW(ExportToDatabase(TExportFormat::OwnDatabase, target + "/inner.mrv"), std::runtime_error);
    EXPECT_EQ(testsupport::readFile(target), old);
    EXPECT_TRUE(QDir(home.path("TmpFiles")).isEmpty());
}
