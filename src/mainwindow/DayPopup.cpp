/*
 * Shows one day's entries in a frameless window that draws its own frame and does its own
 * resizing, and runs the entry commands on the rows selected in its grid. The constructor builds
 * the widgets, and FormCreate restores size and columns and registers the window in EntryViews.
 * Fill then loads a day, and the commands find the entries again from the selected rows and that
 * day. Closing goes through ClosePopup, which saves the layout and unregisters through FormClose
 * before the deferred deletion. The m_closed flag guards the commands, so a handler still running
 * after the close does nothing more.
 */
#include "mainwindow/DayPopup.h"

#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/CommandIcons.h"
#include "app/look/SkinPalette.h"
#include "app/settings/GridLayoutSettings.h"
#include "app/settings/RegistryFunctions.h"
#include "desktop/DesktopWallpaper.h"
#include "entries/DeleteConfirmationForm.h"
#include "entries/RecordPreviewForm.h"
#include "mainwindow/RecordsGrid.h"
#include "options/OptionsForm.h"
#include "platform/registry/Registry.h"
#include "platform/scheduler/SchedulerEventList.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/PaintBox.h"
#include "store/CalendarRows.h"
#include "store/EntryCommands.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/OpenEntryEditors.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

QPointer<TEntriesListFrm> EntriesListFrm;

