#include "mainwindow/GridEdits.h"
#include "platform/ui/DateTimeEdit.h"

#include "app/helpers/SharedFunctions.h"
#include "mainwindow/RecordsGrid.h"
#include "mainwindow/RecordsGridModel.h"
#include "platform/scheduler/SchedulerEventList.h"
#include "store/CalendarRows.h"
#include "store/EntryCommands.h"

#include <QKeyEvent>
#include <QLineEdit>

using GridModel = TRecordsGridModel;

namespace {

bool isDateColumn(int column) { return column == GridModel::BeginColumn || column == GridModel::EndColumn; }
bool isEditableColumn(int column) { return column == GridModel::TitleColumn || isDateColumn(column); }

// A date counts as set past 31 December 1899.
bool isSetDate(TDateTime value) { return value.DayIndex() > 1; }

TDateTime dateOf(const QVariant& value)
{
    if (value.canConvert<TDateTime>()) return value.value<TDateTime>();
    const QDateTime dt = value.toDateTime();
    return dt.isValid() ? TDateTime::FromQDateTime(dt) : TDateTime();
}

} // namespace

// The editors of the three editable columns; painting stays with the grid's
// own delegate.
class TGridCellEditor : public QStyledItemDelegate
{
public:
    TGridCellEditor(TGridEdits& edits, TRecordsGrid& grid) : QStyledItemDelegate(&grid), m_edits(edits), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_grid.Delegate().paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_grid.Delegate().sizeHint(option, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        QWidget* editor = nullptr;
        if (index.column() == GridModel::TitleColumn) {
            auto* line = new QLineEdit(parent);
            connect(line, &QLineEdit::editingFinished, &m_edits, [this, line] { m_edits.commit(line); });
            editor = line;
        } else {
            // The program's date box: typed dates read as in every other one;
            // text that is no date stays in the cell, refused.
            auto* date = new TDateTimeEdit(parent);
            connect(date->LineEdit(), &QLineEdit::editingFinished, &m_edits, [this, date] {
                if (!date->HasUnreadableText()) m_edits.commit(date);
            });
            editor = date;
        }
        editor->setObjectName(QStringLiteral("GridCellEditor"));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const bool newRow = index.row() == GridModel::NewItemRow;
        const TEntryGridRow row = newRow ? TEntryGridRow() : m_grid.Record(m_grid.Model().RecordOfRow(index.row()));
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(newRow ? m_edits.NewTitle : row.Title);
        } else if (auto* date = qobject_cast<TDateTimeEdit*>(editor)) {
            TDateTime value = index.column() == GridModel::BeginColumn ? (newRow ? m_edits.NewStart : row.Begin)
                                                                       : (newRow ? m_edits.NewEnd : row.End);
            date->SetValue(value);
        }
    }
    // The grid never writes: the entry store rewrites the rows.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    // The editors commit and close through TGridEdits (editingFinished; Esc
    // reaches the grid), which takes them out of the view at once. The
    // delegate's own key and focus handling would report the same editor
    // again later (Return posts its commit), to a view that no longer holds it.
    bool eventFilter(QObject*, QEvent*) override { return false; }

private:
    TGridEdits& m_edits;
    TRecordsGrid& m_grid;
};

TGridEdits::TGridEdits(TRecordsGrid& grid, std::function<TDateTime()> firstSelectedDay)
    : QObject(&grid), m_grid(grid), m_firstSelectedDay(std::move(firstSelectedDay))
{
    m_delegate = new TGridCellEditor(*this, grid);
    for (int column : {int(GridModel::TitleColumn), int(GridModel::BeginColumn), int(GridModel::EndColumn)})
        m_grid.setItemDelegateForColumn(column, m_delegate);
    m_grid.installEventFilter(this);
    // An open editor goes before the rows are refilled: the view would let
    // go of it with its index already gone, and the editor's focus leaving
    // would then report to a view that no longer knows it.
    connect(&m_grid.Model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { CloseEditor(); });
    PresetNewRow();
}

// The delegate goes with the grid, whose child it is.
TGridEdits::~TGridEdits() = default;

void TGridEdits::PresetNewRow()
{
    NewTitle.clear();
    NewCompletion = 0;
    NewRowModified = false;
    // Before the navigator has a day selected (at start), today.
    const TDateTime day = m_firstSelectedDay ? m_firstSelectedDay() : TDateTime();
    NewStart = NewEnd = day.IsEmptyDate() ? Today() : day.DateOnly();
}

bool TGridEdits::PostNewRow()
{
    const bool saved = SaveGridCellEdit(NewTitle, NewStart, NewEnd, NewCompletion);
    if (saved) PresetNewRow();
    return saved;
}

bool TGridEdits::OpenEditor(int modelRow, int column)
{
    if (!isEditableColumn(column) || modelRow < 0 || modelRow >= m_grid.Model().rowCount()) return false;
    // No editor for a value that could not be saved.
    if (calendarrows::RefuseChangeWhenReadOnly()) return false;
    CloseEditor();
    if (modelRow == GridModel::NewItemRow && NewTitle.isEmpty() && NewStart.DayIndex() == 0) PresetNewRow();
    m_editorIndex = m_grid.Model().index(modelRow, column);
    m_grid.openPersistentEditor(m_editorIndex);
    m_editor = m_grid.indexWidget(m_editorIndex);
    if (m_editor) m_editor->setFocus();
    return m_editor != nullptr;
}

