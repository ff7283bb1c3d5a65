#include "mainwindow/DayPopup.h"

#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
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
#include "platform/ui/PaintBox.h"
#include "store/EntryCommands.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/OpenEntryEditors.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QWindow>

QPointer<TEntriesListFrm> EntriesListFrm;

namespace {

constexpr int CaptionBand = 21;
constexpr int Margin = 4;
constexpr int DesignWidth = 350;
constexpr int DesignHeight = 229;
const QString SizeKey = QStringLiteral("EntriesForm");

enum TCursorCode { crDefault = 0, crSizeWE = -9, crSizeNS = -7, crSizeNESW = -6, crSizeNWSE = -8 };

// The sizing cursor of a point of the window's own surface.
int cursorAt(int x, int y, int w, int h, int mL, int mR, int mB)
{
    int code = crDefault;
    if ((x >= w - mR && x <= w) || (x >= 0 && x <= mL)) code = crSizeWE;
    if ((y >= h - mB && y <= h) || y < mB) code = crSizeNS;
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
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    setMinimumSize(MinWidth, MinHeight);
    resize(DesignWidth, DesignHeight);
    setMouseTracking(true);

    auto command = [this](const char* name) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    dxBarButtonNew = command("dxBarButtonNew");
    dxBarButtonEdit = command("dxBarButtonEdit");
    dxBarButtonDelete = command("dxBarButtonDelete");
    dxBarButtonMarkCompleted = command("dxBarButtonMarkCompleted");
    connect(dxBarButtonNew, &QAction::triggered, this, &TEntriesListFrm::dxBarButtonNewClick);
    connect(dxBarButtonEdit, &QAction::triggered, this, &TEntriesListFrm::dxBarButtonEditClick);
    connect(dxBarButtonDelete, &QAction::triggered, this, &TEntriesListFrm::dxBarButtonDeleteClick);
    connect(dxBarButtonMarkCompleted, &QAction::triggered, this, &TEntriesListFrm::dxBarButtonMarkCompletedClick);

    dxBarDockControl1 = new QToolBar(this);
    dxBarDockControl1->setObjectName(QStringLiteral("dxBarDockControl1"));
    dxBarDockControl1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dxBarDockControl1->addAction(dxBarButtonNew);
    dxBarDockControl1->addAction(dxBarButtonEdit);
    dxBarDockControl1->addAction(dxBarButtonDelete);
    dxBarDockControl1->addSeparator();
    dxBarDockControl1->addAction(dxBarButtonMarkCompleted);

    cxGrid1 = new TRecordsGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The day popup's grid has no new-item row.
    auto hideNewItemRow = [this] { cxGrid1->setRowHidden(TRecordsGridModel::NewItemRow, true); };
    connect(&cxGrid1->Model(), &QAbstractItemModel::modelReset, this, hideNewItemRow);
    connect(&cxGrid1->Model(), &QAbstractItemModel::layoutChanged, this, hideNewItemRow);
    connect(&cxGrid1->Model(), &QAbstractItemModel::rowsInserted, this, hideNewItemRow);
    hideNewItemRow();
    connect(cxGrid1, &TRecordsGrid::SelectionChanged, this, [] { UpdateEntriesListButtons(); });
    connect(cxGrid1, &TRecordsGrid::RecordActivated, this, &TEntriesListFrm::dxBarButtonEditClick);
    connect(cxGrid1, &TRecordsGrid::NewEntryRequested, this, &TEntriesListFrm::dxBarButtonNewClick);
    cxGrid1->EnterEditsEntries = true;
    connect(cxGrid1, &TRecordsGrid::EditRequested, this, [this] {
        if (dxBarButtonEdit->isEnabled()) dxBarButtonEditClick();
    });
    connect(cxGrid1, &TRecordsGrid::DeleteRequested, this, [this] {
        if (dxBarButtonDelete->isEnabled()) dxBarButtonDeleteClick();
    });
    connect(cxGrid1, &TRecordsGrid::InfoCellClicked, this, [this](int record, QPoint screenPos, int width) {
        ShowEntryDescriptionPreview(cxGrid1->Record(record).DatabaseID, screenPos, width);
    });

    PaintBox1 = new TPaintBox(this);
    PaintBox1->setFixedSize(15, 15);
    PaintBox1->OnPaint = [this](TPaintBox& box, QPainter& canvas) {
        DrawEntriesListCloseButton(canvas, box, &m_frame, box.underMouse(), false);
    };
    PaintBox1->installEventFilter(this);
    FormCreate();
}

TEntriesListFrm::~TEntriesListFrm()
{
    if (!m_closed) FormClose();
}

void TEntriesListFrm::FormCreate()
{
    ApplyLook();
    TRegistry reg;
    if (reg.OpenKey(ProductSubKey(SizeKey), true)) {
        const std::optional<qint32> w = reg.TryReadInteger(QStringLiteral("Width"));
        const std::optional<qint32> h = reg.TryReadInteger(QStringLiteral("Height"));
        resize(w ? std::max(*w, int(MinWidth)) : width(), h ? std::max(*h, int(MinHeight)) : height());
    }
    if (OptionsFrm) {
        const auto& values = OptionsFrm->Values;
        cxGrid1->SetColumnVisible(TRecordsGridModel::BeginColumn, values.Column1);
        cxGrid1->SetColumnVisible(TRecordsGridModel::EndColumn, values.Column2);
        cxGrid1->SetColumnVisible(TRecordsGridModel::CompletionColumn, values.Column3);
        cxGrid1->SetColumnModes(values.Column1Mode.ItemIndex(), values.Column2Mode.ItemIndex());
    }
    LoadGridColumns(false);

    EntryViews().DayPopupGrid = cxGrid1;
    EntryViews().DayPopupCommands = this;
    EntryViews().DayPopup = this;
    EntriesListFrm = this;
    Localize();
    layoutControls();
}

void TEntriesListFrm::ApplyLook()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(PaletteFormColor));
    setPalette(p);
    setAutoFillBackground(true);
    if (isVisible()) update();
}

