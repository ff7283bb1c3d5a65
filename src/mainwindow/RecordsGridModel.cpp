#include "mainwindow/RecordsGridModel.h"

#include "app/language/LocalizationFunctions.h"
#include "mainwindow/RecordsGridPainting.h"

#include <algorithm>
#include <numeric>

namespace {

const char* const ComponentNames[TRecordsGridModel::ColumnCountValue] = {
    "tvAppointmentsIcon",       "tvAppointmentsTitle",      "tvAppointmentsBegin",
    "tvAppointmentsEnd",        "tvAppointmentsCompletion", "tvAppointmentsInfo",
    "tvAppointmentsID",         "tvAppointmentsDatabaseID", "tvAppointmentsRecurrenceIndex"};

template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

TRecordsGridModel::TRecordsGridModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_captions = {QString(), QStringLiteral("Title"), QStringLiteral("Start"), QStringLiteral("End"),
                  QString(), QString(), QString(), QString(), QString()};
}

QString TRecordsGridModel::ComponentName(int column)
{
    if (column < 0 || column >= ColumnCountValue) return QString();
    return QString::fromLatin1(ComponentNames[column]);
}

int TRecordsGridModel::ColumnOfName(const QString& name)
{
    for (int c = 0; c < ColumnCountValue; ++c)
        if (name == QLatin1String(ComponentNames[c])) return c;
    return -1;
}

// --- Records -------------------------------------------------------------------

void TRecordsGridModel::BeginUpdate() { ++m_updateDepth; }

void TRecordsGridModel::EndUpdate()
{
    if (m_updateDepth == 0) return;
    if (--m_updateDepth > 0) return;
    if (m_resetOpen) {
        m_order = sortedOrder();
        m_resetOpen = false;
        m_sortPending = false;
        endResetModel();
    } else if (m_sortPending) {
        m_sortPending = false;
        resort();
        if (!m_records.empty())
            Q_EMIT dataChanged(index(1, 0), index(rowCount() - 1, ColumnCountValue - 1));
    }
}

void TRecordsGridModel::beginBracketReset()
{
    if (m_resetOpen) return;
    beginResetModel();
    m_resetOpen = true;
}

void TRecordsGridModel::DeleteAllRecords()
{
    if (IsUpdating()) {
        beginBracketReset();
        m_records.clear();
        m_order.clear();
        return;
    }
    if (m_records.empty()) return;
    m_removingRows = true;
    beginRemoveRows(QModelIndex(), 1, int(m_records.size()));
    m_records.clear();
    m_order.clear();
    endRemoveRows();
    m_removingRows = false;
}

int TRecordsGridModel::AppendRecord()
{
    const int record = int(m_records.size());
    if (m_resetOpen) {
        m_records.push_back({});
        m_order.push_back(record);
        return record;
    }
    const int row = record + 1;
    beginInsertRows(QModelIndex(), row, row);
    m_records.push_back({});
    m_order.push_back(record);
    endInsertRows();
    if (IsUpdating())
        m_sortPending = true;
    else
        resort();
    return record;
}

void TRecordsGridModel::SetRecord(int record, const TEntryGridRow& values)
{
    if (record < 0 || record >= RecordCount()) return;
    m_records[size_t(record)] = {values, true};
    if (m_resetOpen) return;
    if (IsUpdating()) {
        m_sortPending = true;
        return;
    }
    const int row = RowOfRecord(record);
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCountValue - 1));
    resort();
}

TEntryGridRow TRecordsGridModel::Record(int record) const
{
    if (record < 0 || record >= RecordCount()) return {};
    return m_records[size_t(record)].Values;
}

bool TRecordsGridModel::HasValues(int record) const
{
    return record >= 0 && record < RecordCount() && m_records[size_t(record)].Written;
}

void TRecordsGridModel::DeleteRecord(int record)
{
    if (record < 0 || record >= RecordCount()) return;
    const auto renumber = [&] {
        m_records.erase(m_records.begin() + record);
        m_order.erase(std::find(m_order.begin(), m_order.end(), record));
        for (int& r : m_order)
            if (r > record) --r;
    };
    if (m_resetOpen) {
        renumber();
        return;
    }
    const int row = RowOfRecord(record);
    m_removingRows = true;
    beginRemoveRows(QModelIndex(), row, row);
    renumber();
    endRemoveRows();
    m_removingRows = false;
}