namespace {

// One height serves the layout's top margin, the painted caption, the close button's placing and
// the area that moves the window, so these stay in step.
constexpr int CaptionBand = 21;
constexpr int Margin = 4;
// The starting size, kept for a dimension that has no stored value.
constexpr int DesignWidth = 350;
constexpr int DesignHeight = 229;
const QString SizeKey = QStringLiteral("EntriesForm");

// The numbers serve here as labels: cursorAt returns them, shapeOf turns them into Qt shapes, and
// ResizeModeAt compares them.
enum TCursorCode { crDefault = 0, crSizeWE = -9, crSizeNS = -7, crSizeNESW = -6, crSizeNWSE = -8 };

// The sizing cursor of a point of the window's own surface.
int cursorAt(int x, int y, int w, int h, int mL, int mR, int mB)
{
    // Later tests overwrite earlier ones, so a corner wins over a side. In a 350 x 229 window with
    // margins of 4, the point (5, 225) is first crSizeNS, then crSizeNESW, because y > 219 and x <
    // 10.
    int code = crDefault;
    if ((x >= w - mR && x <= w) || (x >= 0 && x <= mL)) code = crSizeWE;
    // There is no separate top margin; the bottom one is used for the upper border too.
    if ((y >= h - mB && y <= h) || y < mB) code = crSizeNS;
    // Corners reach 10 pixels in, further than the borders, so they are easier to hit: (8, 8) lies
    // on no 4-pixel border but still gives crSizeNWSE from the next test.
    if ((y > h - 10 && x < 10) || (y < 10 && x > w - 10)) code = crSizeNESW;
    if ((x > w - 10 && y > h - 10) || (y < 10 && x < 10)) code = crSizeNWSE;
    return code;
}

Qt::CursorShape shapeOf(int code)
{
    switch (code) {
    case crSizeWE: return Qt::SizeHorCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

TEntriesListFrm::TEntriesListFrm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("EntriesListFrm"));
    setMinimumSize(MinWidth, MinHeight);
    resize(DesignWidth, DesignHeight);
    // Without tracking, Qt sends move events only while a button is down, and the sizing cursors
    // would not appear on hovering.
    setMouseTracking(true);

    auto command = [this](const char* name) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    newAction = command("dxBarButtonNew");
    editAction = command("dxBarButtonEdit");
    deleteAction = command("dxBarButtonDelete");
    markCompletedAction = command("dxBarButtonMarkCompleted");
    OnCommand(newAction, this, [this] { newEntry(); });
    OnCommand(editAction, this, [this] { editEntries(); });
    OnCommand(deleteAction, this, [this] { deleteEntries(); });
    OnCommand(markCompletedAction, this, [this] { markEntriesCompleted(); });
    // The popup is made long after start-up gave the commands their pictures.
    SetCommandIcons(this);

    commandsBar = new QToolBar(this);
    commandsBar->setObjectName(QStringLiteral("commandsBar"));
    // Four small pictures, the captions as tooltips.
    commandsBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    commandsBar->addAction(newAction);
    commandsBar->addAction(editAction);
    commandsBar->addAction(deleteAction);
    commandsBar->addSeparator();
    commandsBar->addAction(markCompletedAction);

    recordsGrid = new TRecordsGrid(this);
    recordsGrid->setObjectName(QStringLiteral("recordsGrid"));
    // The popup's own proportions: narrow Start and End beside the Title,
    // which takes the rest of the width at every resize.
    for (const auto& [column, width] : {std::pair{"tvAppointmentsTitle", 180},
                                        {"tvAppointmentsBegin", int(LeastTimeColumnWidth)},
                                        {"tvAppointmentsEnd", int(LeastTimeColumnWidth)}})
        recordsGrid->SetColumnWidth(QString::fromLatin1(column), width);

    // Under the caption band the bar, then the grid; the frame painter's
    // border widths become the side and bottom margins (layoutControls).
    auto* layout = new QVBoxLayout(this);
    // Starting values; layoutControls replaces the side and bottom margins once the frame has
    // positive ones of its own.
    layout->setContentsMargins(Margin, CaptionBand, Margin, Margin);
    layout->setSpacing(0);
    layout->addWidget(commandsBar);
    layout->addWidget(recordsGrid, 1);
    // The day popup's grid has no new-item row.
    auto hideNewItemRow = [this] { recordsGrid->setRowHidden(TRecordsGridModel::NewItemRow, true); };
    // Hiding a row is a state of the view, not of the model, so it is applied again after each of
    // these model changes.
    connect(&recordsGrid->Model(), &QAbstractItemModel::modelReset, this, hideNewItemRow);
    connect(&recordsGrid->Model(), &QAbstractItemModel::layoutChanged, this, hideNewItemRow);
    connect(&recordsGrid->Model(), &QAbstractItemModel::rowsInserted, this, hideNewItemRow);
    hideNewItemRow();
    // The sort arrow takes room in the header, so a change of the sorted column can change the
    // least widths.
    connect(recordsGrid, &TRecordsGrid::SortIndicatorChanged, this, &TEntriesListFrm::fitTimeColumns);
    connect(recordsGrid, &TRecordsGrid::SelectionChanged, this, [] { UpdateEntriesListButtons(); });
    connect(recordsGrid, &TRecordsGrid::RecordActivated, this, &TEntriesListFrm::editEntries);
    connect(recordsGrid, &TRecordsGrid::NewEntryRequested, this, &TEntriesListFrm::newEntry);
    recordsGrid->EnterEditsEntries = true;
    // The check matters because editEntries turns an empty selection into a new entry; a request
    // made while Edit is disabled must not get that far.
    connect(recordsGrid, &TRecordsGrid::EditRequested, this, [this] {
        if (editAction->isEnabled()) editEntries();
    });
    connect(recordsGrid, &TRecordsGrid::DeleteRequested, this, [this] {
        if (deleteAction->isEnabled()) deleteEntries();
    });
    connect(recordsGrid, &TRecordsGrid::InfoCellClicked, this, [this](int record, QPoint screenPos, int width) {
        ShowEntryDescriptionPreview(recordsGrid->Record(record).DatabaseID, screenPos, width);
    });

    // The button is in no layout, as it sits in the caption band above the layout's area;
    // layoutControls places it by hand.
    closePaintBox = new TPaintBox(this);
    closePaintBox->setFixedSize(15, 15);
    // The hover state is read at paint time, which is why eventFilter asks for a repaint when the
    // mouse enters or leaves.
    closePaintBox->OnPaint = [this](TPaintBox& box, QPainter& canvas) {
        DrawEntriesListCloseButton(canvas, box, &m_frame, box.underMouse(), false);
    };
    closePaintBox->installEventFilter(this);
    FormCreate();
}

TEntriesListFrm::~TEntriesListFrm()
{
    // A popup destroyed without ClosePopup still saves its layout and unregisters. The child
    // widgets are alive at this point, since QWidget's destructor deletes them later.
    if (!m_closed) FormClose();
}

void TEntriesListFrm::FormCreate()
{
    ApplyLook();
    TRegistry reg;
    if (reg.OpenKey(ProductSubKey(SizeKey), true)) {
        const std::optional<qint32> w = reg.TryReadInteger(QStringLiteral("Width"));
        const std::optional<qint32> h = reg.TryReadInteger(QStringLiteral("Height"));
        // Each dimension is handled by itself: a stored one is raised to the minimum, a missing
        // one keeps the current value. A stored width of 300 with no stored height gives 350 x
        // 229.
        resize(w ? std::max(*w, int(MinWidth)) : width(), h ? std::max(*h, int(MinHeight)) : height());
    }
    // Without an options form the grid keeps the column visibility and modes it was built with.
    if (OptionsFrm) {
        const auto& values = OptionsFrm->Values;
        recordsGrid->SetColumnVisible(TRecordsGridModel::BeginColumn, values.Column1);
        recordsGrid->SetColumnVisible(TRecordsGridModel::EndColumn, values.Column2);
        recordsGrid->SetColumnVisible(TRecordsGridModel::CompletionColumn, values.Column3);
        recordsGrid->SetColumnModes(values.Column1Mode.ItemIndex(), values.Column2Mode.ItemIndex());
    }
    LoadGridColumns(false);

    // These are plain registrations without ownership. FormClose must take them back before the
    // window goes, or they would point to a deleted object.
    EntryViews().DayPopupGrid = recordsGrid;
    EntryViews().DayPopupCommands = this;
    EntryViews().DayPopup = this;
    EntriesListFrm = this;
    Localize();
    // Comes after Localize, because the frame's caption is copied from the window title set there.
    layoutControls();
}

void TEntriesListFrm::ApplyLook()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(PaletteFormColor));
    setPalette(p);
    // Qt fills the surface with the Window colour before paintEvent draws the frame over it.
    setAutoFillBackground(true);
    if (isVisible()) update();
}

