/*
 * Carries out the main window's entry commands, which arrive from actions, grid signals, drops on
 * the navigator and clicks on the desktop calendar. Commands on existing entries start from
 * SelectedRows, and FindMainGridEvent turns each row back into an event held by a list that lives
 * for one pass of the loop. The constructor wires the sources and registers this object in
 * program-wide hooks, which the destructor takes back. The event filter on the grid's viewport
 * keeps what the last press hit, and the following move or release decides from it between a
 * click, a row drag and opening the new-item row.
 */
#include "mainwindow/EntryOperations.h"

#include "desktop/DesktopMonth.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/EntryWallpaperRefresh.h"
#include "entries/DeleteConfirmationForm.h"
#include "entries/EntryEditorService.h"
#include "entries/RecordPreviewForm.h"
#include "entries/RecurrenceSelectionForm.h"
#include "mainwindow/DayPopup.h"
#include "mainwindow/GridEdits.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/RecordsGrid.h"
#include "options/OptionsForm.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/DateNavigator.h"
#include "store/CalendarRows.h"
#include "store/EntryClipboard.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/OpenEntryEditors.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <utility>

namespace {

// The events of one day as the day popup lists them: from the day + 1 ms to
// its last millisecond.
QList<TSchedulerEvent*> eventsOfDay(TSchedulerEventList& list, TDateTime day)
{
    // For 5 March the range runs from 00:00:00.001 to 23:59:59.999, which leaves out the midnights
    // at both ends. The returned pointers are the ones in list, so callers keep list alive as long
    // as they use them.
    EntryStorage().GetEvents(list, day.DateOnly().AddMs(1), day.DateOnly().AddDays(1).AddMs(-1));
    return QList<TSchedulerEvent*>(list.begin(), list.end());
}

} // namespace

