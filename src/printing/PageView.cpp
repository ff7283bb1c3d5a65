/*
 * Shows paginated pages one below another in a scroll area, at a chosen zoom or one fitted to the
 * window. Painting renders just the pages in view and keeps the latest pictures for reuse. The
 * current page and the scroll bar drive each other: choosing a page scrolls to it, and scrolling
 * works out the page again, with m_scrolling breaking the circle. A new zoom must reach the scroll
 * ranges before the page is restored, since the bar limits positions to its range.
 */
#include "printing/PageView.h"

#include "platform/notes/NotePaginator.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Gap = 10;        // screen pixels around and between the pages
constexpr int KeptPages = 8;   // pictures of pages kept for scrolling back
const QColor Ground(0x90, 0x99, 0xAE);

} // namespace

TPageView::TPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself, so an automatic fill before it would be wasted.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

// The view holds a plain pointer and doesn't copy the pages, so the paginator must outlive its use
// here. Null empties the view, whatever the count.
void TPageView::SetPaginator(const TNotePaginator* pages, int pageCount)
{
    m_pages = pages;
    m_cache.clear();
    m_pageCount = pages ? pageCount : 0;
    m_current = 1;
    updateZoomForMode();
    updateScrollBars();
    viewport()->update();
}

void TPageView::SetPageCount(int pageCount)
{
    if (pageCount == m_pageCount) return;
    m_pageCount = pageCount;
    updateScrollBars();
    viewport()->update();
}

// Pictures are looked up by page index and size alone, so changed content would go unnoticed
// unless they are thrown away.
void TPageView::PagesChanged()
{
    m_cache.clear();
    viewport()->update();
}

qreal TPageView::screenScale() const { return logicalDpiY() / NotePageDpi; }

QSizeF TPageView::pageSizeShown() const
{
    if (!m_pages) return {};
    // With no paginator the size above is invalid, -1 by -1, so callers check for pages before
    // they rely on it.
    return m_pages->PageSize() * (screenScale() * m_zoom);
}

// With pages 500 pixels high, index 0 starts at 10, index 1 at 520 and index 2 at 1030.
qreal TPageView::pageTop(int index) const { return Gap + index * (pageSizeShown().height() + Gap); }

void TPageView::SetZoomFactor(qreal factor)
{
    m_mode = CustomZoom;
    // Zero or less changes no size, but the mode is custom by now, so later resizes leave the zoom
    // alone.
    if (factor <= 0) return;
    // Remembered because narrowing the scroll range can move the bar, and followScroll would then
    // overwrite m_current.
    const int page = m_current;
    m_zoom = factor;
    m_cache.clear();
    updateScrollBars();
    SetCurrentPage(page);
    viewport()->update();
    emit ZoomChanged();
}

void TPageView::SetZoomMode(ZoomMode mode)
{
    m_mode = mode;
    const int page = m_current;
    updateZoomForMode();
    updateScrollBars();
    SetCurrentPage(page);
    viewport()->update();
    emit ZoomChanged();
}

void TPageView::updateZoomForMode()
{
    if (m_mode == CustomZoom || !m_pages) return;
    const QSizeF page = m_pages->PageSize() * screenScale();
    if (page.isEmpty()) return;
    const qreal byWidth = (viewport()->width() - 2.0 * Gap) / page.width();
    const qreal byHeight = (viewport()->height() - 2.0 * Gap) / page.height();
    // In a viewport of 820 by 620 a 600 by 800 page gives 800 / 600 = 1.33 by width and 600 / 800
    // = 0.75 by height, so the whole page needs 0.75. The floor keeps the zoom positive in a tiny
    // window.
    const qreal zoom = std::max(0.05, m_mode == FitToWidth ? byWidth : std::min(byWidth, byHeight));
    if (qFuzzyCompare(zoom, m_zoom)) return;
    m_zoom = zoom;
    m_cache.clear();
}