void TEntriesListFrm::Localize()
{
    const QString toolbars = QStringLiteral("Toolbars");
    setWindowTitle(Translate(QStringLiteral("Options"), QStringLiteral("Records list"), QStringLiteral("Records list")));
    newAction->setText(Translate(toolbars, QStringLiteral("New"), QStringLiteral("New")));
    editAction->setText(Translate(toolbars, QStringLiteral("Edit"), QStringLiteral("Edit")));
    deleteAction->setText(Translate(toolbars, QStringLiteral("Delete"), QStringLiteral("Delete")));
    markCompletedAction->setText(
        Translate(toolbars, QStringLiteral("Mark as Completed"), QStringLiteral("Mark as Completed")));
    // The list's headers, as the main window's grid has them.
    recordsGrid->Model().SetCaption(TRecordsGridModel::TitleColumn, Translate(TText::GridTitle));
    recordsGrid->Model().SetCaption(TRecordsGridModel::BeginColumn, Translate(TText::GridStart));
    recordsGrid->Model().SetCaption(TRecordsGridModel::EndColumn, Translate(TText::GridEnd));
    // Must follow the new captions, as the least widths are measured from the header texts.
    fitTimeColumns();
    m_frame.Caption = windowTitle();
    update();
}

// Start and End are never narrower than their design width or their headers'
// words, with the sort arrow where the column is the sorted one, whether the
// popup opens or the user drags them.
void TEntriesListFrm::fitTimeColumns()
{
    const QHeaderView* header = recordsGrid->horizontalHeader();
    for (const int column : {TRecordsGridModel::BeginColumn, TRecordsGridModel::EndColumn}) {
        // The header section is described by hand so that the current style can measure it with
        // its own font, padding and arrow.
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = recordsGrid->Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        option.section = column;
        option.orientation = Qt::Horizontal;
        // Either direction would do: the arrow is set to reserve its room, not to be drawn.
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
            option.sortIndicator = QStyleOptionHeader::SortDown;
        const int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        // The larger value wins: a header needing 50 pixels gives 64, one needing 80 gives 80.
        recordsGrid->SetLeastColumnWidth(column, std::max(int(LeastTimeColumnWidth), needed));
    }
}