// Besides the grid, the actions and the date navigator must already exist, since all of them are
// used here.
TEntryOperations::TEntryOperations(TMainFrm& main) : m_main(main)
{
    TRecordsGrid* grid = m_main.recordsGrid;
    // Goes through the action because trigger does nothing on a disabled one, so a disabled Edit
    // also stops the double click.
    connect(grid, &TRecordsGrid::RecordActivated, this, [this] { m_main.editAction->trigger(); });
    connect(grid, &TRecordsGrid::NewEntryRequested, this, [this] { New(); });
    connect(grid, &TRecordsGrid::DeleteRequested, this, [this] {
        // Delete is called directly here, past the action, so its enabled state has to be checked
        // by hand.
        if (m_main.deleteAction->isEnabled()) Delete(true);
    });
    connect(grid, &TRecordsGrid::InfoCellClicked, this, [grid](int record, QPoint screenPos, int width) {
        ShowEntryDescriptionPreview(grid->Record(record).DatabaseID, screenPos, width);
    });

    const auto mainWindow = [this]() -> QWidget* { return &m_main; };
    OnCommand(m_main.newAction, this, mainWindow, [this] { New(); });
    OnCommand(m_main.editAction, this, mainWindow, [this] { Edit(); });
    OnCommand(m_main.deleteAction, this, mainWindow, [this] { Delete(true); });
    OnCommand(m_main.cutAction, this, mainWindow, [this] { Cut(); });
    OnCommand(m_main.copyAction, this, mainWindow, [this] { Copy(); });
    OnCommand(m_main.pasteAction, this, mainWindow, [this] { Paste(); });
    OnCommand(m_main.markCompletedAction, this, mainWindow, [this] { MarkCompleted(); });
    // After the main window's own handler has refilled the grid.
    OnCommand(m_main.showCompletedAction, this, mainWindow, [this] { ShowCompletedChanged(); });

    m_gridMenu = new QMenu(grid);
    m_gridMenu->setObjectName(QStringLiteral("dxBarPopupMenuRecords"));
    // These are the main window's own action objects, not copies: their enabled state and handlers
    // are the same in this menu.
    for (QAction* action : {m_main.newAction, m_main.editAction, m_main.deleteAction})
        m_gridMenu->addAction(action);
    m_gridMenu->addSeparator();
    for (QAction* action : {m_main.cutAction, m_main.copyAction, m_main.pasteAction})
        m_gridMenu->addAction(action);
    grid->setRecordsMenu(m_gridMenu);

    connect(m_main.dateNavigator, &TDateNavigator::DragOverDay, this, [this](QDragMoveEvent* event, QDate day) {
        if (AcceptsDrag(event->source(), event->mimeData(), day)) event->acceptProposedAction();
    });
    connect(m_main.dateNavigator, &TDateNavigator::DroppedOnDay, this, [this](QDropEvent* event, QDate day) {
        // Ctrl as it is at the drop, not as it was when the drag began.
        const bool copy = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        if (DropOnDay(event->source(), event->mimeData(), day, copy)) event->acceptProposedAction();
    });
    // Mouse events of an item view arrive at its viewport, so a filter on the grid itself would
    // not see them.
    grid->viewport()->installEventFilter(this);

    // A child of the grid, which deletes it; the destructor here must not.
    m_gridEdits = new TGridEdits(*grid, [this] { return FirstSelectedDay(); });
    // Focusing the new-item row presets it and opens its title.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, grid](const QModelIndex& current) {
                if (!current.isValid() || current.row() != TRecordsGridModel::NewItemRow) return;
                // The focus arriving (the window shown, Tab) makes the first
                // row current by itself: the row is focused, not opened.
                if (grid->FocusMovesCurrent()) {
                    // A later click on this row changes no current row and so does not come back
                    // here; the mouse release in eventFilter opens it instead.
                    grid->viewport()->update();
                    return;
                }
                // Rows going away move the focus onto the new-item row by
                // themselves: only the user's own move to it opens it.
                if (grid->Model().RemovingRows()) {
                    // Only noted while the model is still removing rows; the rowsRemoved handler
                    // below acts on it once they are gone.
                    m_newItemRowByRemoval = true;
                    return;
                }
                openNewItemRow();
            });
    // ... and the focus goes nowhere once they are gone.
    connect(&grid->Model(), &QAbstractItemModel::rowsRemoved, this, [this, grid] {
        // The flag serves one removal and is cleared as it is read. The current row is then
        // checked again, as it may have moved on since.
        if (!std::exchange(m_newItemRowByRemoval, false)) return;
        const QModelIndex current = grid->currentIndex();
        if (current.isValid() && current.row() == TRecordsGridModel::NewItemRow)
            grid->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    });

    // From here on other code reaches this object through program-wide hooks. Whatever holds this
    // or the main window's data must be withdrawn before they go, so a hook added here needs its
    // counterpart in the destructor.
    SetOpenEditorsList(&m_main.OpenEditors);
    SetEntryEditorService(&EntryEditors());
    // Centred over the day popup while it is up, else over the main window.
    SetOccurrenceQuestion([this](const TSchedulerEvent& event, bool deleteMode) -> std::optional<bool> {
        QWidget* over = EntriesListFrm && EntriesListFrm->isVisible() ? static_cast<QWidget*>(EntriesListFrm.data())
                                                                       : static_cast<QWidget*>(&m_main);
        // True stands for the single occurrence and false for the whole series. A cancelled
        // question gives an empty optional, which must not be read as false.
        switch (AskOccurrenceOrSeries(event, deleteMode, over)) {
        case TOccurrenceChoice::Occurrence: return true;
        case TOccurrenceChoice::Series: return false;
        case TOccurrenceChoice::Cancel: break;
        }
        return std::nullopt;
    });
    SetEntryWallpaperRefresh([](const TSchedulerEvent& event) { RefreshWallpaperForEntry(event); });
    SetFoundEntryTarget(this);
    SetFocusEntryRowHandler([this](const TSchedulerEvent& event) { FocusEntryRow(event); });
    DesktopCalendar().ClickTarget = this;
}

