#include "entries/RecordPreviewForm.h"

#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/CustomPainting.h"
#include "app/settings/RegistryFunctions.h"
#include "platform/database/Database.h"
#include "platform/notes/LongParagraphs.h"
#include "platform/notes/NoteStream.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/TestMarks.h"
#include "richtext/RichTextViewerServices.h"
#include "store/CalendarRows.h"
#include "store/EntryStoreContext.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QMimeData>
#include <QTextDocumentWriter>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextDocument>
#include <QThread>
#include <QWindow>

#include <memory>
#include <utility>

TRecordPreviewFrm* RecordPreviewFrm = nullptr;

namespace {

int g_keptHeight = 0; // the height the user gave it last; 0: the design's

constexpr int PreviewDesignWidth = 434;
constexpr int PreviewDesignHeight = 102;
constexpr int BandHeight = 18;
constexpr int ViewerTop = 24;
constexpr int Edge = 4;
constexpr int Corner = 10;

// The viewer: a long note's paragraphs may be cut into pieces for showing
// (LongParagraphs.h); what is copied or dragged out holds them whole.
class NoteViewer : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        if (!HasCutParagraphs(*document())) return QTextBrowser::createMimeDataFromSelection();
        QTextDocument whole;
        whole.setPageSize(QSizeF(0, 0)); // written out, never laid out
        QTextCursor(&whole).insertFragment(textCursor().selection());
        JoinCutParagraphs(whole);
        // The forms Qt's own viewer gives.
        const QTextDocumentFragment joined(&whole);
        auto* data = new QMimeData;
        data->setHtml(joined.toHtml());
        QBuffer odf;
        if (QTextDocumentWriter(&odf, "ODF").write(joined))
            data->setData(QStringLiteral("application/vnd.oasis.opendocument.text"), odf.data());
        data->setText(joined.toPlainText());
        return data;
    }
};

} // namespace

TRecordPreviewFrm::TRecordPreviewFrm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_global(RecordPreviewFrm, this)
{
    setObjectName(QStringLiteral("RecordPreviewFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setMinimumSize(MinWidth, MinHeight);
    resize(PreviewDesignWidth, PreviewDesignHeight);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xFA, 0xFA, 0xFA));
    setPalette(p);
    setAutoFillBackground(true);

    // The title band (caption, close icon), a line, and the note below with
    // a margin at its sides and bottom, which is where the edges resize.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 5);
    column->setSpacing(0);
    titlePaintBox = new TPaintBox(this);
    titlePaintBox->OnPaint = [](TPaintBox& box, QPainter& canvas) { DrawPreviewHeaderGradient(canvas, box); };
    titlePaintBox->setMinimumHeight(BandHeight);
    auto* band = new QHBoxLayout(titlePaintBox);
    band->setContentsMargins(28, 0, 3, 0);
    captionLabel = new QLabel(titlePaintBox);
    closePicture = new QLabel(titlePaintBox);
    closePicture->setPixmap(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16, 16));
    closePicture->setCursor(Qt::ArrowCursor);
    band->addWidget(captionLabel, 1, Qt::AlignVCenter);
    band->addWidget(closePicture, 0, Qt::AlignVCenter);
    column->addWidget(titlePaintBox);
    separatorPaintBox = new TPaintBox(this);
    separatorPaintBox->OnPaint = [](TPaintBox& box, QPainter& canvas) { DrawPreviewFooterGradient(canvas, box); };
    separatorPaintBox->setFixedHeight(1);
    column->addWidget(separatorPaintBox);
    noteEdit = new NoteViewer(this);
    noteEdit->setFrameShape(QFrame::NoFrame);
    noteEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there: a bar that came and went would lay a long note out a
    // second time at the other width.
    noteEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    noteEdit->setOpenLinks(false);
    auto* viewer = new QVBoxLayout;
    viewer->setContentsMargins(4, ViewerTop - BandHeight - 2, 4, 0);
    viewer->addWidget(noteEdit);
    column->addLayout(viewer, 1);
    noteEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    // Ctrl+click follows a link. Queued: opening may ask first, and the
    // question must not run inside the viewer's mouse release.
    connect(noteEdit, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (!(QApplication::keyboardModifiers() & Qt::ControlModifier)) return;
        QMetaObject::invokeMethod(
            this, [this, target = url.toString()] { runHandler([this, target] { OpenDocument(target, QString(), this); }); },
            Qt::QueuedConnection);
    });

    noteMenu = new QMenu(this);
    QAction* copy = noteMenu->addAction(QString(), QKeySequence::Copy);
    copy->setObjectName(QStringLiteral("dxBarButtonRTFCopy"));
    noteMenu->addSeparator();
    QAction* saveToFile = noteMenu->addAction(QString());
    saveToFile->setObjectName(QStringLiteral("dxBarButtonRTFSaveToFile"));
    QAction* savePicture = noteMenu->addAction(QString());
    savePicture->setObjectName(QStringLiteral("dxBarButtonRTFSavePicture"));
    QAction* saveBackground = noteMenu->addAction(QString());
    saveBackground->setObjectName(QStringLiteral("dxBarButtonSaveBackground"));
    noteMenu->addSeparator();
    QAction* selectAll = noteMenu->addAction(QString(), QKeySequence::SelectAll);
    selectAll->setObjectName(QStringLiteral("dxBarButtonRTFSelectAll"));
    OnCommand(copy, this, [this] { CopySelection(noteEdit); });
    OnCommand(selectAll, this, [this] { SelectAllText(noteEdit); });
    OnCommand(saveToFile, this, [this] { runHandler([this] { SaveViewerText(noteEdit); }); });
    OnCommand(savePicture, this, [this] { runHandler([this] { SavePictureAs(noteEdit); }); });
    OnCommand(saveBackground, this,
            [this] { runHandler([this] { SaveBackgroundAs(noteEdit); }); });
    connect(noteEdit, &QWidget::customContextMenuRequested, this,
            [this, copy, saveToFile, savePicture, saveBackground](QPoint pos) {
                ViewerMouseDown(noteEdit, pos);
                UpdateViewerPopup(noteEdit, saveToFile, saveBackground, savePicture, copy);
                noteMenu->popup(noteEdit->viewport()->mapToGlobal(pos));
            });

    for (QWidget* band : {static_cast<QWidget*>(titlePaintBox), static_cast<QWidget*>(captionLabel)})
        band->installEventFilter(this);
    closePicture->installEventFilter(this);
    FormCreate();
}

