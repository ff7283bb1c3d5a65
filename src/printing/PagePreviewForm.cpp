#include "printing/PagePreviewForm.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/CommandIcons.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/MessageBox.h"
#include "printing/PageSetupForm.h"
#include "printing/PageView.h"
#include "printing/PrintDocumentWindow.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

TPrintPreviewFrm2* PrintPreviewFrm2 = nullptr;
int TPrintPreviewFrm2::FirstPageWaitMs = 250;

TPrintPreviewFrm2::TPrintPreviewFrm2(QWidget* parent) : QDialog(parent)
{
    PrintPreviewFrm2 = this;
    setObjectName(QStringLiteral("PrintPreviewFrm2"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setSizeGripEnabled(true);

    m_preview = new TPageView(this); // its ground is 0xAE9990 as a Windows colour
    m_preview->setObjectName(QStringLiteral("preview"));
    connect(m_preview, &TPageView::ZoomChanged, this, &TPrintPreviewFrm2::followPreviewZoom);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("formatProgress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(8);
    m_progress->hide();
    m_formatting = new QTimer(this);
    m_formatting->setInterval(0);
    connect(m_formatting, &QTimer::timeout, this, &TPrintPreviewFrm2::formatSome);

    auto* bar = new QToolBar(QStringLiteral("Standard"), this);
    bar->setObjectName(QStringLiteral("dxBarManagerStandardBar"));
    bar->setMovable(false);
    m_print = bar->addAction(QStringLiteral("Print..."));
    m_print->setObjectName(QStringLiteral("dxBarButtonPrint"));
    m_print->setToolTip(QStringLiteral("Print"));
    m_pageSetup = bar->addAction(QStringLiteral("Page Setup..."));
    m_pageSetup->setObjectName(QStringLiteral("dxBarButtonPageSetup"));
    m_pageSetup->setToolTip(QStringLiteral("Page Setup"));
    bar->addSeparator();
    auto* zoomLabel = new QLabel(QStringLiteral("Zoom:"));
    zoomLabel->setObjectName(QStringLiteral("dxBarComboZoomCaption"));
    bar->addWidget(zoomLabel);
    m_zoom = new QComboBox;
    m_zoom->setObjectName(QStringLiteral("dxBarComboZoom"));
    m_zoom->setEditable(true);
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    // At least its design width; wider where a listed zoom word needs it.
    m_zoom->setMinimumWidth(135);
    m_zoom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_zoom->setToolTip(QStringLiteral("Zoom"));
    bar->addWidget(m_zoom);
    bar->addSeparator();
    m_first = bar->addAction(QStringLiteral("First"));
    m_first->setObjectName(QStringLiteral("dxBarButtonFirst"));
    m_previous = bar->addAction(QStringLiteral("Previous"));
    m_previous->setObjectName(QStringLiteral("dxBarButtonPrevious"));
    m_pageNumber = new QLabel(QStringLiteral("Page Number"));
    m_pageNumber->setObjectName(QStringLiteral("dxBarStaticPageNumber"));
    m_pageNumber->setToolTip(QStringLiteral("Page Number"));
    m_pageNumber->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(m_pageNumber);
    m_next = bar->addAction(QStringLiteral("Next"));
    m_next->setObjectName(QStringLiteral("dxBarButtonNext"));
    m_last = bar->addAction(QStringLiteral("Last"));
    m_last->setObjectName(QStringLiteral("dxBarButtonLast"));
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    m_close = bar->addAction(QStringLiteral("Close"));
    m_close->setObjectName(QStringLiteral("dxBarButtonClose"));
    SetCommandIcons(bar);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (auto* closeButton = bar->widgetForAction(m_close))
        if (auto* tb = qobject_cast<QToolButton*>(closeButton)) tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A keyboard user reaches every command by Tab, as in any dialog, and
    // presses it with Space: the bar's buttons take focus by Tab, in the
    // bar's order, and the pages come last.
    QWidget* previous = nullptr;
    for (QAction* action : bar->actions()) {
        QWidget* item = bar->widgetForAction(action);
        if (auto* button = qobject_cast<QToolButton*>(item)) button->setFocusPolicy(Qt::TabFocus);
        if (!item || item->focusPolicy() == Qt::NoFocus) continue; // separators, captions, the spacer
        if (previous) setTabOrder(previous, item);
        else m_firstCommand = item;
        previous = item;
    }
    m_lastCommand = previous;

    OnCommand(m_print, this, [this] { printPages(); });
    OnCommand(m_pageSetup, this, [this] { ShowPageSetupDialog(PrintPreviewFrm1 ? static_cast<QWidget*>(PrintPreviewFrm1) : this); });
    OnCommand(m_first, this, [this] { showFirstPage(); });
    OnCommand(m_previous, this, [this] { showPreviousPage(); });
    OnCommand(m_next, this, [this] { showNextPage(); });
    OnCommand(m_last, this, [this] { showLastPage(); });
    OnCommand(m_close, this, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("previewFrame"));
    auto* fl = new QVBoxLayout(frame);
    fl->setContentsMargins(4, 4, 4, 4);
    fl->addWidget(m_preview);
    layout->addWidget(frame, 1);
    layout->addWidget(m_progress);
    // The pages are one stop after the bar: the preview's own view of them.
    // Qt's Tab from that view comes back to it (a part of the preview hands
    // its focus on to the view): from the pages Tab goes round to the bar's
    // first command, Shift+Tab to its last.
    m_pageView = m_preview;
    setTabOrder(previous, m_pageView);
    m_pageView->installEventFilter(this);

    Localize();
    m_zoom->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"), QStringLiteral("75%"),
                      QStringLiteral("50%"), QStringLiteral("25%"), QStringLiteral("10%"), PageWidthText,
                      WholePageText});
    m_zoom->setCurrentIndex(-1); // starts empty
    // A typed zoom applies when it is entered, a listed one when it is picked.
    auto zoomChange = [this] {
        if (!ZoomUpdating) ApplyZoom();
    };
    connect(m_zoom, &QComboBox::textActivated, this, zoomChange);
    connect(m_zoom->lineEdit(), &QLineEdit::returnPressed, this, zoomChange);

    // The design size (655 x 483) is the least it opens at, and 600 x 400 the
    // least it takes; the bar, in the language chosen, keeps every item.
    const QSize least = QSize(600, 400).expandedTo(QSize(bar->sizeHint().width(), 0));
    setMinimumSize(least);
    resize(QSize(655, 483).expandedTo(least));
}

TPrintPreviewFrm2::~TPrintPreviewFrm2()
{
    if (PrintPreviewFrm2 == this) PrintPreviewFrm2 = nullptr;
}

void TPrintPreviewFrm2::Localize()
{
    PageWidthText = QStringLiteral("Page width");
    WholePageText = QStringLiteral("Whole page");
    OfText = QStringLiteral("of");
    if (!LanguageFile()) return;
    auto raw = [](const char* section, const char* key) {
        return TranslateRaw(QLatin1String(section), QLatin1String(key), QLatin1String(key));
    };
    setWindowTitle(raw("Text Editor Toolbars", "Print Preview"));
    m_print->setText(EnsureEllipsis(raw("Toolbars", "Print")));
    m_print->setToolTip(raw("Toolbars", "Print"));
    m_pageSetup->setText(EnsureEllipsis(raw("Text Editor Toolbars", "Page Setup")));
    m_pageSetup->setToolTip(raw("Text Editor Toolbars", "Page Setup"));
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("dxBarManagerStandardBar")))
        bar->setWindowTitle(raw("Toolbars", "Standard"));
    m_close->setText(raw("Buttons", "Close"));
    if (auto* caption = findChild<QLabel*>(QStringLiteral("dxBarComboZoomCaption")))
        caption->setText(EnsureColon(raw("Print", "Zoom")));
    m_zoom->setToolTip(raw("Print", "Zoom"));
    m_pageNumber->setText(raw("Print", "Page Number"));
    m_pageNumber->setToolTip(raw("Print", "Page Number"));
    m_first->setText(raw("Print", "First Page"));
    m_previous->setText(raw("Print", "Previous Page"));
    m_next->setText(raw("Print", "Next Page"));
    m_last->setText(raw("Print", "Last Page"));
    PageWidthText = raw("Print", "Page width");
    WholePageText = raw("Print", "Whole page");
    OfText = raw("Print", "of");
}