// Brings the frame data, the layout margins and the close button in line with the current size. It
// runs at creation and after each resize.
void TEntriesListFrm::layoutControls()
{
    m_frame.Size = size();
    m_frame.CaptionHeight = CaptionBand;
    m_frame.Caption = windowTitle();
    // A margin the frame has not set to a positive value falls back to Margin.
    const int mL = m_frame.GridMargins.left() > 0 ? m_frame.GridMargins.left() : Margin;
    const int mR = m_frame.GridMargins.right() > 0 ? m_frame.GridMargins.right() : Margin;
    const int mB = m_frame.GridMargins.bottom() > 0 ? m_frame.GridMargins.bottom() : Margin;
    if (QLayout* area = layout(); area && area->contentsMargins() != QMargins(mL, CaptionBand, mR, mB))
        area->setContentsMargins(mL, CaptionBand, mR, mB);
    // The close button belongs to the caption band the frame paints, at its
    // right end.
    closePaintBox->move(width() - mR - closePaintBox->width(), (CaptionBand - closePaintBox->height()) / 2 + 1);
    closePaintBox->raise();
}

void TEntriesListFrm::Fill(TDateTime day, const QList<TSchedulerEvent*>& events)
{
    // The time of day is dropped; New, Edit, Delete and Mark as Completed all work with this date.
    m_shownDay = day.DateOnly();
    recordsGrid->BeginUpdate();
    recordsGrid->DeleteAllRecords();
    for (TSchedulerEvent* event : events) AddEntryGridRow(recordsGrid->AppendRecord(), *event, true);
    recordsGrid->EndUpdate();
    recordsGrid->setRowHidden(TRecordsGridModel::NewItemRow, true);
    // An empty day leaves selection and focus alone; the command states are still updated below.
    if (recordsGrid->RecordCount() > 0) {
        recordsGrid->ClearSelection();
        recordsGrid->SelectFirstRow();
        recordsGrid->setFocus();
    }
    UpdateEntriesListButtons();
}

void TEntriesListFrm::ClosePopup()
{
    // Makes a second request harmless, for instance a close event that follows a command which has
    // already closed the popup.
    if (m_closed) return;
    FormClose();
    hide();
    // Never at once: the handler that asked may still be running.
    deleteLater();
}

void TEntriesListFrm::FormClose()
{
    // Set before anything is saved, so that a ClosePopup arriving during the saving returns at
    // once.
    m_closed = true;
    // This also runs from the destructor, where an escaping exception would end the program.
    try {
        RunSettingsSaver([this] {
            TRegistry reg;
            OpenSettingsKey(reg, SizeKey);
            reg.WriteInteger(QStringLiteral("Width"), width());
            reg.WriteInteger(QStringLiteral("Height"), height());
            SaveGridColumns(false);
        });
    } catch (...) {
        // Told by the saver; the popup closes anyway.
    }
    TEntryViews& views = EntryViews();
    // If another popup has registered itself since, its registration is left in place; the same
    // holds for EntriesListFrm below.
    if (views.DayPopup == this) {
        views.DayPopup = nullptr;
        views.DayPopupGrid = nullptr;
        views.DayPopupCommands = nullptr;
    }
    if (EntriesListFrm == this) EntriesListFrm = nullptr;
}

void TEntriesListFrm::closeEvent(QCloseEvent* event)
{
    ClosePopup();
    event->accept();
}

void TEntriesListFrm::SetRecordCommandsEnabled(bool enabled)
{
    // New is not touched here, since it needs no selected record.
    editAction->setEnabled(enabled);
    // A read-only calendar can be looked at, not changed.
    deleteAction->setEnabled(enabled && !calendarrows::CalendarReadOnly());
    markCompletedAction->setEnabled(enabled && !calendarrows::CalendarReadOnly());
}

const IGridView& TEntriesListFrm::GridView() const { return *recordsGrid; }
int TEntriesListFrm::InfoColumn() const { return TRecordsGridModel::InfoColumn; }
// Measured from the popup's top edge, so it includes the caption band and the command bar.
int TEntriesListFrm::GridTop() const { return recordsGrid->y(); }

QList<TGridEventInfo> TEntriesListFrm::selectedRows() const
{
    QList<TGridEventInfo> rows;
    for (int record : recordsGrid->SelectedRecords()) rows << GridEventInfoOf(recordsGrid->Record(record));
    return rows;
}