TRecordPreviewFrm::~TRecordPreviewFrm() { qApp->removeEventFilter(this); }

void TRecordPreviewFrm::FormCreate() { Localize(); }

void TRecordPreviewFrm::runHandler(const std::function<void()>& handler)
{
    ++m_handlers;
    handler();
    --m_handlers;
    if (m_handlers > 0 || !m_closeWaiting) return;
    m_closeWaiting = false;
    // Deferred like the deactivation itself: the activation may still be
    // on its way back from the dialog.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isActiveWindow()) close();
        },
        Qt::QueuedConnection);
}

void TRecordPreviewFrm::Localize()
{
    setWindowTitle(Translate(QStringLiteral("Common"), QStringLiteral("Details"), QStringLiteral("Details")));
    captionLabel->setText(windowTitle());
    closePicture->setToolTip(Translate(QStringLiteral("Buttons"), QStringLiteral("Close"), QStringLiteral("Close")));
    const auto item = [this](const char* name, const char* key, bool ellipsis) {
        QAction* a = noteMenu->findChild<QAction*>(QString::fromLatin1(name));
        const QString text = Translate(QStringLiteral("Text Editor Toolbars"), QString::fromLatin1(key), QString::fromLatin1(key));
        if (a) a->setText(ellipsis ? EnsureEllipsis(text) : text);
    };
    item("dxBarButtonRTFCopy", "Copy", false);
    item("dxBarButtonRTFSaveToFile", "Save To File", true);
    item("dxBarButtonRTFSavePicture", "Save Picture As", true);
    item("dxBarButtonSaveBackground", "Save Background As", true);
    item("dxBarButtonRTFSelectAll", "Select All", false);
}

void TRecordPreviewFrm::LoadNote(const QByteArray& note)
{
    noteEdit->clear();
    // Laid out once, at the viewer's width (DocumentHeight), not first at
    // whatever width the viewer had.
    // Its style and font are settled first: a font that changed later would
    // lay the note out again.
    if (!isVisible()) {
        noteEdit->ensurePolished();
        noteEdit->document()->setPageSize(QSizeF(0, 0));
    }
    // A damaged note shows as an empty one.
    if (!note.isEmpty() && !ReadNoteStream(note, *noteEdit->document())) noteEdit->clear();
    CutLongParagraphs(*noteEdit->document());
    // It opens at its start: the reading left the viewer's caret at the end,
    // where the first showing would scroll to.
    noteEdit->setTextCursor(QTextCursor(noteEdit->document()));
}