void TGridEdits::CloseEditor()
{
    // Forgotten before it closes: its focus leaving as it goes is no commit,
    // neither of ours nor of the view's.
    const QPersistentModelIndex index = m_editorIndex;
    const QPointer<QWidget> editor = m_editor;
    m_editor = nullptr;
    m_editorIndex = QPersistentModelIndex();
    if (editor) editor->removeEventFilter(m_delegate);
    if (index.isValid()) m_grid.closePersistentEditor(index);
}

void TGridEdits::commit(QWidget* editor)
{
    if (m_committing || editor != m_editor || !m_editorIndex.isValid()) return;
    m_committing = true;
    QVariant value;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) value = line->text();
    if (auto* date = qobject_cast<TDateTimeEdit*>(editor)) value = QVariant::fromValue(date->Value());
    const int row = m_editorIndex.row(), column = m_editorIndex.column();
    CloseEditor(); // the value has been taken; the rows follow the entry store
    EditValueChanged(row, column, value);
    m_committing = false;
}

TGridEdits::TResult TGridEdits::EditValueChanged(int modelRow, int column, const QVariant& value)
{
    TResult result;
    TEditAppGridValues& v = result.Values;
    v.CloseEditor = true;
    v.SaveChange = true;
    const bool newRow = modelRow == GridModel::NewItemRow;

    if (newRow) {
        // The new-item row keeps its own values until it is posted.
        const int64_t duration = NewEnd.ms() - NewStart.ms();
        if (column == GridModel::TitleColumn) {
            NewRowModified = NewRowModified || value.toString() != NewTitle;
            NewTitle = value.toString();
        } else if (column == GridModel::BeginColumn) {
            const TDateTime start = dateOf(value);
            if (isSetDate(start)) {
                NewRowModified = NewRowModified || start != NewStart;
                NewStart = start;
                NewEnd = start.AddMs(duration); // the row keeps its length
            } else {
                result.Refused = true;
                v.CloseEditor = false;
            }
        } else if (column == GridModel::EndColumn) {
            const TDateTime end = dateOf(value);
            if (!isSetDate(end) || !CheckDateOrder(NewStart, end)) {
                result.Refused = true;
                v.CloseEditor = false;
            } else {
                NewRowModified = NewRowModified || end != NewEnd;
                NewEnd = end;
            }
        }
        v.EditInNewRow = true;
        v.SaveChange = false;
        PostGridEdit(ApplyGridEditParam, v);
        if (column == GridModel::TitleColumn && NewRowModified) PostNewRow();
        return result;
    }

    // The row that was edited, not the first selected one.
    const int record = m_grid.Model().RecordOfRow(modelRow);
    const TEntryGridRow row = record >= 0 ? m_grid.Record(record) : TEntryGridRow();
    TSchedulerEventList list;
    TSchedulerEvent* event = record >= 0 ? FindMainGridEvent(GridEventInfoOf(row), list) : nullptr;
    if (!event) {
        v.SaveChange = false;
        v.CloseEditor = false;
        PostGridEdit(ApplyGridEditParam, v);
        return result;
    }
    v.DatabaseID = row.DatabaseID;
    v.RecurrenceIndex = row.Icon == 1 ? row.RecurrenceIndex : -1;
    if (column == GridModel::TitleColumn) {
        v.TitleChanged = true;
        v.Title = value.toString();
    } else if (isDateColumn(column)) {
        v.DatesChanged = true;
        v.Start = event->Start();
        v.End = event->Finish();
        const int64_t duration = event->Finish().ms() - event->Start().ms();
        const TDateTime entered = dateOf(value);
        if (column == GridModel::BeginColumn) {
            if (!isSetDate(entered)) {
                result.Refused = true;
                v.SaveChange = false;
            } else {
                v.Start = entered;
                v.End = entered.AddMs(duration);
                // Midnight to midnight: handed on as its last day.
                if (v.Start.IsMidnight() && v.End.IsMidnight()) v.End = v.End.AddDays(-1);
            }
        } else {
            if (event->AllDay()) v.End = v.End.AddDays(-1);
            if (!isSetDate(entered) || !CheckDateOrder(v.Start, entered)) {
                result.Refused = true;
                v.SaveChange = false;
            } else {
                v.End = entered;
            }
        }
    }
    v.CloseEditor = false; // the grid drops the text; the store rewrites the row
    PostGridEdit(ApplyGridEditParam, v);
    return result;
}

void TGridEdits::Apply(const TEditAppGridValues& edit)
{
    if (m_editor) CloseEditor();
    if (!edit.SaveChange) return;
    const TGridEventInfo row{edit.DatabaseID, edit.RecurrenceIndex >= 0, std::max(0, edit.RecurrenceIndex)};
    TSchedulerEventList list;
    TSchedulerEvent* event = FindMainGridEvent(row, list);
    if (!event) return; // gone meanwhile: nothing is written
    TEntryEditValues values;
    values.TitleChanged = edit.TitleChanged;
    values.Title = edit.Title;
    values.DatesChanged = edit.DatesChanged;
    values.Start = edit.Start;
    values.Finish = edit.End;
    values.CompletionChanged = edit.CompletionChanged;
    values.Completion = edit.Completion;
    values.ReminderChanged = edit.ReminderChanged;
    values.ReminderOn = edit.Reminder ? 1 : 0;
    values.PriorityChanged = edit.PriorityChanged;
    values.Priority = edit.PriorityChanged ? edit.Priority : 2;
    values.CategoriesChanged = edit.CategoriesChanged;
    values.Categories = edit.Categories;
    UpdateEntryRecord(*event, values);
}

bool TGridEdits::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_grid.currentIndex();
        if (key->key() == Qt::Key_F2 && current.isValid() && OpenEditor(current.row(), current.column())) return true;
        if (key->key() == Qt::Key_Escape && m_editor) {
            CloseEditor();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
