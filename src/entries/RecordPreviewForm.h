#pragma once
// The details popup: the note of one entry, read-only, in a small borderless
// window just below the grid row whose Info cell was clicked. It has its own
// title band that moves it, a close icon, resizing at its left, right and
// bottom edges and corners (never below 200 x 70), and it closes on Esc, on
// a press anywhere else in the program, or when another window takes the
// activation after it had it. It takes no mouse or keyboard grab: presses
// outside it are seen through an application event filter, so other
// programs keep their mouse. One exists at a time (RecordPreviewFrm); the
// height the user gives it is kept for the next opening.
#include "app/frame/GlobalPointer.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QTextBrowser;
class QTextDocument;
class TPaintBox;

class TRecordPreviewFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TRecordPreviewFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TRecordPreviewFrm() override;

    static constexpr int MinWidth = 200;
    static constexpr int MinHeight = 70;

    // Loads a stored note (empty: none) into the cleared viewer.
    void LoadNote(const QByteArray& note);
    // True while a long note is being read in the background (see
    // ShowNotePreview); the viewer is empty until then.
    bool NoteLoading() const { return m_loading > 0; }
    // Height of the document with the viewer's margins, at the width the
    // viewer has at the popup's size; measured no further than past limit
    // (what is returned then is only known to exceed it).
    int DocumentHeight(int limit = QWIDGETSIZE_MAX) const;
    void Localize();

    // The edge a press at a point of the window's frame would resize: "R",
    // "L", "D", "RD", "LD"; empty inside.
    QString ResizeModeAt(QPoint pos) const;
    bool Activated() const { return m_activated; }
    // True while one of its own handlers runs (a file dialog, a message box):
    // it is not closed, and so not deleted, until the handler has returned.
    bool RunningHandler() const { return m_handlers > 0; }

    TPaintBox* titlePaintBox = nullptr;     // the band that moves the window
    TPaintBox* separatorPaintBox = nullptr; // under the band
    QLabel* captionLabel = nullptr;
    QLabel* closePicture = nullptr;
    QTextBrowser* noteEdit = nullptr;       // the note, read-only
    QMenu* noteMenu = nullptr;              // its right-click menu

signals:
    // A note read in the background is in the viewer, the popup sized to it.
    void NoteShown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend void ShowNotePreview(const QByteArray& note, QPoint screenPos, int width);
    void FormCreate();
    // Reads the note in a worker thread into a document of its own, set up
    // as the viewer's; the viewer gets it, and the popup its size, when it is
    // read. A later load makes an earlier one's document unwanted.
    void LoadNoteInBackground(const QByteArray& note, QPoint screenPos, int width);
    void TakeNote(QTextDocument* doc, QPoint screenPos, int width);
    // The document the popup is measured by: the one being handed over, or
    // the viewer's own.
    QTextDocument* MeasuredDocument() const;
    // The height of the note's first characters alone at a width.
    qreal StartHeight(int characters, int width) const;
    // Runs a handler that may open a dialog or a message box. A close asked
    // for meanwhile (the activation leaving for the dialog or for another
    // program) waits until the handler returns, and then closes the popup
    // unless it has the activation again.
    void runHandler(const std::function<void()>& handler);

    TGlobalPointer<TRecordPreviewFrm> m_global;
    bool m_activated = false;
    QString m_resizeMode;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
    bool m_moving = false;
    int m_handlers = 0;
    bool m_closeWaiting = false;
    int m_loading = 0;       // the number of the load being waited for; 0: none
    int m_loads = 0;         // loads started
    QTextDocument* m_incoming = nullptr; // being measured before the viewer takes it
};

extern TRecordPreviewFrm* RecordPreviewFrm;

// Opens the popup (created when needed) for the entry whose row has this ID,
// at a screen point below its grid row and as wide as the grid: grown to
// the note and fitted to the screen below the point, or above it when even
// the minimum height does not fit below. Nothing when the row is gone.
void ShowEntryDescriptionPreview(const QString& databaseID, QPoint screenPos, int width);
// The same for a stored note (empty: none) that is already read. A long
// note is read in a worker thread: the popup shows at once, empty, and gets
// the note and its size when it is read (NoteShown), so the program goes on
// answering meanwhile.
void ShowNotePreview(const QByteArray& note, QPoint screenPos, int width);