void TPageView::updateScrollBars()
{
    const QSizeF page = pageSizeShown();
    const int width = int(std::ceil(page.width())) + 2 * Gap;
    // The top of the page after the last is the full height, bottom gap included: two 500-pixel
    // pages give 1030.
    const int height = m_pageCount > 0 ? int(std::ceil(pageTop(m_pageCount))) : 0;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void TPageView::SetCurrentPage(int page)
{
    if (m_pageCount <= 0) return;
    m_current = std::clamp(page, 1, m_pageCount);
    // Near the end the bar may stop short of the page asked for, and followScroll would then
    // report the last page instead.
    m_scrolling = true;
    verticalScrollBar()->setValue(int(pageTop(m_current - 1)) - Gap);
    m_scrolling = false;
    viewport()->update();
}

void TPageView::followScroll()
{
    if (m_scrolling || m_pageCount <= 0) return;
    // The page at the top of the view; at the end, the last page.
    const QScrollBar* bar = verticalScrollBar();
    // A maximum of 0 means everything fits; without that test such a view would always count as
    // being on its last page.
    if (bar->value() >= bar->maximum() && bar->maximum() > 0) {
        m_current = m_pageCount;
        return;
    }
    const qreal step = pageSizeShown().height() + Gap;
    if (step <= 0) return;
    // Measures a third of the way down the view. With a step of 510 and a view 600 high, position
    // 300 gives 500 / 510, page 1, and position 400 gives 600 / 510, page 2.
    m_current = std::clamp(int((bar->value() + viewport()->height() / 3) / step) + 1, 1, m_pageCount);
}

void TPageView::scrollContentsBy(int, int)
{
    followScroll();
    viewport()->update();
}

void TPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const qreal before = m_zoom;
    updateZoomForMode();
    updateScrollBars();
    if (!qFuzzyCompare(before, m_zoom)) {
        SetCurrentPage(m_current);
        emit ZoomChanged();
    }
}

void TPageView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Home: SetCurrentPage(1); break;
    case Qt::Key_End: SetCurrentPage(m_pageCount); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

QImage TPageView::pageImage(int index, QSize size)
{
    for (qsizetype i = 0; i < m_cache.size(); ++i)
        if (m_cache[i].index == index && m_cache[i].image.size() == size) {
            // A picture just used moves to the front, so the one dropped from the end is the least
            // recently used.
            if (i > 0) m_cache.move(i, 0);
            return m_cache.first().image;
        }
    const qreal dpr = devicePixelRatioF();
    const qreal scale = size.width() / m_pages->PageSize().width();
    QImage image = m_pages->RenderPage(index, scale);
    image.setDevicePixelRatio(dpr);
    m_cache.prepend({index, image});
    while (m_cache.size() > KeptPages) m_cache.removeLast();
    return image;
}

void TPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Ground);
    if (!m_pages || m_pageCount <= 0) return;
    const QSizeF shown = pageSizeShown();
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (shown * dpr).toSize();
    if (pixels.isEmpty()) return;
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    // A 600-pixel page in an 800-pixel view is centred at 100. A 1000-pixel page scrolled by 50
    // starts at 10 - 50 = -40.
    const qreal left = std::max<qreal>(Gap, (viewport()->width() - shown.width()) / 2 + dx) - dx;
    const qreal step = shown.height() + Gap;
    // Skips the pages above the view: at scroll position 1100 with a step of 510, 1090 / 510 gives
    // index 2, whose top is at 1030.
    const int first = std::max(0, int((dy - Gap) / step));
    for (int i = first; i < m_pageCount; ++i) {
        const qreal top = pageTop(i) - dy;
        if (top > viewport()->height()) break;
        const QRectF place(QPointF(left, top), shown);
        painter.fillRect(place.translated(3, 3), QColor(0x50, 0x50, 0x50)); // shadow
        painter.drawImage(place, pageImage(i, pixels));
    }
}
