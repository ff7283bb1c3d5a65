#include "mainwindow/RecordsGrid.h"

#include "mainwindow/RecordsGridAccessible.h"
#include "platform/ui/TestMarks.h"
#include "store/EntryStoreContext.h"

#include <QAccessible>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QToolTip>

#include <algorithm>

namespace {

using C = TRecordsGridModel;

constexpr int DesignRowHeight = 20;
constexpr int DesignHeaderHeight = 24;

// The grid draws its lines in $A0A0A0 whatever the style says.
class TGridLineStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Table_GridLineColor) return int(ToQColor(GridLineColor).rgb());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

int designWidth(int column)
{
    switch (column) {
    case C::IconColumn: return 20;
    case C::TitleColumn: return 220;
    case C::BeginColumn:
    case C::EndColumn: return 120;
    case C::CompletionColumn: return 40;
    case C::InfoColumn: return 20;
    default: return 0;
    }
}

bool isSizable(int column)
{
    return column == C::TitleColumn || column == C::BeginColumn || column == C::EndColumn;
}

// Only these columns can be sorted by clicking their headers.
bool isSortable(int column) { return isSizable(column) || column == C::CompletionColumn; }

// Test hook: "records grid painted" on stderr once a records grid has first
// painted rows (see TestMarks.h), so a benchmark in another process sees when
// the user sees them.
void markFirstPaintWithRows()
{
    static bool marked = !testmarks::Wanted("records grid painted");
    if (marked) return;
    marked = true;
    testmarks::Write("records grid painted");
}

} // namespace

// --- Header ----------------------------------------------------------------------

TRecordsGridHeader::TRecordsGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void TRecordsGridHeader::SetFixedSectionHeight(int height)
{
    if (height == m_height || height <= 0) return;
    m_height = height;
    updateGeometry();
}

QSize TRecordsGridHeader::sizeHint() const { return QSize(QHeaderView::sizeHint().width(), m_height); }

void TRecordsGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The style leaves its own clip behind; the picture needs the section's.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const QVariant picture = model() ? model()->headerData(logicalIndex, Qt::Horizontal, C::HeaderPictureRole)
                                     : QVariant();
    if (!picture.isValid()) return;
    const QImage image = picture.value<QImage>();
    painter->drawImage(QPoint(rect.left() + (rect.width() - image.width()) / 2,
                              rect.top() + (rect.height() - image.height()) / 2),
                       image);
}

// --- Grid --------------------------------------------------------------------------

TRecordsGrid::TRecordsGrid(QWidget* parent)
    : QTableView(parent), m_model(new TRecordsGridModel(this)), m_delegate(new TRecordsGridDelegate(this)),
      m_header(new TRecordsGridHeader(this)), m_style(new TGridLineStyle)
{
    static const bool accessible = (QAccessible::installFactory(RecordsGridAccessibleFactory), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("recordsGrid"));
    m_style->setParent(this);
    setStyle(m_style);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(m_delegate);
    m_model->SetShownText([this](const QModelIndex& index) {
        m_delegate->SetContext(PaintContext());
        return m_delegate->CellText(index);
    });

    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setDragEnabled(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setMouseTracking(true);

    // White content, black text.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
    viewport()->setAutoFillBackground(true);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(DesignRowHeight);

    m_header->SetFixedSectionHeight(DesignHeaderHeight);
    m_header->setSectionsMovable(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(true);
    m_header->setStretchLastSection(false);
    m_header->setMinimumSectionSize(1);
    m_header->setTextElideMode(Qt::ElideRight);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < C::ColumnCountValue; ++column) {
        if (column >= C::IDColumn) {
            setColumnHidden(column, true);
            continue;
        }
        m_header->setSectionResizeMode(column, isSizable(column) ? QHeaderView::Interactive : QHeaderView::Fixed);
        resizeColumn(column, designWidth(column));
    }
    UpdateSortIndicator();

    m_gridTimer.setInterval(500);
    m_gridTimer.setSingleShot(true);
    connect(&m_gridTimer, &QTimer::timeout, this, &TRecordsGrid::GridTimerTimer);
    m_columnTimer.setInterval(100);
    m_columnTimer.setSingleShot(true);
    connect(&m_columnTimer, &QTimer::timeout, this, &TRecordsGrid::ColumnTimerTimer);

    connect(m_header, &QHeaderView::sectionResized, this, &TRecordsGrid::handleColumnResize);
    connect(m_header, &QHeaderView::sectionMoved, this, &TRecordsGrid::handleColumnMove);
    connect(m_header, &QHeaderView::sectionClicked, this, &TRecordsGrid::HeaderClicked);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT SelectionChanged(); });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &TRecordsGrid::UpdateSortIndicator);
}

