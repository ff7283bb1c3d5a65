#include "printing/PrintDocumentWindow.h"
#include "printing/PrintCommon.h"

#include "app/frame/ModalActive.h"
#include "app/frame/StandardException.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "app/language/RowTexts.h"
#include "app/look/WindowLook.h"
#include "platform/desktop/KeyboardState.h"
#include "platform/desktop/KeyboardStatePanel.h"
#include "platform/notes/NoteStream.h"
#include "platform/notes/SlicedLayout.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestMarks.h"
#include "printing/PageSetupForm.h"
#include "printing/PagePreviewForm.h"
#include "printing/PageView.h"
#include "richtext/NoteEditor.h"
#include "richtext/LiveSpelling.h"
#include "richtext/RichTextActions.h"
#include "store/EntryStoreContext.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTextDocumentFragment>

#include <limits>

TPrintPreviewFrm1* PrintPreviewFrm1 = nullptr;
int TPrintPreviewFrm1::RepaginateWaitMs = 250;
int TPrintPreviewFrm1::RepaginateProgressAfterMs = 700;
int TPrintPreviewFrm1::LayoutSliceMs = 25;
std::function<void(QProgressDialog&)> TPrintPreviewFrm1::PrintSliceHook;
std::function<std::pair<QString, int>(QWidget*, const QString&)> TPrintPreviewFrm1::SaveDialogHook;

namespace {

QString printPreviewText()
{
    return TranslateRaw(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Print Preview"),
                        QStringLiteral("Print Preview"));
}
QString readyText() { return TranslateRaw(QStringLiteral("Common"), QStringLiteral("Ready"), QStringLiteral("Ready")); }
QString modifiedText()
{
    return TranslateRaw(QStringLiteral("Common"), QStringLiteral("Modified"), QStringLiteral("Modified"));
}

const char* const SaveFilters[4] = {"RTF Files (*.rtf)", "HTML Files (*.htm)", "Text Files (*.txt)",
                                    "Text Files - Unicode (*.txt)"};
const char* const SaveExtensions[4] = {".rtf", ".htm", ".txt", ".txt"};

// A dashed line over the editor above each line that starts a printed page.
class TSoftPageBreakMarks : public QWidget
{
public:
    TSoftPageBreakMarks(QTextEdit* editor, const QList<int>* breaks)
        : QWidget(editor->viewport()), m_editor(editor), m_breaks(breaks)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        editor->viewport()->installEventFilter(this);
        resize(editor->viewport()->size());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) resize(parentWidget()->size());
        return false;
    }
    // Scrolling moves the viewport's children with the text; the marks are
    // placed from the text's position instead, so they stay over the viewport.
    void moveEvent(QMoveEvent*) override
    {
        if (pos() != QPoint(0, 0)) move(0, 0);
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (m_breaks->isEmpty()) return;
        QPainter painter(this);
        painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        QTextCursor cursor(m_editor->document());
        for (int position : *m_breaks) {
            if (position >= m_editor->document()->characterCount()) continue;
            cursor.setPosition(position);
            const int y = m_editor->cursorRect(cursor).top() - 1;
            if (y >= 0 && y < height()) painter.drawLine(0, y, width(), y);
        }
    }

private:
    QTextEdit* m_editor;
    const QList<int>* m_breaks;
};

// Test marks (see TestMarks.h): the window says when its editor has first
// painted the document, when the document is laid out to its end and when a
// repagination has ended, and when its page preview has painted a page and
// laid out every page, so a benchmark driving the program from another
// process sees what the user sees.
const char* const PaintedMark = "print document painted";
const char* const LaidOutMark = "print document laid out";
const char* const PaginatedMark = "print document paginated";
const char* const PreviewPaintedMark = "page preview painted";
const char* const PreviewLaidOutMark = "page preview laid out";

bool sayMoments()
{
    for (const char* mark : {PaintedMark, LaidOutMark, PaginatedMark, PreviewPaintedMark, PreviewLaidOutMark})
        if (testmarks::Wanted(mark)) return true;
    return false;
}

void sayMoment(const char* line) { testmarks::Write(line); }

// Says `line` at the first paint of `view` once `ready` holds.
class TFirstPaintMark : public QObject
{
public:
    TFirstPaintMark(QWidget* view, const char* line, std::function<bool()> ready)
        : QObject(view), m_view(view), m_line(line), m_ready(std::move(ready))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_ready()) {
            m_view->removeEventFilter(this);
            sayMoment(m_line);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_view;
    const char* m_line;
    std::function<bool()> m_ready;
};

} // namespace