int TPrintPreviewFrm2::AssignSource(const QTextDocument& doc, const TNotePageSetup& setup)
{
    m_formatting->stop();
    m_progress->hide();
    m_laidOut = nullptr;
    m_preview->SetPaginator(nullptr, 0);
    m_paginator = std::make_unique<TNotePaginator>(doc, setup);
    m_paginator->LayOutAll();
    const int pages = m_paginator->PageCount();
    m_preview->SetPaginator(m_paginator.get(), pages);
    return pages;
}

void TPrintPreviewFrm2::BeginSource(const QTextDocument& doc, const TNotePageSetup& setup,
                                    std::function<void(const TNotePaginator&)> laidOut)
{
    m_formatting->stop();
    m_progress->hide();
    m_preview->SetPaginator(nullptr, 0);
    // A long document is copied a slice at a time too: copying it in one go
    // held the program for seconds.
    m_paginator = std::make_unique<TNotePaginator>(doc, setup, TNotePaginator::CopyInSlices{});
    m_laidOut = std::move(laidOut);
    m_formatStarted = QDeadlineTimer::current().deadline();
    // The first page, when it comes in a moment, so the window opens on it;
    // else the window opens at once and the page joins the view when it is
    // laid out.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < FirstPageWaitMs && !m_paginator->LayOutSome(40) && m_paginator->LaidOutPages() < 1) {}
    showPagesLaidOut();
    if (m_paginator->LaidOut())
        formatSome();
    else
        m_formatting->start();
}