TEntryOperations::~TEntryOperations()
{
    // Cleared only while it still points here, so that a target registered later by another object
    // stays. The open-editors list below is treated the same way.
    if (DesktopCalendar().ClickTarget == this) DesktopCalendar().ClickTarget = nullptr;
    if (EntriesListFrm) EntriesListFrm->ClosePopup();
    if (OpenEditorsList() == &m_main.OpenEditors) SetOpenEditorsList(nullptr);
    SetFoundEntryTarget(nullptr);
    SetFocusEntryRowHandler(nullptr);
    SetOccurrenceQuestion({});
    SetEntryWallpaperRefresh(nullptr);
}

// The format only marks a drag as one of grid rows. Its data is empty, and DropOnDay reads the
// rows from the grid's selection.
QString TEntryOperations::DragFormat() { return QStringLiteral("application/x-morvanta-grid-rows"); }

TDateTime TEntryOperations::FirstSelectedDay() const
{
    // The sentinel stands for no selected day; TGridEdits::PresetNewRow tests for an empty date
    // and then uses today.
    const QDate first = m_main.dateNavigator->FirstDate();
    return first.isValid() ? TDateTime::FromQDate(first) : TDateTime::MinSentinel();
}

// The rows are returned as values, so they stay usable while a command rewrites the grid under
// them.
QList<TGridEventInfo> TEntryOperations::SelectedRows() const
{
    QList<TGridEventInfo> rows;
    for (int record : m_main.recordsGrid->SelectedRecords())
        rows << GridEventInfoOf(m_main.recordsGrid->Record(record));
    return rows;
}

void TEntryOperations::redrawDesktop() { BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false); }

// --- Going to an entry ------------------------------------------------------------------

void TEntryOperations::OpenEntryEditor(TSchedulerEvent& event) { ::OpenEntryEditor(event); }

void TEntryOperations::GoToEntry(TSchedulerEvent& event)
{
    if (!m_main.isVisible()) m_main.openProgramAction->trigger();
    const TDateTime start = event.Start();
    TDateTime last = event.Finish();
    // An all-day entry finishes at the midnight after its last day: one covering 5 and 6 March
    // finishes on 7 March, and last becomes 6 March. The comparison keeps last from falling before
    // start when both are the same.
    if (event.AllDay() && last.AddDays(-1) >= start) last = last.AddDays(-1);
    const QList<QDate> selected = m_main.dateNavigator->SelectedDates();
    // The navigator moves only when neither the first nor the last day is selected. For an entry
    // from 5 to 8 March with just 6 March selected it therefore jumps to the 5th. The grid is
    // refilled at once because the row search below reads its rows.
    if (!selected.contains(start.Date()) && !selected.contains(last.Date())) {
        m_main.NavigatingByProgram = true;
        m_main.dateNavigator->SetDate(start.Date());
        ::RefreshEntriesGrid(false);
        m_main.NavigatingByProgram = false;
    }
    const TSchedulerEvent* stored = m_main.schedulerStorage.FindByID(event.ID());
    // A completed entry has no row while completed ones are hidden, so they must be shown before
    // the search.
    if (stored && !m_main.ShowCompleted && stored->CustomField(TCustomField::Completion).toInt() == 100)
        m_main.showCompletedAction->trigger();
    const bool recurring = stored && stored->IsRecurring();
    // A row with icon 1 is one occurrence of a series and must agree in its index too: occurrence
    // 3 never focuses the row of occurrence 4. Other rows match by ID alone, provided the stored
    // entry exists and does not recur. Without a match the window still comes to the front.
    focusFirstRow([&](const TEntryGridRow& row) {
        if (row.ID != event.ID()) return false;
        return row.Icon == 1 ? event.IsRecurring() && row.RecurrenceIndex == event.RecurrenceIndex()
                             : stored && !recurring;
    });
    BringToFront();
}

// Unlike GoToEntry this changes neither the selected days nor the completed filter. For a series
// it takes the first row with the ID, whichever occurrence that is.
void TEntryOperations::FocusEntryRow(const TSchedulerEvent& event)
{
    if (!m_main.ShowCompleted && event.CustomField(TCustomField::Completion).toInt() == 100) return;
    focusFirstRow([&](const TEntryGridRow& row) { return row.ID == event.ID(); });
}