TPrintPreviewFrm1::TPrintPreviewFrm1(QWidget* parent) : QMainWindow(parent)
{
    PrintPreviewFrm1 = this;
    FormCreate();
    if (RichTextActionsDM) RichTextActionsDM->SetPrintDocumentWindow(this);
}

TPrintPreviewFrm1::~TPrintPreviewFrm1()
{
    m_look.reset();
    if (RichTextActionsDM && RichTextActionsDM->PrintDocumentWindow() == this)
        RichTextActionsDM->SetPrintDocumentWindow(nullptr);
    if (PrintPreviewFrm1 == this) PrintPreviewFrm1 = nullptr;
}

void TPrintPreviewFrm1::SetStatusText(const QString& text) { setStateText(text); }

void TPrintPreviewFrm1::setStateText(const QString& text)
{
    m_stateLabel->setText(text);
    if (m_ribbonStateLabel) m_ribbonStateLabel->setText(text);
}

void TPrintPreviewFrm1::FormCreate()
{
    setObjectName(QStringLiteral("PrintPreviewFrm1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(600, 400);
    resize(800, 600);

    m_editor = new TNoteEditor(this);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setLineWrapMode(QTextEdit::WidgetWidth);
    m_editor->document()->setDocumentMargin(5);
    FollowAutomaticSpellChecking(m_editor);
    connect(m_editor->document(), &QTextDocument::modificationChanged, this,
            [this](bool) { updateModifiedState(); });
    m_breakMarks = new TSoftPageBreakMarks(m_editor, &m_softBreaks);
    // Any change lays the text out anew, so the marked breaks no longer hold.
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, [this] {
        if (m_repagination) endRepagination(false); // its copy no longer holds
        if (m_softBreaks.isEmpty()) return;
        m_softBreaks.clear();
        m_breakMarks->update();
    });

    m_stateLabel = new QLabel;
    m_stateLabel->setObjectName(QStringLiteral("stateLabel"));
    m_keysPanel = new TKeyboardStatePanel;
    m_keysPanel->setObjectName(QStringLiteral("keysPanel"));
    standardStatusBar = statusBar();
    standardStatusBar->setObjectName(QStringLiteral("standardStatusBar"));
    standardStatusBar->addWidget(m_stateLabel, 1);
    standardStatusBar->addPermanentWidget(m_keysPanel);
    m_pagesProgress = new QProgressBar(this);
    m_pagesProgress->setObjectName(QStringLiteral("pagesProgress"));
    m_pagesProgress->setRange(0, 100);
    m_pagesProgress->setTextVisible(false);
    m_pagesProgress->setMaximumSize(160, 12);
    m_pagesProgress->hide();
    m_repaginating = new QTimer(this);
    m_repaginating->setInterval(0);
    connect(m_repaginating, &QTimer::timeout, this, &TPrintPreviewFrm1::repaginateSome);
    if (sayMoments())
        new TFirstPaintMark(m_editor->viewport(), PaintedMark,
                            [this] { return !m_editor->document()->isEmpty(); });
    // The editor types over the text exactly while the panel says "OVR".
    KeyboardState& keys = KeyboardState::Instance();
    m_editor->setOverwriteMode(keys.Overwrite());
    connect(&keys, &KeyboardState::OverwriteChanged, m_editor, &QTextEdit::setOverwriteMode);

    buildMenus();
    buildRibbon();
    ApplyLook();
    m_look = std::make_unique<LookRegistration>(TLookSlot::PrintPreviewFrm1, [this] { ApplyLook(); });
    // Centred on the screen, and no larger than it.
    CentreWindowOver(this, nullptr);
    Localize();
}

TNoteDocument* TPrintPreviewFrm1::Document() const { return m_editor->NoteDocument(); }

void TPrintPreviewFrm1::FinishFilling()
{
    Document()->setModified(false);
    setStateText(readyText());
    m_save->setEnabled(true); // never saved: Save asks for a name
    // The caret to the start. The filling left it at the end, where Qt looks
    // for it to repaint it, laying the whole document out first; without a
    // page size meanwhile nothing is laid out.
    const QSizeF page = Document()->pageSize();
    Document()->setPageSize(QSizeF(0, 0));
    m_editor->setTextCursor(QTextCursor(Document()));
    Document()->setPageSize(page);
    // A long document is laid out a slice at a time while the window shows,
    // and the status bar says how far it has come.
    const QPointer<TPrintPreviewFrm1> self = this;
    LayOutInSlices(
        *Document(), [self](QSizeF, qreal share) { if (self) self->showLayoutProgress(share); }, LayoutSliceMs);
    if (sayMoments()) {
        // The slicer goes once the document is laid out to its end.
        QObject* layout = Document()->documentLayout();
        if (QObject* slicer = layout->findChild<QObject*>(QStringLiteral("LayoutSlicer"), Qt::FindDirectChildrenOnly))
            connect(slicer, &QObject::destroyed, layout, [] { sayMoment(LaidOutMark); });
        else
            sayMoment(LaidOutMark);
    }
    // The caret is in the document when the window comes up, so that the
    // formatting commands act on it at once.
    m_editor->setFocus();
    show();
}

QString TPrintPreviewFrm1::StatusText() const { return m_stateLabel->text(); }

void TPrintPreviewFrm1::updateModifiedState()
{
    const bool modified = Document()->isModified();
    m_save->setEnabled(DocumentFileName.isEmpty() || modified);
    setStateText(modified ? modifiedText() : readyText());
}

void TPrintPreviewFrm1::showLayoutProgress(qreal share)
{
    m_layingOut = share < 1.0;
    if (!m_layingOut) {
        updateModifiedState();
        return;
    }
    const int percent = std::clamp(int(share * 100), 0, 99);
    setStateText(TPlatformMessage(RowTexts::LayingOutPages, {QString::number(percent)}).Text());
}

void TPrintPreviewFrm1::updateCaption()
{
    if (DocumentFileName.isEmpty())
        setWindowTitle(printPreviewText());
    else
        setWindowTitle(QFileInfo(DocumentFileName).fileName() + QStringLiteral(" - ") + printPreviewText());
}

TNotePageSetup TPrintPreviewFrm1::PageSetup() const { return NotePageSetupFrom(SharedPrintSettings()); }

int TPrintPreviewFrm1::PageCount() const
{
    const TNotePaginator pages(*Document(), PageSetup());
    return pages.PageCount();
}

void TPrintPreviewFrm1::Repaginate()
{
    endRepagination(false); // one under way starts again with the new values
    m_repagination = std::make_unique<TNotePaginator>(*Document(), PageSetup(), TNotePaginator::CopyInSlices{});
    m_repaginationStarted = QDeadlineTimer::current().deadline();
    // A short document is done here and now.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < RepaginateWaitMs)
        if (m_repagination->LayOutSome(25)) {
            endRepagination(true);
            return;
        }
    m_repaginating->start();
}

void TPrintPreviewFrm1::repaginateSome()
{
    if (!m_repagination) return;
    if (m_repagination->LayOutSome(25)) {
        endRepagination(true);
        return;
    }
    // Shown once it takes longer than a moment, in the status bar in sight.
    if (QDeadlineTimer::current().deadline() - m_repaginationStarted > RepaginateProgressAfterMs) {
        QStatusBar* bar = ribbonStatusBar && ribbonStatusBar->isVisible() ? ribbonStatusBar : standardStatusBar;
        if (m_pagesProgress->parentWidget() != bar) {
            if (auto* old = qobject_cast<QStatusBar*>(m_pagesProgress->parentWidget())) old->removeWidget(m_pagesProgress);
            bar->addPermanentWidget(m_pagesProgress); // at the right end, by the size grip
        }
        m_pagesProgress->show();
    }
    m_pagesProgress->setValue(int(m_repagination->LaidOutShare() * 100));
}

void TPrintPreviewFrm1::endRepagination(bool done)
{
    m_repaginating->stop();
    m_pagesProgress->hide();
    const std::unique_ptr<TNotePaginator> pages = std::move(m_repagination);
    if (!done || !pages) return;
    m_pageCount = pages->PageCount();
    m_softBreaks = pages->PageStartPositions();
    m_breakMarks->update();
    if (sayMoments()) sayMoment(PaginatedMark);
}

bool TPrintPreviewFrm1::SaveTo(const QString& fileName, NoteFileFormat format)
{
    QString error;
    if (!SaveNote(*Document(), fileName, format, {}, &error)) {
        ShowException(std::runtime_error(error.toStdString()));
        return false;
    }
    Document()->setModified(false);
    updateModifiedState();
    return true;
}

bool TPrintPreviewFrm1::Save()
{
    if (DocumentFileName.isEmpty() || DocumentFormat < 1 || DocumentFormat > 4) return SaveAs();
    return SaveTo(DocumentFileName, NoteFileFormat(DocumentFormat));
}

bool TPrintPreviewFrm1::SaveAs()
{
    const QString suggested = EntryUntitledText();
    std::pair<QString, int> answer;
    {
        GuardedModal modal;
        if (SaveDialogHook) {
            answer = SaveDialogHook(this, suggested);
        } else {
            QStringList filters;
            for (const char* f : SaveFilters) filters << QLatin1String(f);
            QString selected = filters.first();
            const QString name =
                QFileDialog::getSaveFileName(this, QString(), suggested, filters.join(QStringLiteral(";;")), &selected);
            answer = {name, int(filters.indexOf(selected)) + 1};
        }
    }
    if (answer.first.isEmpty()) return false;
    const int index = std::clamp(answer.second, 1, 4);
    QString name = answer.first;
    // An extension that does not fit the chosen kind is replaced.
    const QString wanted = QLatin1String(SaveExtensions[index - 1]);
    if (!name.endsWith(wanted, Qt::CaseInsensitive)) {
        const QFileInfo info(name);
        const QString suffix = info.suffix();
        if (!suffix.isEmpty()) name.chop(suffix.size() + 1);
        name += wanted;
    }
    DocumentFileName = name;
    DocumentFormat = index;
    updateCaption();
    return Save();
}

void TPrintPreviewFrm1::ShowPageSetup() { ShowPageSetupDialog(this); }

void TPrintPreviewFrm1::ShowPrintPreview()
{
    // One layout of the pages serves both: the preview's, once it is done,
    // gives the editor its page breaks.
    const QPointer<TPrintPreviewFrm1> self = this;
    if (sayMoments() && !PrintPreviewFrm2) {
        // The preview this command opens, made here to be watched.
        auto* preview = new TPrintPreviewFrm2(this);
        new TFirstPaintMark(preview->Preview()->viewport(), PreviewPaintedMark,
                            [preview] { return preview->Preview()->PageCount() > 0; });
    }
    ::ShowPrintPreview(this, *Document(), PageSetup(), [self](const TNotePaginator& pages) {
        if (sayMoments()) sayMoment(PreviewLaidOutMark);
        if (!self) return;
        self->m_pageCount = pages.PageCount();
        self->m_softBreaks = pages.PageStartPositions();
        self->m_breakMarks->update();
    });
}

bool TPrintPreviewFrm1::PrintOn(QPrinter& printer, QString* error)
{
    printer.setDocName(ProductName);
    const TNotePaginator pages(*Document(), PageSetup());
    return pages.Print(printer, error);
}

bool TPrintPreviewFrm1::PrintWithDialog()
{
    if (m_printing) return false; // one job at a time
    QPrinter& printer = SharedPrinter();
    {
        GuardedModal modal;
        if (PrinterDialogHook) {
            if (!PrinterDialogHook(printer, this)) return false;
        } else {
            QPrintDialog dialog(&printer, this);
            PreparePrinterDialog(dialog);
            if (dialog.exec() != QDialog::Accepted) return false;
        }
    }
    const QPointer<TPrintPreviewFrm1> self = this;
    QString error;
    if (!PrintAnswering(printer, &error)) {
        if (self && !error.isEmpty()) ShowException(std::runtime_error(error.toStdString()));
        return false;
    }
    return true;
}

namespace {

// Holds the user's input to a window back while a job works between events
// (the document must stay as it is while it is copied); its other windows,
// a progress window among them, take input as ever.
class TInputHold : public QObject
{
public:
    explicit TInputHold(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~TInputHold() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isInput(event->type()) || !watched->isWidgetType()) return false;
        return static_cast<QWidget*>(watched)->window() == m_window;
    }

private:
    static bool isInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::TouchBegin:
            return true;
        default:
            return false;
        }
    }
    QWidget* m_window;
};

} // namespace