int TRecordsGridModel::RowOfRecord(int record) const
{
    const auto it = std::find(m_order.begin(), m_order.end(), record);
    return it == m_order.end() ? -1 : int(it - m_order.begin()) + 1;
}

int TRecordsGridModel::RecordOfRow(int row) const
{
    if (row < 1 || row > int(m_order.size())) return -1;
    return m_order[size_t(row - 1)];
}

// --- Sorting -------------------------------------------------------------------

void TRecordsGridModel::SetSortKeys(const QList<TSortKey>& keys)
{
    QList<TSortKey> accepted;
    for (const TSortKey& key : keys) {
        if (key.Column < 0 || key.Column >= ColumnCountValue) continue;
        if (std::any_of(accepted.begin(), accepted.end(), [&](const TSortKey& k) { return k.Column == key.Column; }))
            continue;
        accepted.append(key);
    }
    if (accepted == m_sort) return;
    m_sort = accepted;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCountValue - 1);
    if (m_resetOpen) return;
    if (IsUpdating())
        m_sortPending = true;
    else
        resort();
}

int TRecordsGridModel::SortIndex(int column) const
{
    for (int i = 0; i < m_sort.size(); ++i)
        if (m_sort[i].Column == column) return i;
    return -1;
}

void TRecordsGridModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0)
        SetSortKeys({});
    else
        SetSortKeys({TSortKey{column, order}});
}

int TRecordsGridModel::compareRecords(int a, int b) const
{
    const TRecord& ra = m_records[size_t(a)];
    const TRecord& rb = m_records[size_t(b)];
    for (const TSortKey& key : m_sort) {
        int result = 0;
        // A record without values sorts before every written one.
        if (!ra.Written || !rb.Written) {
            result = threeWay(int(ra.Written), int(rb.Written));
        } else {
            const TEntryGridRow& x = ra.Values;
            const TEntryGridRow& y = rb.Values;
            switch (key.Column) {
            case IconColumn: result = threeWay(x.Icon, y.Icon); break;
            case TitleColumn: result = x.Title.compare(y.Title, Qt::CaseInsensitive); break;
            case BeginColumn: result = threeWay(x.Begin, y.Begin); break;
            case EndColumn: result = threeWay(x.End, y.End); break;
            case CompletionColumn: result = threeWay(x.Completion, y.Completion); break;
            case InfoColumn: result = x.Info.compare(y.Info); break;
            case IDColumn: result = threeWay(x.ID, y.ID); break;
            case DatabaseIDColumn:
                // Database IDs are numbers written as text: 9 before 10.
                result = threeWay(x.DatabaseID.size(), y.DatabaseID.size());
                if (result == 0) result = x.DatabaseID.compare(y.DatabaseID);
                break;
            case RecurrenceIndexColumn: result = threeWay(x.RecurrenceIndex, y.RecurrenceIndex); break;
            default: break;
            }
        }
        if (result != 0) return key.Order == Qt::DescendingOrder ? -result : result;
    }
    return 0;
}

std::vector<int> TRecordsGridModel::sortedOrder() const
{
    std::vector<int> order(m_records.size());
    std::iota(order.begin(), order.end(), 0);
    // Starting from the order of adding, a stable sort keeps equal records in it.
    if (!m_sort.isEmpty())
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return compareRecords(a, b) < 0; });
    return order;
}

void TRecordsGridModel::resort()
{
    std::vector<int> order = sortedOrder();
    if (order == m_order) return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOfRecord(order.size());
    for (size_t i = 0; i < order.size(); ++i) newRowOfRecord[size_t(order[i])] = int(i) + 1;
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const int record = RecordOfRow(index.row());
        after << (record < 0 ? index : this->index(newRowOfRecord[size_t(record)], index.column()));
    }
    m_order = std::move(order);
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- Texts ---------------------------------------------------------------------

void TRecordsGridModel::SetNewItemRowText(const QString& text)
{
    if (text == m_newItemRowText) return;
    m_newItemRowText = text;
    Q_EMIT dataChanged(index(NewItemRow, 0), index(NewItemRow, ColumnCountValue - 1));
}

void TRecordsGridModel::SetCaption(int column, const QString& caption)
{
    if (column < 0 || column >= ColumnCountValue || m_captions[column] == caption) return;
    m_captions[column] = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

// --- QAbstractItemModel ----------------------------------------------------------

int TRecordsGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size()) + 1;
}

int TRecordsGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCountValue;
}