int TRecordPreviewFrm::DocumentHeight(int limit) const
{
    QTextDocument* doc = MeasuredDocument();
    // At the width the viewer will have: before the popup shows, the
    // viewport has not been placed yet and is far narrower, and a long note
    // laid out at that width took many times as many lines.
    const int width = noteEdit->maximumViewportSize().width();
    const int margins = noteEdit->contentsMargins().top() + noteEdit->contentsMargins().bottom();
    // A long note is judged by its start first: the viewer lays the whole
    // note out when it shows, and laying out megabytes once more only to
    // learn that they are taller than the screen doubled the wait.
    constexpr int FirstPart = 16 * 1024;
    for (int part = FirstPart; part < doc->characterCount(); part *= 2)
        if (const int height = int(StartHeight(part, width)) + margins; height > limit) return height;
    // Measured without the viewer following every step of the layout (for
    // a note of megabytes that following cost more than the layout); the
    // viewer takes the size when it shows.
    const QSignalBlocker quiet(doc->documentLayout());
    doc->setTextWidth(width);
    return int(doc->size().height()) + margins;
}

qreal TRecordPreviewFrm::StartHeight(int characters, int width) const
{
    // The start alone, in a document set up as the note's: never taller
    // than it is within the whole note.
    QTextDocument* doc = MeasuredDocument();
    QTextCursor start(doc);
    start.setPosition(characters, QTextCursor::KeepAnchor);
    QTextDocument scratch;
    scratch.setDefaultFont(doc->defaultFont());
    scratch.setDefaultTextOption(doc->defaultTextOption());
    scratch.setDocumentMargin(doc->documentMargin());
    scratch.rootFrame()->setFrameFormat(doc->rootFrame()->frameFormat());
    scratch.setTextWidth(width);
    QTextCursor(&scratch).insertFragment(QTextDocumentFragment(start));
    return scratch.size().height();
}

QString TRecordPreviewFrm::ResizeModeAt(QPoint pos) const
{
    const int w = width(), h = height(), x = pos.x(), y = pos.y();
    QString mode;
    if ((x >= w - Edge && x <= w) || (x >= 0 && x <= Edge)) {
        if (y > separatorPaintBox->geometry().bottom()) mode = x >= noteEdit->geometry().right() ? QStringLiteral("R")
                                                                                            : QStringLiteral("L");
    }
    if (y >= h - Edge && y <= h) mode = QStringLiteral("D");
    if (y > h - Corner && x < Corner) mode = QStringLiteral("LD");
    if (x > w - Corner && y > h - Corner) mode = QStringLiteral("RD");
    return mode;
}

void TRecordPreviewFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Localize();
    m_activated = false;
    // Presses anywhere else in the program close it; no grab is taken.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

void TRecordPreviewFrm::closeEvent(QCloseEvent* event)
{
    if (RunningHandler()) {
        // Closing deletes it, and its dialog or message box is still running.
        m_closeWaiting = true;
        event->ignore();
        return;
    }
    qApp->removeEventFilter(this);
    // Released on close: the next opening makes a new one.
    if (RecordPreviewFrm == this) RecordPreviewFrm = nullptr;
    QWidget::closeEvent(event);
}