bool TPrintPreviewFrm1::PrintAnswering(QPrinter& printer, QString* error)
{
    if (m_printing) return false;
    printer.setDocName(ProductName);
    const QPointer<TPrintPreviewFrm1> self = this;
    m_printing = true;
    TInputHold hold(this);
    // Not on the stack: a window deleted meanwhile takes it along.
    const QPointer<QProgressDialog> progress = new QProgressDialog(this);
    progress->setObjectName(QStringLiteral("printProgress"));
    progress->setWindowTitle(ProductName);
    progress->setCancelButtonText(TranslateRaw(QStringLiteral("Buttons"), QStringLiteral("Cancel"), QStringLiteral("Cancel")));
    // Its Cancel carries the picture of the program's other Cancel buttons.
    if (auto* cancel = progress->findChild<QPushButton*>())
        cancel->setIcon(progress->style()->standardIcon(QStyle::SP_DialogCancelButton));
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(std::numeric_limits<int>::max()); // shown below, by the time taken
    progress->setRange(0, 1000);
    progress->reset();
    QElapsedTimer clock;
    clock.start();
    // Between two slices: the waiting events, the progress, Cancel.
    const auto answer = [&](qreal share) {
        if (!progress->isVisible() && clock.elapsed() > 1000) progress->show();
        progress->setValue(int(share * 1000));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (PrintSliceHook && progress) PrintSliceHook(*progress);
        return self && progress && !progress->wasCanceled();
    };
    // The document is copied and laid out in the first half, the pages drawn in the second.
    bool going = true;
    {
        TNotePaginator pages(*Document(), PageSetup(), TNotePaginator::CopyInSlices{});
        while (going && !pages.LayOutSome(25)) going = answer(pages.LaidOutShare() / 2);
        QElapsedTimer slice;
        slice.start();
        const bool printed = going && pages.Print(printer, error, [&](int page, int count) {
            if (slice.elapsed() < 25) return true;
            going = answer(0.5 + 0.5 * page / count);
            slice.restart();
            return going;
        });
        going = going && printed;
    }
    if (!self) return false;
    delete progress.data();
    m_printing = false;
    return going;
}