// --- Commands ------------------------------------------------------------------------

void TEntriesListFrm::newEntry()
{
    if (m_closed) return;
    // Copied before the close; from then on the popup is waiting for its deletion and none of its
    // members are read.
    const TDateTime day = m_shownDay;
    ClosePopup();
    NewEntryForDate(day);
}

void TEntriesListFrm::editEntries()
{
    if (m_closed) return;
    const QList<TGridEventInfo> rows = selectedRows();
    // With nothing selected, editing means making a new entry for the shown day.
    if (rows.isEmpty()) {
        newEntry();
        return;
    }
    const TDateTime day = m_shownDay;
    ClosePopup();
    // Several selected rows open several editors. A row whose entry is not found is skipped.
    for (const TGridEventInfo& row : rows) {
        TSchedulerEventList list;
        if (TSchedulerEvent* event = FindGridEvent(row, day, day, list)) OpenEntryEditor(*event);
    }
}

void TEntriesListFrm::deleteEntries()
{
    if (m_closed) return;
    // Read before the question is asked, so the entries deleted are those selected when the
    // command was given.
    const QList<TGridEventInfo> rows = selectedRows();
    if (rows.isEmpty()) return;
    // The popup can be closed or destroyed while the confirmation is open or an entry is being
    // deleted. The guarded pointer turns null on destruction, and m_closed may be read only after
    // that check.
    QPointer<TEntriesListFrm> self(this);
    if (OptionsFrm && OptionsFrm->Values.DeleteConfirmation && !ConfirmEntryDeletion(this)) return;
    if (!self || m_closed) return;
    const TDateTime day = m_shownDay;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        TSchedulerEventList list;
        if (TSchedulerEvent* event = FindGridEvent(rows[i], day, day, list)) DeleteEntry(*event, true);
        // Stops only when the popup has been destroyed. One that is merely closed still exists, so
        // the remaining rows are deleted as well.
        if (!self) return;
    }
    // The grid is touched only while the popup is open: an emptied list closes it, otherwise the
    // selection goes back to the first row.
    if (!m_closed) {
        if (recordsGrid->RecordCount() == 0) {
            ClosePopup();
        } else {
            recordsGrid->ClearSelection();
            recordsGrid->SelectFirstRow();
            recordsGrid->setFocus();
        }
    }
    // Done once after the whole loop rather than per entry, and also when the popup has closed in
    // the meantime.
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
}

void TEntriesListFrm::markEntriesCompleted()
{
    if (m_closed) return;
    const QList<TGridEventInfo> rows = selectedRows();
    const TDateTime day = m_shownDay;
    // Each entry is toggled, so a mixed selection stays mixed. The loop uses local copies alone
    // and does not depend on the popup staying open.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        TSchedulerEventList list;
        if (TSchedulerEvent* event = FindGridEvent(rows[i], day, day, list)) ToggleEntryCompleted(*event);
    }
}

// --- Frame ------------------------------------------------------------------------------

void TEntriesListFrm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Refreshed at every paint, so the frame matches the current size and title even if the title
    // changed without a resize.
    m_frame.Size = size();
    m_frame.CaptionHeight = CaptionBand;
    m_frame.Caption = windowTitle();
    DrawEntriesListFrame(painter, m_frame);
}

void TEntriesListFrm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
    // The whole surface is repainted because the right and bottom edges of the frame move with the
    // size.
    update();
}