TRecordsGrid::~TRecordsGrid()
{
    if (MainGridLayout() == this) SetMainGridLayout(nullptr);
    setStyle(nullptr);
}

void TRecordsGrid::resizeColumn(int column, int width)
{
    const bool was = m_programChange;
    m_programChange = true;
    m_header->resizeSection(column, width);
    m_programChange = was;
}

int TRecordsGrid::MinimumColumnWidth(int column)
{
    switch (column) {
    case C::TitleColumn:
    case C::BeginColumn:
    case C::EndColumn: return 30;
    case C::CompletionColumn: return 40;
    case C::IconColumn:
    case C::InfoColumn: return 20;
    default: return 0;
    }
}

void TRecordsGrid::SetRowFont(const QFont& font)
{
    setFont(font);
    m_header->setFont(font);
    viewport()->update();
}

void TRecordsGrid::SetColumnModes(int startMode, int endMode)
{
    m_startMode = startMode;
    m_endMode = endMode;
    viewport()->update();
}

void TRecordsGrid::SetColumnVisible(int column, bool visible)
{
    if (column < C::TitleColumn || column > C::CompletionColumn) return;
    setColumnHidden(column, !visible);
    DrawGridBackground();
    announceColumnsChanged();
}

void TRecordsGrid::announceColumnsChanged()
{
    if (!QAccessible::isActive()) return;
    QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

void TRecordsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Not QTableView's: its announcement counts the hidden columns and rows.
    QAbstractItemView::currentChanged(current, previous);
    if (!QAccessible::isActive()) return;
    const int child = TRecordsGridAccessible::ChildIndexOf(this, current);
    if (child < 0) return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void TRecordsGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive()) return;
    // The first shown cell of each change, as a screen reader is told of a
    // selection range.
    const auto announce = [this](const QItemSelection& cells, QAccessible::Event type) {
        for (const QModelIndex& index : cells.indexes()) {
            const int child = TRecordsGridAccessible::ChildIndexOf(this, index);
            if (child < 0) continue;
            QAccessibleEvent event(this, type);
            event.setChild(child);
            QAccessible::updateAccessibility(&event);
            return;
        }
    };
    announce(selected, QAccessible::SelectionAdd);
    announce(deselected, QAccessible::SelectionRemove);
}

int TRecordsGrid::GridClientWidth() const { return viewport()->width(); }

QList<int> TRecordsGrid::ShownRecords() const
{
    QList<int> records;
    records.reserve(RecordCount());
    for (int row = 1; row <= RecordCount(); ++row) records << m_model->RecordOfRow(row);
    return records;
}

QList<int> TRecordsGrid::SelectedRecords() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (index.row() != C::NewItemRow) rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<int> records;
    for (int row : rows) records << m_model->RecordOfRow(row);
    return records;
}

int TRecordsGrid::FocusedRecord() const { return m_model->RecordOfRow(currentIndex().row()); }

// --- Column fitting ----------------------------------------------------------------

TGridResizeStep GridResizeStep(bool fitPending, bool minimisedOrMaximised, bool deferredFitRunning, bool timerArmed)
{
    if (fitPending) return TGridResizeStep::Nothing;
    if (!minimisedOrMaximised || deferredFitRunning) return TGridResizeStep::Fit;
    return timerArmed ? TGridResizeStep::BackgroundOnly : TGridResizeStep::BackgroundAndArmTimer;
}