void TEntryOperations::focusFirstRow(const std::function<bool(const TEntryGridRow&)>& matches)
{
    TRecordsGrid* grid = m_main.recordsGrid;
    for (int record = 0; record < grid->RecordCount(); ++record) {
        if (!matches(grid->Record(record))) continue;
        grid->FocusRecord(record);
        return;
    }
}

void TEntryOperations::selectFirstRowAfterChange()
{
    TRecordsGrid* grid = m_main.recordsGrid;
    if (grid->RecordCount() == 0) return;
    grid->ClearSelection();
    grid->SelectFirstRow();
}

// --- Commands ------------------------------------------------------------------------

void TEntryOperations::New()
{
    if (calendarrows::RefuseChangeWhenReadOnly()) return;
    NewEntryForDate(FirstSelectedDay());
}

void TEntryOperations::Edit()
{
    const QList<TGridEventInfo> rows = SelectedRows();
    // With nothing selected Edit becomes New, read-only check included.
    if (rows.isEmpty()) {
        New();
        return;
    }
    for (const TGridEventInfo& row : rows) {
        TSchedulerEventList list;
        if (TSchedulerEvent* event = FindMainGridEvent(row, list)) OpenEntryEditor(*event);
    }
}

void TEntryOperations::Delete(bool asking)
{
    // Checked before any question, so that nobody is asked to confirm deleting nothing.
    if (SelectedRows().isEmpty()) return;
    if (calendarrows::RefuseChangeWhenReadOnly()) return;
    if (asking && OptionsFrm && OptionsFrm->Values.DeleteConfirmation && !ConfirmEntryDeletion(&m_main)) return;
    // Read again after the question, so that what goes is the selection as it stands once the
    // answer is given.
    const QList<TGridEventInfo> rows = SelectedRows();
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        TSchedulerEventList list;
        if (TSchedulerEvent* event = FindMainGridEvent(rows[i], list)) DeleteEntry(*event, asking);
    }
    selectFirstRowAfterChange();
    redrawDesktop();
}

void TEntryOperations::Copy()
{
    const QList<TGridEventInfo> rows = SelectedRows();
    // An empty selection leaves the clipboard as it was. Otherwise it is cleared once, before the
    // loop, and not for each row.
    if (!rows.isEmpty()) {
        ClearEntryClipboard();
        for (const TGridEventInfo& row : rows) {
            TSchedulerEventList list;
            if (TSchedulerEvent* event = FindMainGridEvent(row, list)) CopyEntriesToClipboard(*event);
        }
    }
    UpdateRecordButtons(false, true);
}

void TEntryOperations::Cut()
{
    if (calendarrows::RefuseChangeWhenReadOnly()) return;
    // Copying comes first because Copy has to look up the entries that Delete then removes.
    if (m_main.copyAction->isEnabled()) Copy();
    Delete(false);
    UpdateRecordButtons(false, true);
}

void TEntryOperations::Paste()
{
    if (calendarrows::RefuseChangeWhenReadOnly()) return;
    PasteEntriesFromClipboard(FirstSelectedDay());
}

void TEntryOperations::MarkCompleted()
{
    const QList<TGridEventInfo> rows = SelectedRows();
    if (rows.isEmpty() || calendarrows::RefuseChangeWhenReadOnly()) return;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        TSchedulerEventList list;
        // Each row is toggled by itself, without regard to the others, so a mixed selection is not
        // brought to one common state.
        if (TSchedulerEvent* event = FindMainGridEvent(rows[i], list)) ToggleEntryCompleted(*event);
    }
}

void TEntryOperations::ShowCompletedChanged()
{
    if (!EntriesListFrm) return;
    TSchedulerEventList list;
    const QList<TSchedulerEvent*> events = eventsOfDay(list, EntriesListFrm->ShownDay());
    EntriesListFrm->Fill(EntriesListFrm->ShownDay(), events);
    // The grid's rows are counted after Fill, not the events passed in: only the rows tell whether
    // the popup still has something to show.
    if (EntriesListFrm->recordsGrid->RecordCount() == 0) EntriesListFrm->ClosePopup();
}

