#pragma once
// The pages of the page preview, one below the other on a grey ground. Only
// the pages in sight are drawn (the last few drawn are kept as pictures), so
// a document of hundreds of pages shows as soon as its first page is laid
// out, and the pages still being laid out join the view as they come.
#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

class TNotePaginator;

class TPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum ZoomMode { CustomZoom, FitToWidth, FitInView };

    explicit TPageView(QWidget* parent = nullptr);

    // The pages to show (not owned; null shows none) and how many of them
    // are laid out so far; PagesChanged when more came or a page may look
    // different now (the page count in a footer).
    void SetPaginator(const TNotePaginator* pages, int pageCount);
    void SetPageCount(int pageCount);
    void PagesChanged();
    int PageCount() const { return m_pageCount; }

    // 1-based; the page at the top of the view.
    int CurrentPage() const { return m_current; }
    void SetCurrentPage(int page);

    // 1 shows a page at its printed size on this screen.
    qreal ZoomFactor() const { return m_zoom; }
    ZoomMode Mode() const { return m_mode; }
    void SetZoomFactor(qreal factor); // and the custom zoom mode
    void SetZoomMode(ZoomMode mode);

signals:
    // The zoom changed (a new factor, or the window's size in a fit mode).
    void ZoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qreal screenScale() const; // page pixels (96 per inch) to screen pixels at zoom 1
    QSizeF pageSizeShown() const;
    qreal pageTop(int index) const;
    void updateZoomForMode();
    void updateScrollBars();
    void followScroll();
    QImage pageImage(int index, QSize size);

    const TNotePaginator* m_pages = nullptr;
    int m_pageCount = 0;
    int m_current = 1;
    qreal m_zoom = 1;
    ZoomMode m_mode = CustomZoom;
    bool m_scrolling = false; // SetCurrentPage moves the view itself
    struct Cached
    {
        int index;
        QImage image;
    };
    QList<Cached> m_cache; // the pages drawn last, newest first
};