void TEntriesListFrm::Localize()
{
    const QString toolbars = QStringLiteral("Toolbars");
    setWindowTitle(Translate(QStringLiteral("Options"), QStringLiteral("Records list"), QStringLiteral("Records list")));
    dxBarButtonNew->setText(Translate(toolbars, QStringLiteral("New"), QStringLiteral("New")));
    dxBarButtonEdit->setText(Translate(toolbars, QStringLiteral("Edit"), QStringLiteral("Edit")));
    dxBarButtonDelete->setText(Translate(toolbars, QStringLiteral("Delete"), QStringLiteral("Delete")));
    dxBarButtonMarkCompleted->setText(
        Translate(toolbars, QStringLiteral("Mark as Completed"), QStringLiteral("Mark as Completed")));
    // The list's headers, as the main window's grid has them.
    cxGrid1->Model().SetCaption(TRecordsGridModel::TitleColumn, Translate(TText::GridTitle));
    cxGrid1->Model().SetCaption(TRecordsGridModel::BeginColumn, Translate(TText::GridStart));
    cxGrid1->Model().SetCaption(TRecordsGridModel::EndColumn, Translate(TText::GridEnd));
    m_frame.Caption = windowTitle();
    update();
}

void TEntriesListFrm::layoutControls()
{
    m_frame.Size = size();
    m_frame.CaptionHeight = CaptionBand;
    m_frame.Caption = windowTitle();
    const int mL = m_frame.GridMargins.left() > 0 ? m_frame.GridMargins.left() : Margin;
    const int mR = m_frame.GridMargins.right() > 0 ? m_frame.GridMargins.right() : Margin;
    const int mB = m_frame.GridMargins.bottom() > 0 ? m_frame.GridMargins.bottom() : Margin;
    const int barHeight = dxBarDockControl1->sizeHint().height();
    dxBarDockControl1->setGeometry(mL, CaptionBand, width() - mL - mR, barHeight);
    cxGrid1->setGeometry(mL, CaptionBand + barHeight, width() - mL - mR, height() - CaptionBand - barHeight - mB);
    PaintBox1->move(width() - mR - PaintBox1->width(), (CaptionBand - PaintBox1->height()) / 2 + 1);
    PaintBox1->raise();
}

void TEntriesListFrm::Fill(TDateTime day, const QList<TSchedulerEvent*>& events)
{
    m_shownDay = day.DateOnly();
    cxGrid1->BeginUpdate();
    cxGrid1->DeleteAllRecords();
    for (TSchedulerEvent* event : events) AddEntryGridRow(cxGrid1->AppendRecord(), *event, true);
    cxGrid1->EndUpdate();
    cxGrid1->setRowHidden(TRecordsGridModel::NewItemRow, true);
    if (cxGrid1->RecordCount() > 0) {
        cxGrid1->ClearSelection();
        cxGrid1->SelectFirstRow();
        cxGrid1->setFocus();
    }
    UpdateEntriesListButtons();
}

void TEntriesListFrm::ClosePopup()
{
    if (m_closed) return;
    FormClose();
    hide();
    // Never at once: the handler that asked may still be running.
    deleteLater();
}

