#pragma once
// The entry commands of the main window: New, Edit, Delete, Cut, Copy, Paste
// and Mark as Completed on the records grid, its double click, keys, Info
// cell and popup menu, dragging rows onto a day of the date navigator, the
// desktop calendar's double click (the day popup) and the go-to-date dialog.
// Created by the main window after its grid exists and owned by it.
//
// A command reads the selected rows (TGridEventInfo) before it changes
// anything and looks each entry up again right before acting on it; the
// commands that change rows work from the last selected row to the first.
#include "desktop/DesktopClicks.h"
#include "platform/core/TDateTime.h"
#include "store/EntryCommands.h"
#include "store/OpenFoundEntry.h"

#include <functional>

#include <QList>
#include <QObject>
#include <QPoint>

class QDrag;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QMimeData;
class TMainFrm;
class TGridEdits;

class TEntryOperations : public QObject, public IDesktopClickTarget, public IFoundEntryTarget
{
    Q_OBJECT
public:
    explicit TEntryOperations(TMainFrm& main);
    ~TEntryOperations() override;

    // The format a drag of grid rows carries.
    static QString DragFormat();

    // The first day selected in the navigator.
    TDateTime FirstSelectedDay() const;
    // The selected rows of the main grid, top to bottom.
    QList<TGridEventInfo> SelectedRows() const;

    // Commands. Delete asks (confirmation and occurrence question) unless it
    // runs as part of Cut.
    void New();
    void Edit();
    void Delete(bool asking = true);
    void Cut();
    void Copy();
    void Paste();
    void MarkCompleted();
    // Show Completed has refilled the main grid: the day popup follows.
    void ShowCompletedChanged();

    // The drop target's side of a drag onto the navigator: accepted only
    // for rows of the main grid over a day.
    bool AcceptsDrag(const QObject* source, const QMimeData* data, QDate day) const;
    // Moves (copy false) or copies the selected rows to day; false when
    // the drag is not accepted. The desktop calendar is redrawn once.
    bool DropOnDay(const QObject* source, const QMimeData* data, QDate day, bool copy);
    // What runs a drag of grid rows until it ends (QDrag::exec when none is
    // set). A real drag waits for the mouse, so tests put their own in.
    using TRowDragRunner = std::function<void(QDrag&)>;
    void SetRowDragRunner(TRowDragRunner runner) { m_rowDragRunner = std::move(runner); }

    // IDesktopClickTarget
    void ShowDayEntriesList(int column, int row, TDateTime day) override;
    void BringToFront() override;

    // IFoundEntryTarget: an entry picked in the Find dialog.
    void OpenEntryEditor(TSchedulerEvent& event) override;
    // Shows the main window on the entry's days with its row focused
    // (completed entries shown first when the entry is one of them).
    void GoToEntry(TSchedulerEvent& event) override;
    // Selects and focuses the entry's row of the main grid, unless the row is
    // hidden as completed or is not there.
    void FocusEntryRow(const TSchedulerEvent& event);

    QMenu* GridMenu() const { return m_gridMenu; }
    // The grid's in-place edits.
    TGridEdits& GridEdits() { return *m_gridEdits; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redrawDesktop();
    void selectFirstRowAfterChange();
    // Focuses the first grid row that matches; nothing when none does.
    void focusFirstRow(const std::function<bool(const TEntryGridRow&)>& matches);
    void startRowDrag();
    void openNewItemRow(); // presets the new-item row and opens its title

    TMainFrm& m_main;
    QMenu* m_gridMenu = nullptr;
    TGridEdits* m_gridEdits = nullptr;
    TRowDragRunner m_rowDragRunner;
    QPoint m_pressPos;
    bool m_pressOnRow = false;         // a left press on an entry's row: moving on drags it
    bool m_pressOnSelectedRow = false; // ... on a row that was selected before the press
    bool m_pressTaken = false;         // ... kept from the view: it may start a drag of several rows
    bool m_pressOnCurrentNewItemRow = false; // a left press on the new-item row that was already current
    bool m_newItemRowByRemoval = false; // removed rows put the focus on the new-item row
};