void TRecordsGrid::fitColumnsToWidth()
{
    const QWidget* frame = window();
    const bool minimisedOrMaximised = frame->isMinimized() || frame->isMaximized();
    switch (GridResizeStep(m_gridFitPending, minimisedOrMaximised, m_gridTimerTag == 1, m_gridTimer.isActive())) {
    case TGridResizeStep::Nothing: return;
    case TGridResizeStep::Fit:
        for (int column : {C::TitleColumn, C::BeginColumn, C::EndColumn}) {
            if (isColumnHidden(column)) continue;
            int others = 0;
            for (int c = 0; c < C::ColumnCountValue; ++c)
                if (c != column && !isColumnHidden(c)) others += columnWidth(c);
            const int fill = viewport()->width() - others;
            if (fill >= LeastColumnWidth(column)) {
                resizeColumn(column, fill);
                break;
            }
            resizeColumn(column, LeastColumnWidth(column));
        }
        DrawGridBackground();
        return;
    case TGridResizeStep::BackgroundAndArmTimer:
        DrawGridBackground();
        m_gridTimer.start();
        m_gridTimerTag = 1;
        return;
    case TGridResizeStep::BackgroundOnly: DrawGridBackground(); return;
    }
}

void TRecordsGrid::GridTimerTimer()
{
    m_gridTimer.stop();
    if (!window()->isMinimized()) fitColumnsToWidth();
    m_gridTimerTag = 0;
}

void TRecordsGrid::ColumnTimerTimer()
{
    m_columnTimer.stop();
    fitColumnsToWidth();
}

void TRecordsGrid::handleColumnResize(int column, int /*oldSize*/, int newSize)
{
    if (m_programChange) return;
    // A column is never narrower than its minimum.
    if (newSize < LeastColumnWidth(column)) {
        resizeColumn(column, LeastColumnWidth(column));
        return;
    }
    for (int visual = m_header->visualIndex(column) + 1; visual < m_header->count(); ++visual) {
        const int next = m_header->logicalIndex(visual);
        if (isSizable(next) && !isColumnHidden(next)) {
            DrawGridBackground();
            return;
        }
    }
    // Nothing sizable to its right: refit after the last step of the resize.
    m_columnTimer.stop();
    m_columnTimer.start();
}

void TRecordsGrid::handleColumnMove(int column, int oldVisual, int newVisual)
{
    if (!m_programChange && column == C::IconColumn) {
        // The icon column stays where it is.
        const bool was = m_programChange;
        m_programChange = true;
        m_header->moveSection(newVisual, oldVisual);
        m_programChange = was;
        return;
    }
    DrawGridBackground();
    announceColumnsChanged();
}

// --- Sorting ------------------------------------------------------------------------

void TRecordsGrid::HeaderClicked(int column)
{
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    QList<C::TSortKey> keys = m_model->SortKeys();
    const int at = m_model->SortIndex(column);
    if (isSortable(column)) {
        if (modifiers & Qt::ControlModifier) {
            if (at >= 0) keys.removeAt(at); // the user removes this column from the sort
        } else if (modifiers & Qt::ShiftModifier) {
            if (at >= 0)
                keys[at].Order = keys[at].Order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            else
                keys.append({column, Qt::AscendingOrder});
        } else {
            const Qt::SortOrder order = at == 0 && keys.size() == 1 && keys[0].Order == Qt::AscendingOrder
                                            ? Qt::DescendingOrder
                                            : Qt::AscendingOrder;
            keys = {C::TSortKey{column, order}};
        }
        m_model->SetSortKeys(keys);
    }
    // The header moved its indicator on the click; put back the model's.
    UpdateSortIndicator();
}

void TRecordsGrid::UpdateSortIndicator()
{
    const QList<C::TSortKey> keys = m_model->SortKeys();
    const int section = m_header->sortIndicatorSection();
    const Qt::SortOrder order = m_header->sortIndicatorOrder();
    {
        const QSignalBlocker block(m_header);
        if (keys.isEmpty())
            m_header->setSortIndicator(-1, Qt::AscendingOrder);
        else
            m_header->setSortIndicator(keys.first().Column, keys.first().Order);
    }
    if (m_header->sortIndicatorSection() != section || m_header->sortIndicatorOrder() != order)
        Q_EMIT SortIndicatorChanged();
}

// --- Painting -------------------------------------------------------------------------

TGridPaintContext TRecordsGrid::PaintContext() const
{
    TGridPaintContext context;
    context.StartMode = m_startMode;
    context.EndMode = m_endMode;
    context.Today = Today();
    if (const IDateSelection* navigator = EntryViews().Navigator) {
        const QList<TDateTime> days = navigator->SelectedDays();
        if (days.size() == 1) context.SingleSelectedDay = days.first().Date();
    }
    return context;
}