QVariant TRecordsGridModel::cellValue(const TRecord& record, int column) const
{
    if (!record.Written) return {};
    const TEntryGridRow& v = record.Values;
    switch (column) {
    case IconColumn: return v.Icon;
    case TitleColumn: return v.Title;
    case BeginColumn: return QVariant::fromValue(v.Begin);
    case EndColumn: return QVariant::fromValue(v.End);
    case CompletionColumn: return v.Completion;
    case InfoColumn: return v.Info;
    case IDColumn: return qint64(v.ID);
    case DatabaseIDColumn: return v.DatabaseID;
    case RecurrenceIndexColumn: return v.RecurrenceIndex;
    default: return {};
    }
}

QString TRecordsGridModel::displayText(const TRecord& record, int column) const
{
    if (!record.Written) return {};
    const TEntryGridRow& v = record.Values;
    switch (column) {
    case TitleColumn: return v.Title;
    case BeginColumn: return GridDateTimeText(v.Begin, TColumnMode::DateAndTime, std::nullopt);
    case EndColumn: return GridDateTimeText(v.End, TColumnMode::DateAndTime, std::nullopt);
    case IDColumn: return QString::number(v.ID);
    case DatabaseIDColumn: return v.DatabaseID;
    case RecurrenceIndexColumn: return QString::number(v.RecurrenceIndex);
    default: return {}; // the picture columns show pictures only
    }
}

std::optional<QString> TRecordsGridModel::PictureCellWords(const TRecord& record, int column)
{
    if (column != IconColumn && column != CompletionColumn && column != InfoColumn) return std::nullopt;
    if (!record.Written) return QString();
    const TEntryGridRow& v = record.Values;
    switch (column) {
    case IconColumn:
        return v.Icon == 1 ? Translate(TText::GridRecurring)
                           : Translate(QStringLiteral("Recurrence"), QStringLiteral("One time"), QStringLiteral("One time"));
    case CompletionColumn:
        // As painted: the picture only for a completed entry.
        return v.Completion >= 100
                   ? Translate(QStringLiteral("Common"), QStringLiteral("Completed"), QStringLiteral("Completed"))
                   : QString();
    default: return v.Info == u"Y" ? Translate(TText::GridHasNote) : QString();
    }
}

QVariant TRecordsGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        const bool centred = column == IconColumn || column == CompletionColumn || column == InfoColumn;
        return QVariant::fromValue(Qt::Alignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    if (index.row() == NewItemRow) {
        switch (role) {
        case NewItemRowRole: return true;
        case RecordRole: return -1;
        default: return {};
        }
    }
    const int record = RecordOfRow(index.row());
    const TRecord& r = m_records[size_t(record)];
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = displayText(r, column);
        return text.isNull() ? QVariant() : QVariant(text);
    }
    case Qt::AccessibleTextRole:
        if (const std::optional<QString> words = PictureCellWords(r, column)) return *words;
        if (m_shownText) return m_shownText(index);
        return {};
    case ValueRole: return cellValue(r, column);
    case RecordRole: return record;
    case NewItemRowRole: return false;
    default: return {};
    }
}

QVariant TRecordsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCountValue) return {};
    switch (role) {
    case Qt::DisplayRole: return m_captions[section];
    case Qt::TextAlignmentRole: {
        const bool centred = section == IconColumn || section == CompletionColumn || section == InfoColumn;
        return QVariant::fromValue(Qt::Alignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    case Qt::AccessibleTextRole:
        // The picture columns' headers are read by what their pictures mean.
        switch (section) {
        case IconColumn: return Translate(QStringLiteral("Common"), QStringLiteral("Recurrence"), QStringLiteral("Recurrence"));
        case CompletionColumn:
            return Translate(QStringLiteral("Common"), QStringLiteral("Completion"), QStringLiteral("Completion"));
        case InfoColumn: return Translate(TText::GridNote);
        default: return m_captions[section];
        }
    case HeaderPictureRole:
        switch (section) {
        // A sorted icon column shows only the sort arrow in its narrow header.
        case IconColumn: return SortIndex(IconColumn) >= 0 ? QVariant() : QVariant(GridPicture(TGridPicture::Entry));
        case CompletionColumn: return GridPicture(TGridPicture::Completed);
        case InfoColumn: return GridPicture(TGridPicture::Note);
        default: return {};
        }
    default: return {};
    }
}

Qt::ItemFlags TRecordsGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    // The new-item row can take the focus but is never part of the selection.
    if (index.row() == NewItemRow) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