// The view shows the pages laid out so far, once the copy is taken and a
// page is laid out.
void TPrintPreviewFrm2::showPagesLaidOut()
{
    const bool ready = m_paginator->Copied() && (m_paginator->LaidOut() || m_paginator->LaidOutPages() >= 1);
    if (!ready) return;
    const int pages = std::max(1, m_paginator->LaidOutPages());
    if (m_preview->PageCount() == 0)
        m_preview->SetPaginator(m_paginator.get(), pages);
    else
        m_preview->SetPageCount(pages);
}

// A slice of the layout between events; the pages laid out join the view.
void TPrintPreviewFrm2::formatSome()
{
    if (!m_paginator) return;
    const bool done = m_paginator->LayOutSome(25);
    showPagesLaidOut();
    if (!done) {
        // Shown when the layout takes longer than a moment.
        if (m_progress->isHidden() && QDeadlineTimer::current().deadline() - m_formatStarted > 700) m_progress->show();
        m_progress->setValue(int(m_paginator->LaidOutShare() * 100));
        UpdatePageInfo();
        return;
    }
    m_formatting->stop();
    m_progress->hide();
    m_preview->PagesChanged(); // a footer's page count is final now
    UpdatePageInfo();
    if (m_laidOut) {
        const auto laidOut = std::move(m_laidOut);
        m_laidOut = nullptr;
        laidOut(*m_paginator);
    }
}

int TPrintPreviewFrm2::PageCount() const
{
    if (!m_paginator) return 0;
    return m_paginator->LaidOut() ? m_paginator->PageCount() : std::max(1, m_paginator->LaidOutPages());
}

int TPrintPreviewFrm2::CurrentPage() const { return m_preview->CurrentPage(); }

qreal TPrintPreviewFrm2::ZoomPercent() const { return m_preview->ZoomFactor() * 100; }
bool TPrintPreviewFrm2::PageWidthMode() const { return m_preview->Mode() == TPageView::FitToWidth; }
bool TPrintPreviewFrm2::WholePageMode() const { return m_preview->Mode() == TPageView::FitInView; }