int TRecordsGrid::LastRowBottom() const
{
    // Every row, the new-item row included, is one data row high.
    return (RecordCount() + 1) * DataRowHeight() + HeaderHeight() - 1;
}

void TRecordsGrid::DrawGridBackground()
{
    if (height() < LastRowBottom()) {
        if (!m_gridLinesBitmap.isNull()) {
            m_gridLinesBitmap = QImage();
            viewport()->update();
        }
        return;
    }
    QList<int> widths;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (!isColumnHidden(column)) widths << columnWidth(column);
    }
    const int top = HeaderHeight() - 1 + DataRowHeight();
    m_gridLinesBitmap = DrawEmptyRowsBitmap(size(), top, DataRowHeight(), widths);
    viewport()->update();
}

void TRecordsGrid::UpdateGridBackground()
{
    if (height() < LastRowBottom()) {
        if (!m_gridLinesBitmap.isNull()) {
            m_gridLinesBitmap = QImage();
            viewport()->update();
        }
        return;
    }
    if (m_gridLinesBitmap.isNull()) DrawGridBackground();
}

void TRecordsGrid::paintEvent(QPaintEvent* event)
{
    m_delegate->SetContext(PaintContext());
    if (!m_gridLinesBitmap.isNull() && verticalScrollBar()->value() == 0) {
        QPainter painter(viewport());
        painter.drawImage(-viewport()->pos(), m_gridLinesBitmap);
    }
    QTableView::paintEvent(event);
    if (m_model->RecordCount() > 0) markFirstPaintWithRows();

    // The new-item row: its text across the whole row.
    const int y = rowViewportPosition(C::NewItemRow);
    if (y + rowHeight(C::NewItemRow) <= 0) return; // scrolled out of sight
    QPainter painter(viewport());
    const QRect row(0, y, viewport()->width(), rowHeight(C::NewItemRow) - 1);
    const bool focused = currentIndex().isValid() && currentIndex().row() == C::NewItemRow;
    painter.fillRect(row, ToQColor(focused ? FocusedCellColor : clWhite));
    painter.setPen(ToQColor(GridLineColor));
    painter.drawLine(row.left(), row.bottom() + 1, row.right(), row.bottom() + 1);
    painter.setPen(ToQColor(clGray));
    painter.drawText(row, Qt::AlignCenter | Qt::TextSingleLine, m_model->NewItemRowText());
}

void TRecordsGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumnsToWidth();
    // Before the first fit the ruled picture still follows the grid's size.
    if (m_gridFitPending) DrawGridBackground();
}

// --- Hints ------------------------------------------------------------------------------

std::optional<QString> TRecordsGrid::CellHint(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid() || index.row() == C::NewItemRow) return std::nullopt;
    const int column = index.column();
    if (column != C::TitleColumn && column != C::BeginColumn && column != C::EndColumn) return std::nullopt;
    m_delegate->SetContext(PaintContext());
    const QString text = m_delegate->CellText(index);
    if (text.isEmpty()) return std::nullopt;
    const TEntryGridRow row = Record(m_model->RecordOfRow(index.row()));
    QFont font = this->font();
    font.setStrikeOut(RowLook(row.Completion, row.End, Today()) == TRowLook::Completed);
    const QRect textRect = TRecordsGridDelegate::TextRect(visualRect(index));
    if (QFontMetrics(font).horizontalAdvance(text) <= textRect.width()) return std::nullopt;
    return text;
}

bool TRecordsGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<QString> hint = CellHint(help->pos())) {
            // One line, however long.
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<p style='white-space:pre'>%1</p>").arg(hint->toHtmlEscaped()),
                               viewport(), visualRect(indexAt(help->pos())));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}

// --- Mouse and keys ---------------------------------------------------------------------

void TRecordsGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (!hit.isValid()) {
        // A click below the rows takes the focus, keeps the selection and
        // leaves the new-item row.
        setFocus(Qt::MouseFocusReason);
        if (currentIndex().isValid() && currentIndex().row() == C::NewItemRow) {
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            viewport()->update();
        }
        return;
    }
    QTableView::mousePressEvent(event);
    const bool plainLeft = event->button() == Qt::LeftButton &&
                           !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    const bool onNewItemRow = currentIndex().isValid() && currentIndex().row() == C::NewItemRow;
    if (plainLeft && (SelectedRowCount() > 0 || onNewItemRow)) ShowInfoPreview();
}

void TRecordsGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // An editor of a removed row goes with it, silently: the view forgets it
    // before hiding it, and its delegate would report the focus leaving to a
    // view that no longer knows it.
    if (!parent.isValid())
        for (int row = start; row <= end; ++row)
            for (int column : {int(C::TitleColumn), int(C::BeginColumn), int(C::EndColumn)}) {
                const QModelIndex index = m_model->index(row, column);
                if (QWidget* editor = indexWidget(index)) editor->removeEventFilter(itemDelegateForIndex(index));
            }
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void TRecordsGrid::focusInEvent(QFocusEvent* event)
{
    const QScopedValueRollback byFocus(m_focusMovesCurrent, true);
    QTableView::focusInEvent(event);
}

void TRecordsGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex hit = indexAt(event->position().toPoint());
    const int record = hit.isValid() ? m_model->RecordOfRow(hit.row()) : -1;
    if (event->button() != Qt::LeftButton) return;
    if (record >= 0)
        Q_EMIT RecordActivated(record);
    else
        Q_EMIT NewEntryRequested();
}

void TRecordsGrid::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (EnterEditsEntries) {
            Q_EMIT EditRequested();
            break;
        }
        const bool onNewItemRow = currentIndex().isValid() && currentIndex().row() == C::NewItemRow;
        if (SelectedRowCount() > 0 || onNewItemRow) ShowInfoPreview();
        break;
    }
    case Qt::Key_Delete: Q_EMIT DeleteRequested(); break;
    case Qt::Key_Insert: Q_EMIT NewEntryRequested(); break;
    default: break;
    }
    QTableView::keyPressEvent(event);
}

void TRecordsGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_recordsMenu) m_recordsMenu->popup(event->globalPos());
    event->accept();
}

std::optional<QPoint> TRecordsGrid::InfoPopupPosition() const
{
    const std::optional<QRect> cell = CellBounds(FocusedRow(), FocusedColumn());
    if (!cell) return std::nullopt;
    return mapToGlobal(QPoint(1, cell->top() + cell->height() + 3));
}

void TRecordsGrid::ShowInfoPreview()
{
    const QModelIndex focused = currentIndex();
    if (!focused.isValid() || focused.column() != C::InfoColumn) return;
    const int record = m_model->RecordOfRow(focused.row());
    if (record < 0 || Record(record).Info != u"Y") return;
    const std::optional<QPoint> at = InfoPopupPosition();
    if (!at) return;
    Q_EMIT InfoCellClicked(record, *at, viewport()->width());
}

// --- IEntriesGrid ----------------------------------------------------------------------------

void TRecordsGrid::BeginUpdate() { m_model->BeginUpdate(); }
void TRecordsGrid::EndUpdate() { m_model->EndUpdate(); }
void TRecordsGrid::DeleteAllRecords() { m_model->DeleteAllRecords(); }
int TRecordsGrid::AppendRecord() { return m_model->AppendRecord(); }
int TRecordsGrid::RecordCount() const { return m_model->RecordCount(); }
void TRecordsGrid::SetRecord(int row, const TEntryGridRow& values) { m_model->SetRecord(row, values); }
TEntryGridRow TRecordsGrid::Record(int row) const { return m_model->Record(row); }
void TRecordsGrid::DeleteRecord(int row) { m_model->DeleteRecord(row); }
void TRecordsGrid::ClearSelection() { clearSelection(); }