// The grid usually has the focus; Qt passes a key on to this window when the focused child ignores
// it.
void TEntriesListFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(2);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        ClosePopup();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString TEntriesListFrm::ResizeModeAt(QPoint pos) const
{
    const int x = pos.x(), y = pos.y(), w = width();
    const int code = cursorAt(x, y, w, height(), Margin, Margin, Margin);
    const int mL = Margin, mR = Margin, mB = Margin;
    // The cursor code gives the kind of border, the position tells which side. In a 500 x 400
    // window, (495, 5) has crSizeNESW, and with x >= 346 and y < 196 it becomes "RU"; (5, 395) has
    // the same code but becomes "LD".
    QString mode;
    if (x >= w - mR && code == crSizeWE) mode = QStringLiteral("R");
    if (x < mL && code == crSizeWE) mode = QStringLiteral("L");
    if (y >= MinHeight - mB && code == crSizeNS) mode = QStringLiteral("D");
    if (y < MinHeight - 4 && code == crSizeNS) mode = QStringLiteral("U");
    if (y >= MinHeight - mB && x >= MinWidth - mR && code == crSizeNWSE) mode = QStringLiteral("RD");
    if (y >= MinHeight - mB && x < MinWidth - mR && code == crSizeNESW) mode = QStringLiteral("LD");
    if (y < MinHeight - mB && x < MinWidth - mR && code == crSizeNWSE) mode = QStringLiteral("LU");
    if (x >= MinWidth - mR && y < MinHeight - mB && code == crSizeNESW) mode = QStringLiteral("RU");
    return mode;
}

void TEntriesListFrm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const QString mode = ResizeModeAt(pos);
    // Resizing is tested before moving, since the corner zones reach into the caption band. The
    // mode is kept until the button is released.
    if (!mode.isEmpty()) {
        m_resizeMode = mode;
        return;
    }
    if (pos.x() > Margin && pos.x() < width() - Margin && pos.y() > Margin && pos.y() < CaptionBand) {
        // The window system carries out the move, so mouseMoveEvent has no case for it. The handle
        // is null until a native window exists.
        if (windowHandle()) windowHandle()->startSystemMove();
    }
}

void TEntriesListFrm::mouseMoveEvent(QMouseEvent* event)
{
    const int x = int(event->position().x()), y = int(event->position().y());
    // With the left button up, the move just picks the cursor for the place under the mouse.
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursor(shapeOf(cursorAt(x, y, width(), height(), Margin, Margin, Margin)));
        return;
    }
    // The changes are collected in a copy and applied once at the end, so a corner drag does not
    // resize the window twice.
    QRect r = geometry();
    const int W = r.width(), H = r.height();
    // QRect::setLeft keeps the right edge where it is, so the width changes by the opposite
    // amount. At a width of 400, x = 30 moves the left edge 30 to the right and leaves 370; x = 60
    // would leave 340 and is ignored; x = -20 widens to 420.
    auto moveLeft = [&](int dx) { r.setLeft(r.left() + dx); };
    auto moveTop = [&](int dy) { r.setTop(r.top() + dy); };
    const QString& m = m_resizeMode;
    // This mode stops exactly at the minimum, while the others leave a dimension as it was when
    // the mouse goes past the limit.
    if (m == u"R") r.setWidth(std::max(x, int(MinWidth)));
    else if (m == u"L") { if (W - x >= MinWidth) moveLeft(x); }
    else if (m == u"D") { if (y >= MinHeight) r.setHeight(y); }
    else if (m == u"U") { if (H - y >= MinHeight) moveTop(y); }
    else if (m == u"RD") {
        // The two directions are checked separately, so a corner drag can go on in one after the
        // other has reached its minimum.
        if (x >= MinWidth) r.setWidth(x);
        if (y >= MinHeight) r.setHeight(y);
    } else if (m == u"LU") {
        if (W - x >= MinWidth) moveLeft(x);
        if (H - y >= MinHeight) moveTop(y);
    } else if (m == u"LD") {
        if (y >= MinHeight) r.setHeight(y);
        if (W - x >= MinWidth) moveLeft(x);
    } else if (m == u"RU") {
        if (x >= MinWidth) r.setWidth(x);
        if (H - y >= MinHeight) moveTop(y);
    } else {
        // No resize was started by the press, so the geometry stays as it is.
        return;
    }
    setGeometry(r);
}

void TEntriesListFrm::mouseReleaseEvent(QMouseEvent*) { m_resizeMode.clear(); }

bool TEntriesListFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == closePaintBox) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            // A child without a cursor of its own shows its parent's, which could be a sizing
            // cursor left from the border.
            closePaintBox->setCursor(Qt::ArrowCursor);
            closePaintBox->update();
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The paint box is still handling this event, which is possible because ClosePopup
            // defers the deletion. Returning true keeps the release from reaching the box.
            ClosePopup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