void TPrintPreviewFrm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // On a screen no larger than the window, the frame too stays on it, once
    // the window manager has put it on.
    if (event->spontaneous()) return;
    const auto fit = [this] {
        if (!isMaximized() && !isFullScreen()) FitWindowToScreen(this);
    };
    fit();
    RefitWhenFramed(this, fit);
}

void TPrintPreviewFrm1::closeEvent(QCloseEvent* event)
{
    // Printing: the job's progress window comes forward instead.
    if (m_printing) {
        event->ignore();
        if (auto* progress = findChild<QProgressDialog*>(QStringLiteral("printProgress"))) RaiseIfShown(progress);
        return;
    }
    // A dialog of the window is still running in its nested event loop:
    // closing now would destroy it under that loop. It comes forward instead.
    if (QWidget* modal = ModalWindowInside(this)) {
        event->ignore();
        RaiseIfShown(modal);
        return;
    }
    // A document never saved closes without a question: it was made by the
    // program and can be made again.
    if (Document()->isModified() && !DocumentFileName.isEmpty()) {
        const int answer =
            ShowMessage(MessageText(QStringLiteral("Print message2"),
                                    QStringLiteral("The document was modified. Save changes?")),
                        ProductName, TMsgIcon::Question, mbYesNoCancel, this);
        if (answer == mrCancel || (answer == mrYes && (!Save() || Document()->isModified()))) {
            event->ignore();
            return;
        }
    }
    event->accept();
    StoreLastColors(); // the next rich-text window starts with them
    if (PrintPreviewFrm1 == this) PrintPreviewFrm1 = nullptr;
}

void TPrintPreviewFrm1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(13);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool RefuseWhilePrintWindowOpen()
{
    if (!PrintPreviewFrm1) return false;
    {
        PlainModal modal;
        ShowMessage(MessageText(QStringLiteral("Application message1"),
                                QStringLiteral("Please close the print preview window.")),
                    ProductName, TMsgIcon::Warning, mbOK);
    }
    PrintPreviewFrm1->setWindowState(PrintPreviewFrm1->windowState() & ~Qt::WindowMinimized);
    PrintPreviewFrm1->showNormal();
    return true;
}

TPrintPreviewFrm1* CreatePrintPreviewWindow() { return new TPrintPreviewFrm1(nullptr); }

bool ShowDocumentInPrintWindow(const QTextDocument& doc)
{
    if (RefuseWhilePrintWindowOpen()) return false;
    TPrintPreviewFrm1* window = CreatePrintPreviewWindow();
    // Through the stored form, so pictures, check boxes and every format the
    // note carries arrive whole.
    QString error;
    if (!ReadNoteStream(WriteNoteStream(doc), *window->Document(), &error)) {
        window->Document()->setPlainText(doc.toPlainText());
    }
    RegisterNoteObjects(*window->Document());
    window->FinishFilling();
    return true;
}