// --- Dragging rows onto the navigator ---------------------------------------------------

bool TEntryOperations::AcceptsDrag(const QObject* source, const QMimeData* data, QDate day) const
{
    // A drag from another program has no source object and is turned down here.
    const bool fromMainGrid = source && (source == m_main.recordsGrid || source == m_main.recordsGrid->viewport());
    // A read-only calendar cannot take a moved or copied entry.
    return fromMainGrid && data && data->hasFormat(DragFormat()) && day.isValid() && !calendarrows::CalendarReadOnly();
}

bool TEntryOperations::DropOnDay(const QObject* source, const QMimeData* data, QDate day, bool copy)
{
    // The drop repeats the test made while dragging and does not rely on it.
    if (!AcceptsDrag(source, data, day)) return false;
    // Read completely first: every change rewrites the grid's rows.
    const QList<TGridEventInfo> rows = SelectedRows();
    if (rows.isEmpty()) return false;
    const TDateTime target = TDateTime::FromQDate(day);
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        TSchedulerEventList list;
        TSchedulerEvent* event = FindMainGridEvent(rows[i], list);
        if (!event) continue;
        if (copy)
            CopyEntryToDate(*event, target);
        else if (event->Start().DayIndex() != target.DayIndex())
            MoveEntryToDate(*event, target);
    }
    redrawDesktop();
    return true;
}

void TEntryOperations::startRowDrag()
{
    if (calendarrows::CalendarReadOnly()) return; // nowhere to drop it
    QPointer<QDrag> drag = new QDrag(m_main.recordsGrid);
    auto* data = new QMimeData;
    data->setData(DragFormat(), QByteArray());
    drag->setMimeData(data);
    if (m_rowDragRunner)
        m_rowDragRunner(*drag);
    else
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // exec hands it to deletion itself; a runner's drag may still be here.
    if (drag) drag->deleteLater();
}

void TEntryOperations::openNewItemRow()
{
    // The preset has to precede the editor, which takes its text from the preset values when it
    // opens.
    m_main.recordsGrid->ClearSelection();
    m_gridEdits->PresetNewRow();
    m_gridEdits->OpenEditor(TRecordsGridModel::NewItemRow, TRecordsGridModel::TitleColumn);
}

