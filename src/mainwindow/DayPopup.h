#pragma once
// The day popup (EntriesListFrm): a small borderless window listing the
// entries of one desktop day, opened by a double click on the desktop
// calendar. It has its own caption band that moves it, a close button,
// resizing at every border and corner (never below 350 x 200), its commands
// New, Edit, Delete and Mark as Completed, and its grid (a records grid
// without the new-item row). Its size and column layout are kept under
// "EntriesForm".
//
// It lives in the main window's library because its grid is the main
// window's records grid widget.
//
// Closing releases it with deleteLater, never at once: a close requested by
// one of its own handlers (a delete that empties it, or the entry store's
// grid update) leaves the window alive until that handler has returned; the
// handlers stop at once once it is closed.
#include "app/frame/MainWindowParts.h"
#include "app/look/CustomPainting.h"
#include "platform/core/TDateTime.h"
#include "store/EntryViews.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QToolBar;
class TRecordsGrid;
class TSchedulerEvent;
class TPaintBox;

class TEntriesListFrm : public QWidget, public IDayPopupWindow, public IEntryCommands, public IDayPopupView
{
    Q_OBJECT
public:
    explicit TEntriesListFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TEntriesListFrm() override;

    static constexpr int MinWidth = 350;
    static constexpr int MinHeight = 200;
    // Start and End are never narrower (nor than their header words).
    static constexpr int LeastTimeColumnWidth = 64;

    // Lists the events (in the order given) for the day and selects the first row.
    void Fill(TDateTime day, const QList<TSchedulerEvent*>& events);
    bool IsClosed() const { return m_closed; }

    // IDayPopupWindow
    TDateTime ShownDay() const override { return m_shownDay; }
    void ClosePopup() override;
    // IEntryCommands
    void SetRecordCommandsEnabled(bool enabled) override;
    void SetPasteEnabled(bool) override {}
    // IDayPopupView
    const IGridView& GridView() const override;
    int InfoColumn() const override;
    int GridTop() const override;

    // The resize mode a left press at a point of the window's own surface
    // selects ("R", "L", "D", "U", "RD", "LD", "LU", "RU"), or "" for none.
    QString ResizeModeAt(QPoint pos) const;

    void Localize();
    void ApplyLook();

    TRecordsGrid* recordsGrid = nullptr;
    QToolBar* commandsBar = nullptr;
    QAction* newAction = nullptr;
    QAction* editAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* markCompletedAction = nullptr;
    TPaintBox* closePaintBox = nullptr; // the close button

public Q_SLOTS:
    void newEntry();
    void editEntries();
    void deleteEntries();
    void markEntriesCompleted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void layoutControls();
    void fitTimeColumns();
    // The selected rows' entries, read before anything changes.
    QList<struct TGridEventInfo> selectedRows() const;

    TDateTime m_shownDay;
    bool m_closed = false;
    TEntriesListFrame m_frame;
    QString m_resizeMode;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

// The popup while it exists and is not closed; null otherwise.
extern QPointer<TEntriesListFrm> EntriesListFrm;