void TRecordsGrid::SelectFirstRow()
{
    if (RecordCount() == 0) return;
    const int column = currentIndex().isValid() ? currentIndex().column() : int(C::TitleColumn);
    selectionModel()->setCurrentIndex(m_model->index(1, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TRecordsGrid::FocusRecord(int record)
{
    if (record < 0 || record >= RecordCount()) return;
    const int column = currentIndex().isValid() ? currentIndex().column() : int(C::TitleColumn);
    const QModelIndex index = m_model->index(m_model->RowOfRecord(record), column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

int TRecordsGrid::SelectedRowCount() const { return int(SelectedRecords().size()); }

// --- IGridView ---------------------------------------------------------------------------------

int TRecordsGrid::ColumnCount() const { return C::ColumnCountValue; }
bool TRecordsGrid::IsColumnVisible(int column) const { return !isColumnHidden(column); }
int TRecordsGrid::ColumnWidth(int column) const { return columnWidth(column); }
int TRecordsGrid::FocusedColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
int TRecordsGrid::FocusedRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

std::optional<QRect> TRecordsGrid::CellBounds(int row, int column) const
{
    if (row < 0 || row >= m_model->rowCount() || column < 0 || column >= C::ColumnCountValue ||
        isColumnHidden(column))
        return std::nullopt;
    const QRect rect = visualRect(m_model->index(row, column));
    if (!rect.isValid() || !rect.intersects(viewport()->rect())) return std::nullopt; // scrolled out of sight
    return rect.translated(viewport()->pos());
}

int TRecordsGrid::HeaderHeight() const { return m_header->FixedSectionHeight(); }

void TRecordsGrid::SetHeaderHeight(int height)
{
    m_header->SetFixedSectionHeight(height);
    updateGeometries();
    DrawGridBackground();
}

int TRecordsGrid::DataRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TRecordsGrid::SetDataRowHeight(int height)
{
    if (height <= 0) return;
    verticalHeader()->setDefaultSectionSize(height);
    DrawGridBackground();
}

// --- IGridLayout --------------------------------------------------------------------------------

QStringList TRecordsGrid::ColumnNames() const
{
    QStringList names;
    for (int visual = 0; visual < m_header->count(); ++visual)
        names << C::ComponentName(m_header->logicalIndex(visual));
    return names;
}

int TRecordsGrid::ColumnWidth(const QString& name) const
{
    const int column = C::ColumnOfName(name);
    return column < 0 ? 0 : m_header->sectionSize(column);
}

int TRecordsGrid::ColumnMinWidth(const QString& name) const { return LeastColumnWidth(C::ColumnOfName(name)); }

int TRecordsGrid::LeastColumnWidth(int column) const
{
    return std::max(MinimumColumnWidth(column), m_leastWidths.value(column));
}

void TRecordsGrid::SetLeastColumnWidth(int column, int width)
{
    m_leastWidths[column] = width;
    if (column >= 0 && column < m_header->count() && m_header->sectionSize(column) < LeastColumnWidth(column))
        resizeColumn(column, LeastColumnWidth(column));
}

int TRecordsGrid::ColumnMaxWidth(const QString& name) const
{
    const int column = C::ColumnOfName(name);
    // The fixed picture columns never change their width.
    if (column == C::IconColumn || column == C::InfoColumn) return MinimumColumnWidth(column);
    return MaximumColumnWidth;
}

void TRecordsGrid::SetColumnWidth(const QString& name, int width)
{
    const int column = C::ColumnOfName(name);
    if (column < 0) return;
    resizeColumn(column, std::clamp(width, ColumnMinWidth(name), std::max(ColumnMinWidth(name), ColumnMaxWidth(name))));
}

void TRecordsGrid::MoveColumn(const QString& name, int position)
{
    const int column = C::ColumnOfName(name);
    if (column < 0 || position < 0 || position >= m_header->count()) return;
    const bool was = m_programChange;
    m_programChange = true;
    m_header->moveSection(m_header->visualIndex(column), position);
    m_programChange = was;
    DrawGridBackground();
}

QList<TGridSortItem> TRecordsGrid::SortColumns() const
{
    QList<TGridSortItem> items;
    for (const C::TSortKey& key : m_model->SortKeys())
        items.append({C::ComponentName(key.Column), key.Order == Qt::DescendingOrder});
    return items;
}

void TRecordsGrid::SetSortColumns(const QList<TGridSortItem>& sort)
{
    QList<C::TSortKey> keys;
    for (const TGridSortItem& item : sort) {
        const int column = C::ColumnOfName(item.Name);
        if (column >= 0) keys.append({column, item.Descending ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    m_model->SetSortKeys(keys);
    UpdateSortIndicator();
}
