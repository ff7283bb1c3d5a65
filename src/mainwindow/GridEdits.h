#pragma once
// In-place edits of the records grid: Title, Start and End of an entry's row,
// and the new-item row ("Click here to add a new Appointment"), which makes
// a new entry from a title and its preset day. The grid itself never writes:
// a committed value is checked, a refused one leaves the row as it was, and
// an accepted change travels through the application's edit queue
// (PostGridEdit) carrying the entry's row ID and occurrence index, so it is
// applied to the row that was edited, looked up again when it arrives.
// Main thread only.
#include "mainwindow/AppMessages.h"
#include "platform/core/TDateTime.h"

#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>
#include <functional>
#include <optional>

class TRecordsGrid;

class TGridEdits : public QObject
{
    Q_OBJECT
public:
    // firstSelectedDay: the navigator's first selected day, the new-item
    // row's preset.
    TGridEdits(TRecordsGrid& grid, std::function<TDateTime()> firstSelectedDay);
    ~TGridEdits() override;

    // What one committed value leads to.
    struct TResult
    {
        TEditAppGridValues Values; // posted when SaveChange or EditInNewRow
        bool Refused = false;      // the value was put back
    };
    // The value-changed handler for a value committed in a cell (model row,
    // column of TRecordsGridModel). An edit of an existing row is posted; an
    // edit of the new-item row changes its values (a title posts the row).
    TResult EditValueChanged(int modelRow, int column, const QVariant& value);

    // The new-item row's values.
    QString NewTitle;
    TDateTime NewStart, NewEnd;
    int NewCompletion = 0;
    // A value of the new-item row was changed since its preset: only then
    // does leaving its title make an entry (a click through the row saves
    // nothing).
    bool NewRowModified = false;
    // Back to the preset: empty title, both dates the first selected day.
    void PresetNewRow();
    // Makes an entry of the new-item row (SaveGridCellEdit); then presets it.
    bool PostNewRow();

    // Opens the in-place editor of a cell (Title, Start or End); false for
    // other cells.
    bool OpenEditor(int modelRow, int column);
    // Closes the open editor without taking its value.
    void CloseEditor();
    QWidget* OpenEditorWidget() const { return m_editor; }

    // Applies a posted edit: closes the in-place editor and writes the entry.
    void Apply(const TEditAppGridValues& edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TGridCellEditor;
    void commit(QWidget* editor);

    TRecordsGrid& m_grid;
    std::function<TDateTime()> m_firstSelectedDay;
    class TGridCellEditor* m_delegate = nullptr;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editorIndex;
    bool m_committing = false;
};