void TEntriesListFrm::FormClose()
{
    m_closed = true;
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
    dxBarButtonEdit->setEnabled(enabled);
    dxBarButtonDelete->setEnabled(enabled);
    dxBarButtonMarkCompleted->setEnabled(enabled);
}

const IGridView& TEntriesListFrm::GridView() const { return *cxGrid1; }
int TEntriesListFrm::InfoColumn() const { return TRecordsGridModel::InfoColumn; }
int TEntriesListFrm::GridTop() const { return cxGrid1->y(); }

QList<TGridEventInfo> TEntriesListFrm::selectedRows() const
{
    QList<TGridEventInfo> rows;
    for (int record : cxGrid1->SelectedRecords()) rows << GridEventInfoOf(cxGrid1->Record(record));
    return rows;
}

// --- Commands ------------------------------------------------------------------------

void TEntriesListFrm::dxBarButtonNewClick()
{
    if (m_closed) return;
    const TDateTime day = m_shownDay;
    ClosePopup();
    NewEntryForDate(day);
}

void TEntriesListFrm::dxBarButtonEditClick()
{
    if (m_closed) return;
    const QList<TGridEventInfo> rows = selectedRows();
    if (rows.isEmpty()) {
        dxBarButtonNewClick();
        return;
    }
    const TDateTime day = m_shownDay;
    ClosePopup();
    for (const TGridEventInfo& row : rows) {
        TSchedulerEventList list;
        if (TSchedulerEvent* event = FindGridEvent(row, day, day, list)) OpenEntryEditor(*event);
    }
}

void TEntriesListFrm::dxBarButtonDeleteClick()
{
    if (m_closed) return;
    const QList<TGridEventInfo> rows = selectedRows();
    if (rows.isEmpty()) return;
    QPointer<TEntriesListFrm> self(this);
    if (OptionsFrm && OptionsFrm->Values.DeleteConfirmation && !ConfirmEntryDeletion(this)) return;
    if (!self || m_closed) return;
    const TDateTime day = m_shownDay;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        TSchedulerEventList list;
        if (TSchedulerEvent* event = FindGridEvent(rows[i], day, day, list)) DeleteEntry(*event, true);
        if (!self) return;
    }
    if (!m_closed) {
        if (cxGrid1->RecordCount() == 0) {
            ClosePopup();
        } else {
            cxGrid1->ClearSelection();
            cxGrid1->SelectFirstRow();
            cxGrid1->setFocus();
        }
    }
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), true, false);
}

void TEntriesListFrm::dxBarButtonMarkCompletedClick()
{
    if (m_closed) return;
    const QList<TGridEventInfo> rows = selectedRows();
    const TDateTime day = m_shownDay;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        TSchedulerEventList list;
        if (TSchedulerEvent* event = FindGridEvent(rows[i], day, day, list)) ToggleEntryCompleted(*event);
    }
}

// --- Frame ------------------------------------------------------------------------------

void TEntriesListFrm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_frame.Size = size();
    m_frame.CaptionHeight = CaptionBand;
    m_frame.Caption = windowTitle();
    DrawEntriesListFrame(painter, m_frame);
}

void TEntriesListFrm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
    update();
}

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
    if (!mode.isEmpty()) {
        m_resizeMode = mode;
        return;
    }
    if (pos.x() > Margin && pos.x() < width() - Margin && pos.y() > Margin && pos.y() < CaptionBand) {
        if (windowHandle()) windowHandle()->startSystemMove();
    }
}

void TEntriesListFrm::mouseMoveEvent(QMouseEvent* event)
{
    const int x = int(event->position().x()), y = int(event->position().y());
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursor(shapeOf(cursorAt(x, y, width(), height(), Margin, Margin, Margin)));
        return;
    }
    QRect r = geometry();
    const int W = r.width(), H = r.height();
    auto moveLeft = [&](int dx) { r.setLeft(r.left() + dx); };
    auto moveTop = [&](int dy) { r.setTop(r.top() + dy); };
    const QString& m = m_resizeMode;
    if (m == u"R") r.setWidth(std::max(x, int(MinWidth)));
    else if (m == u"L") { if (W - x >= MinWidth) moveLeft(x); }
    else if (m == u"D") { if (y >= MinHeight) r.setHeight(y); }
    else if (m == u"U") { if (H - y >= MinHeight) moveTop(y); }
    else if (m == u"RD") {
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
        return;
    }
    setGeometry(r);
}

void TEntriesListFrm::mouseReleaseEvent(QMouseEvent*) { m_resizeMode.clear(); }

bool TEntriesListFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PaintBox1) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            PaintBox1->setCursor(Qt::ArrowCursor);
            PaintBox1->update();
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ClosePopup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
