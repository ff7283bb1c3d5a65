#pragma once
// The data of the main window's records grid (tvAppointments): the records in
// the order they were added (a record's index is that order), shown sorted by
// the sort columns, below the new-item row, which always stays the first row.
//
// Model row 0 is the new-item row; row r > 0 shows one record. The sort is
// stable: records that compare equal keep the order they were added in.
// Inside an update bracket nothing is re-sorted until the bracket closes, and
// a refill (all records deleted first) reaches the views as one reset.
#include "store/EntryViews.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TRecordsGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The columns in their designed order.
    enum TColumn : int {
        IconColumn,
        TitleColumn,
        BeginColumn,
        EndColumn,
        CompletionColumn,
        InfoColumn,
        IDColumn,
        DatabaseIDColumn,
        RecurrenceIndexColumn,
        ColumnCountValue
    };
    enum TRole : int {
        // The cell's value (int, QString, TDateTime, qint64); none for a record
        // that was appended and not yet written, and for the new-item row.
        ValueRole = Qt::UserRole + 1,
        RecordRole,      // the record index; -1 on the new-item row
        NewItemRowRole,  // true on the new-item row
        HeaderPictureRole // header: the picture drawn centred in the header
    };
    static constexpr int NewItemRow = 0;

    struct TSortKey
    {
        int Column = BeginColumn;
        Qt::SortOrder Order = Qt::AscendingOrder;
        bool operator==(const TSortKey&) const = default;
    };

    explicit TRecordsGridModel(QObject* parent = nullptr);

    // The component names ("tvAppointmentsIcon" ...), by column.
    static QString ComponentName(int column);
    static int ColumnOfName(const QString& name); // -1: no such column

    // --- Records --------------------------------------------------------------
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateDepth > 0; }
    // True while rows are being removed (between the model's signals).
    bool RemovingRows() const { return m_removingRows; }
    void DeleteAllRecords();
    int AppendRecord();
    int RecordCount() const { return int(m_records.size()); }
    void SetRecord(int record, const TEntryGridRow& values);
    // An appended record that was never written reads as the empty row.
    TEntryGridRow Record(int record) const;
    bool HasValues(int record) const;
    void DeleteRecord(int record);

    // Model row of a record (-1 when there is none) and back (-1 for the
    // new-item row and rows that do not exist).
    int RowOfRecord(int record) const;
    int RecordOfRow(int row) const;

    // --- Sorting --------------------------------------------------------------
    // The design sort: start ascending.
    static QList<TSortKey> DefaultSort() { return {TSortKey{BeginColumn, Qt::AscendingOrder}}; }
    QList<TSortKey> SortKeys() const { return m_sort; }
    // Keys naming no column, or a column twice, are left out.
    void SetSortKeys(const QList<TSortKey>& keys);
    // The sort index of a column (-1: not sorted).
    int SortIndex(int column) const;

    // --- Texts ----------------------------------------------------------------
    QString NewItemRowText() const { return m_newItemRowText; }
    void SetNewItemRowText(const QString& text);
    void SetCaption(int column, const QString& caption);
    // What the view shows of a cell (its painter's text), which screen
    // readers read (Qt::AccessibleTextRole) instead of the full value. The
    // picture columns read as what their pictures mean, and so do their
    // headers (headerData, Qt::AccessibleTextRole).
    void SetShownText(std::function<QString(const QModelIndex&)> shown) { m_shownText = std::move(shown); }

    // --- QAbstractItemModel ---------------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Sorts by that column alone; a negative column removes the sorting.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct TRecord
    {
        TEntryGridRow Values;
        bool Written = false;
    };
    // Negative, zero or positive as record a sorts before, with or after b
    // by the sort keys alone.
    int compareRecords(int a, int b) const;
    std::vector<int> sortedOrder() const;
    // Re-sorts the rows and moves the persistent indexes with their records.
    void resort();
    // Opens the reset of a refill inside a bracket (once).
    void beginBracketReset();
    QVariant cellValue(const TRecord& record, int column) const;
    // What a screen reader reads of a picture cell (the Icon, Completion and
    // Info columns) in the interface language: the meaning of the picture it
    // shows, empty where it shows none; none for the other columns.
    static std::optional<QString> PictureCellWords(const TRecord& record, int column);
    QString displayText(const TRecord& record, int column) const;

    std::vector<TRecord> m_records;
    std::vector<int> m_order; // model row - 1 -> record
    QList<TSortKey> m_sort = DefaultSort();
    int m_updateDepth = 0;
    bool m_removingRows = false;
    bool m_resetOpen = false;
    bool m_sortPending = false;
    QString m_newItemRowText = QStringLiteral("Click here to add a new Appointment");
    QStringList m_captions;
    std::function<QString(const QModelIndex&)> m_shownText;
};