bool TRecordPreviewFrm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        m_activated = true;
    } else if (event->type() == QEvent::WindowDeactivate && m_activated) {
        // Deferred: the window that takes the activation is still being set.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

bool TRecordPreviewFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Presses in its own dialogs and message boxes are theirs.
    if (RunningHandler()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() != this && widget->window() != noteMenu) {
            close();
            return false;
        }
        if (watched == closePicture && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            close();
            return true;
        }
        if ((watched == titlePaintBox || watched == captionLabel) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The band moves the window.
            if (windowHandle() && windowHandle()->startSystemMove()) return true;
            m_moving = true;
            m_pressGlobal = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            m_pressGeometry = geometry();
            return true;
        }
    } else if (m_moving && event->type() == QEvent::MouseMove) {
        move(m_pressGeometry.topLeft() + static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_pressGlobal);
        return true;
    } else if (m_moving && event->type() == QEvent::MouseButtonRelease) {
        m_moving = false;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TRecordPreviewFrm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        OpenHelp(1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TRecordPreviewFrm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_resizeMode = ResizeModeAt(event->position().toPoint());
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = geometry();
}

void TRecordPreviewFrm::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_resizeMode.isEmpty()) {
        const QString mode = ResizeModeAt(event->position().toPoint());
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (mode == u"R" || mode == u"L") shape = Qt::SizeHorCursor;
        else if (mode == u"D") shape = Qt::SizeVerCursor;
        else if (mode == u"LD") shape = Qt::SizeBDiagCursor;
        else if (mode == u"RD") shape = Qt::SizeFDiagCursor;
        setCursor(shape);
        return;
    }
    const QPoint d = event->globalPosition().toPoint() - m_pressGlobal;
    QRect r = m_pressGeometry;
    if (m_resizeMode.contains(u'R')) r.setWidth(std::max(MinWidth, m_pressGeometry.width() + d.x()));
    if (m_resizeMode.contains(u'L') && m_pressGeometry.width() - d.x() >= MinWidth) r.setLeft(m_pressGeometry.left() + d.x());
    if (m_resizeMode.contains(u'D')) r.setHeight(std::max(MinHeight, m_pressGeometry.height() + d.y()));
    setGeometry(r);
}

void TRecordPreviewFrm::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_resizeMode.isEmpty()) g_keptHeight = height();
    m_resizeMode.clear();
}

void TRecordPreviewFrm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShowEntryDescriptionPreview(const QString& databaseID, QPoint screenPos, int width)
{
    const std::optional<int64_t> id = calendarrows::RowIdOf(databaseID);
    if (!id) return;
    QByteArray note;
    try {
        Query query = EntryDatabase().Prepare(QStringLiteral("SELECT Description FROM Calendar WHERE ID = ?1"));
        query.Bind(1, *id);
        if (!query.Next()) return;
        note = query.Value(0).AsBlob();
    } catch (const std::exception&) {
        return;
    }
    ShowNotePreview(note, screenPos, width);
}

namespace {

// Grows the popup to its note (fitted to the screen below the point, or
// above it when even the minimum height does not fit below) and shows it.
void placeAndShow(TRecordPreviewFrm* popup, QPoint screenPos, int width)
{
    int x = screenPos.x(), y = screenPos.y();
    const QScreen* screen = QGuiApplication::screenAt(screenPos);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const int viewerHeight = popup->noteEdit->height();
    // Never taller than the screen: measured no further than that.
    const int limit = viewerHeight + (screen ? screen->geometry().height() : QWIDGETSIZE_MAX / 2);
    const int extra = std::max(0, popup->DocumentHeight(limit) - viewerHeight);
    int height = popup->height() + extra;
    if (extra > 0) {
        const int screenBottom = screen ? screen->geometry().bottom() + 1 : y + height;
        const int screenTop = screen ? screen->geometry().top() : 0;
        const int below = screenBottom - y;
        if (height > below && TRecordPreviewFrm::MinHeight < below) {
            height = below;
        } else if (height > below) {
            // Above the row, never above the top of the screen.
            const int top = y - height;
            if (top < screenTop) {
                height = y - screenTop;
                y = screenTop;
            } else {
                y = top;
            }
        }
    }
    popup->setGeometry(x, y, std::max(width, int(TRecordPreviewFrm::MinWidth)),
                       std::max(height, int(TRecordPreviewFrm::MinHeight)));
    popup->show();
    popup->raise();
}

// A note this long is read in a worker thread: read on the spot, a note of
// megabytes held the program still for seconds.
constexpr qsizetype BackgroundNoteSize = 1 << 20;

// The loads still running; waited for when the application ends, so that no
// worker outlives it.
QList<QThread*>& runningLoads()
{
    static QList<QThread*> loads;
    return loads;
}

void waitForLoads()
{
    // A load's end deletes its thread through the event loop, which has
    // ended: the remaining ones are waited for and deleted here.
    for (QThread* thread : std::exchange(runningLoads(), {})) {
        thread->wait();
        delete thread;
    }
}

} // namespace