void TPrintPreviewFrm2::ApplyZoom()
{
    if (!IsBound()) return; // a preview that found no pages waits hidden
    QString text = m_zoom->currentText();
    // Leading and trailing blanks and control characters do not count.
    while (!text.isEmpty() && text.front() <= QChar(u' ')) text.remove(0, 1);
    while (!text.isEmpty() && text.back() <= QChar(u' ')) text.chop(1);
    if (text == PageWidthText) {
        m_preview->SetZoomMode(TPageView::FitToWidth);
        return;
    }
    if (text == WholePageText) {
        m_preview->SetZoomMode(TPageView::FitInView);
        return;
    }
    if (text.endsWith(u'%')) text.chop(1);
    bool ok = false;
    int value = text.toInt(&ok);
    if (!ok) value = 0;
    if (value >= 10 && value <= 500) {
        ZoomUpdating = true;
        m_preview->SetZoomFactor(value / 100.0);
        ZoomUpdating = false;
        return;
    }
    const QString english = QStringLiteral("Invalid input value. Please enter a value between <%v1> and <%v2>.");
    QString message = english;
    if (LanguageFile()) {
        message = Translate(QStringLiteral("Messages"), QStringLiteral("Application message4"), english);
        if (!message.contains(QLatin1String("<%v1>")) || !message.contains(QLatin1String("<%v2>"))) message = english;
    }
    message.replace(message.indexOf(QLatin1String("<%v1>")), 5, QStringLiteral("10"));
    message.replace(message.indexOf(QLatin1String("<%v2>")), 5, QStringLiteral("500"));
    ShowMessage(message, QString(), TMsgIcon::Warning, mbOK, this);
}

void TPrintPreviewFrm2::followPreviewZoom()
{
    if (ZoomUpdating) return;
    ZoomUpdating = true;
    m_zoom->setEditText(QString::number(qRound(ZoomPercent())) + u'%');
    ZoomUpdating = false;
}

void TPrintPreviewFrm2::UpdatePageInfo()
{
    if (!IsBound()) return;
    const QString hint = m_pageNumber->toolTip();
    const int current = m_preview->CurrentPage();
    const int count = PageCount();
    m_pageNumber->setText(QStringLiteral("%1 %2 %3").arg(current).arg(OfText).arg(count));
    m_pageNumber->setToolTip(hint);
    m_first->setEnabled(current != 1);
    m_previous->setEnabled(current != 1);
    m_next->setEnabled(current != count);
    m_last->setEnabled(current != count);
}

void TPrintPreviewFrm2::showFirstPage()
{
    m_preview->SetCurrentPage(1);
    UpdatePageInfo();
}

void TPrintPreviewFrm2::showPreviousPage()
{
    m_preview->SetCurrentPage(std::max(1, m_preview->CurrentPage() - 1));
    UpdatePageInfo();
}

void TPrintPreviewFrm2::showNextPage()
{
    m_preview->SetCurrentPage(std::min(PageCount(), m_preview->CurrentPage() + 1));
    UpdatePageInfo();
}

void TPrintPreviewFrm2::showLastPage()
{
    m_preview->SetCurrentPage(PageCount());
    UpdatePageInfo();
}

void TPrintPreviewFrm2::printPages()
{
    reject();
    // The preview goes first; then the document window prints, as its own
    // Print button does.
    if (PrintPreviewFrm1) {
        QPointer<TPrintPreviewFrm1> window = PrintPreviewFrm1;
        QTimer::singleShot(0, window, [window] {
            if (window) window->PrintWithDialog();
        });
    }
}

void TPrintPreviewFrm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window frame, once the window manager has put it on, stays on the
    // screen too.
    if (event->spontaneous()) return;
    const auto fit = [this] {
        if (!isMaximized()) FitWindowToScreen(this);
    };
    fit();
    RefitWhenFramed(this, fit);
}

bool TPrintPreviewFrm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pageView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            (backwards ? m_lastCommand : m_firstCommand)->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPrintPreviewFrm2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(13);
        return;
    }
    if (event->key() == Qt::Key_Escape) return; // no key closes the preview
    QDialog::keyPressEvent(event);
}

void ShowPrintPreview(QWidget* documentWindow, const QTextDocument& doc, const TNotePageSetup& setup,
                      std::function<void(const TNotePaginator&)> laidOut)
{
    if (RaiseIfShown(PrintPreviewFrm2)) return; // already open: it comes forward
    const QPointer<TPrintPreviewFrm2> preview =
        PrintPreviewFrm2 ? PrintPreviewFrm2 : new TPrintPreviewFrm2(documentWindow);
    CentreWindowOver(preview, documentWindow);
    // The window opens on the first page; the rest is laid out while it shows.
    preview->BeginSource(doc, setup, std::move(laidOut));
    if (preview->PageCount() <= 0) return; // stays created and hidden
    GuardedModal modal;
    preview->showFirstPage();
    preview->exec();
    // The document window may have been closed meanwhile, taking its preview along.
    delete preview;
}