bool TEntryOperations::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_main.recordsGrid->viewport()) return QObject::eventFilter(watched, event);
    TRecordsGrid* grid = m_main.recordsGrid;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Reset on a press of any button, so nothing is left over from an earlier press whose
        // release never came here.
        m_pressOnRow = m_pressOnSelectedRow = m_pressTaken = m_pressOnCurrentNewItemRow = false;
        if (mouse->button() != Qt::LeftButton) break;
        m_pressPos = mouse->position().toPoint();
        const QModelIndex index = grid->indexAt(m_pressPos);
        // The row opens its editor when it becomes current; a click on it
        // while it already is (as at start, or after Esc) must open it too.
        m_pressOnCurrentNewItemRow = index.isValid() && index.row() == TRecordsGridModel::NewItemRow &&
                                     grid->currentIndex().isValid() &&
                                     grid->currentIndex().row() == TRecordsGridModel::NewItemRow &&
                                     mouse->modifiers() == Qt::NoModifier;
        m_pressOnRow = index.isValid() && index.row() != TRecordsGridModel::NewItemRow;
        // The filter runs before the view handles the press, so this is still the selection from
        // before it.
        m_pressOnSelectedRow = m_pressOnRow && grid->selectionModel()->isRowSelected(index.row(), QModelIndex());
        // A plain press on one of several selected rows may start a drag of
        // them all: the selection changes only when no drag follows.
        m_pressTaken = m_pressOnSelectedRow && mouse->modifiers() == Qt::NoModifier && grid->SelectedRowCount() > 1;
        // With three rows selected, a plain press on the second is withheld and all three stay
        // selected for a drag. With one row selected, or with Ctrl held, the view gets the press
        // as usual.
        if (m_pressTaken) return true;
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressOnRow || !(mouse->buttons() & Qt::LeftButton)) break;
        // The view never saw a taken press: its own moves would select
        // from wherever its last press was.
        if ((mouse->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return m_pressTaken || QObject::eventFilter(watched, event);
        // Any entry's row drags: a press on one that was not selected has
        // selected it. A row that a Ctrl press took out of the selection
        // is not dragged.
        const QModelIndex pressed = grid->indexAt(m_pressPos);
        // Cleared before the drag starts: left set, a later move could start a second drag, or a
        // release could pass for a click and reduce the selection to one row.
        m_pressOnRow = m_pressOnSelectedRow = m_pressTaken = false;
        if (!pressed.isValid() || !grid->selectionModel()->isRowSelected(pressed.row(), QModelIndex())) break;
        startRowDrag();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // A taken press that dragged nothing is a click on that row.
        if (m_pressTaken) {
            const QModelIndex index = grid->indexAt(m_pressPos);
            // Leaves this row as the only one selected, as the view would have done had it
            // received the press.
            grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        }
        m_pressOnRow = m_pressOnSelectedRow = m_pressTaken = false;
        if (std::exchange(m_pressOnCurrentNewItemRow, false)) {
            // The release must also be on the new-item row, so sliding off it cancels the click.
            // An open editor is left alone, because opening the row again would reset the values
            // typed so far.
            const QModelIndex released = grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (released.isValid() && released.row() == TRecordsGridModel::NewItemRow &&
                !m_gridEdits->OpenEditorWidget())
                openNewItemRow();
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// --- The desktop calendar's double click ------------------------------------------------

void TEntryOperations::ShowDayEntriesList(int column, int row, TDateTime day)
{
    TSchedulerEventList list;
    const QList<TSchedulerEvent*> events = eventsOfDay(list, day);
    // The old popup goes first, even when the new day turns out to be empty and an entry editor
    // opens instead.
    if (EntriesListFrm && EntriesListFrm->isVisible()) EntriesListFrm->ClosePopup();
    if (events.isEmpty()) {
        NewEntryForDate(day.DateOnly());
        return;
    }
    auto* popup = new TEntriesListFrm();
    const TDesktopGridGeometry& g = DesktopCalendar().Grid;
    // With a grid starting at 10, cells 100 wide and a spacing of 5, column 2 begins at 10 + 2 *
    // 105 = 220.
    int left = g.DesktopGridLeft + column * (g.DesktopCellWidth + g.DesktopCellSpacing);
    int top = g.DesktopGridTop + row * (g.DesktopCellHeight + g.DesktopCellSpacing);
    QRect area;
    const QList<MonitorInfo> monitors = DesktopCalendar().Monitors();
    const bool onPrimary = OptionsFrm ? OptionsFrm->Values.ShowOnPrimaryMonitor : true;
    // The second monitor counts only when there are exactly two. With any other number, or when it
    // is not found, area stays null and the primary screen is used below.
    if (!onPrimary && monitors.size() == 2) {
        if (const std::optional<MonitorInfo> secondary = DesktopCalendar().FindMonitor(false))
            area = secondary->geometry;
    }
    if (area.isNull()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        area = screen ? QRect(QPoint(0, 0), screen->geometry().size()) : QRect(0, 0, 1920, 1080);
    }
    // Pulled back from the right and bottom edges: in an area 1920 wide, a popup 300 wide wanted
    // at 1700 is placed at 1620.
    if (left + popup->width() > area.left() + area.width()) left = area.left() + area.width() - popup->width();
    if (top + popup->height() > area.top() + area.height()) top = area.top() + area.height() - popup->height();
    popup->move(left, top);
    popup->Fill(day, events);
    popup->show();
    // Showing a window can leave it at another position, so the place is checked and set once
    // more.
    if (popup->pos() != QPoint(left, top)) popup->move(left, top);
    popup->raise();
    popup->activateWindow();
}

void TEntryOperations::BringToFront() { m_main.showMainWindow(); }