QTextDocument* TRecordPreviewFrm::MeasuredDocument() const
{
    return m_incoming ? m_incoming : noteEdit->document();
}

void TRecordPreviewFrm::LoadNoteInBackground(const QByteArray& note, QPoint screenPos, int width)
{
    noteEdit->clear();
    noteEdit->viewport()->setCursor(Qt::BusyCursor);
    const int load = m_loading = ++m_loads;
    // Set up as the viewer's own document, with no page size: nothing is laid
    // out before the viewer has it.
    noteEdit->ensurePolished();
    const QTextDocument* own = noteEdit->document();
    struct Job
    {
        QByteArray note;
        QFont font;
        QTextOption option;
        qreal margin = 0;
        QThread* target = nullptr;
        std::unique_ptr<QTextDocument> doc; // read, and living in the target thread
    };
    auto job = std::make_shared<Job>(Job{note, own->defaultFont(), own->defaultTextOption(), own->documentMargin(),
                                         QThread::currentThread(), nullptr});
    QThread* thread = QThread::create([job] {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(job->font);
        doc->setDefaultTextOption(job->option);
        doc->setDocumentMargin(job->margin);
        doc->setPageSize(QSizeF(0, 0));
        // A damaged note shows as an empty one.
        if (!ReadNoteStream(job->note, *doc)) doc->clear();
        job->note = QByteArray();
        CutLongParagraphs(*doc);
        doc->moveToThread(job->target);
        job->doc = std::move(doc);
    });
    if (runningLoads().isEmpty()) {
        static const bool registered = [] {
            qAddPostRoutine(waitForLoads);
            return true;
        }();
        Q_UNUSED(registered);
    }
    runningLoads().append(thread);
    // The popup takes the document when it still waits for this load; the
    // thread's own handler, after it, deletes what was not taken.
    connect(thread, &QThread::finished, this, [this, job, load, screenPos, width] {
        if (m_loading != load || !job->doc) return;
        m_loading = 0;
        TakeNote(job->doc.release(), screenPos, width);
    });
    QObject::connect(thread, &QThread::finished, thread, [job, thread] {
        job->doc.reset();
        runningLoads().removeOne(thread);
        thread->deleteLater();
    });
    thread->start();
}

void TRecordPreviewFrm::TakeNote(QTextDocument* doc, QPoint screenPos, int width)
{
    noteEdit->viewport()->unsetCursor();
    // Measured and sized before the viewer has it: each new viewer width lays
    // the note out again.
    m_incoming = doc;
    placeAndShow(this, screenPos, width);
    m_incoming = nullptr;
    // The viewer deletes the document it made itself; an earlier note's is ours.
    QTextDocument* const earlier = noteEdit->document()->parent() == noteEdit ? noteEdit->document() : nullptr;
    doc->setParent(noteEdit);
    // The viewer sets its wrapping on a document it takes: the note's own
    // (anywhere, for a word too long for a line) is kept.
    noteEdit->setWordWrapMode(doc->defaultTextOption().wrapMode());
    noteEdit->setDocument(doc);
    if (earlier) earlier->deleteLater();
    noteEdit->setTextCursor(QTextCursor(doc));
    testmarks::AfterNextPaint(noteEdit->viewport(), "note preview painted");
    emit NoteShown();
}

void ShowNotePreview(const QByteArray& note, QPoint screenPos, int width)
{
    TRecordPreviewFrm* popup = RecordPreviewFrm ? RecordPreviewFrm : new TRecordPreviewFrm();
    popup->resize(std::max(width, int(TRecordPreviewFrm::MinWidth)), g_keptHeight > 0 ? g_keptHeight : PreviewDesignHeight);
    // The viewer's height at that size, before the popup is shown.
    popup->layout()->invalidate();
    popup->layout()->activate();
    if (note.size() >= BackgroundNoteSize) {
        // Shown at once, empty, at the height it opens with.
        popup->LoadNoteInBackground(note, screenPos, width);
        placeAndShow(popup, screenPos, width);
        return;
    }
    popup->m_loading = 0;
    popup->noteEdit->viewport()->unsetCursor();
    popup->LoadNote(note);
    testmarks::AfterNextPaint(popup->noteEdit->viewport(), "note preview painted");
    placeAndShow(popup, screenPos, width);
}
