#pragma once
// The page preview: the pages of the print document window's document as they
// will print (margins, header and footer included), with zoom, page
// navigation, page setup and print. Modal; opened by the document window's
// Print Preview command.
#include "platform/notes/NotePaginator.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QTimer;
class TPageView;
class QTextDocument;

class TPrintPreviewFrm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TPrintPreviewFrm2(QWidget* parent = nullptr); // runs FormCreate
    ~TPrintPreviewFrm2() override;

    // Lays out the document's pages with the page values (the print
    // component taking its source and formatting); the page count.
    int AssignSource(const QTextDocument& doc, const TNotePageSetup& setup);
    // The same, copied and laid out a slice at a time between the program's
    // events: the first page is laid out on return when that takes no longer
    // than FirstPageWaitMs, the rest follows (the pages join the view as they
    // come, a progress bar shows when it takes a while).
    // `laidOut` is called once every page is laid out.
    void BeginSource(const QTextDocument& doc, const TNotePageSetup& setup,
                     std::function<void(const TNotePaginator&)> laidOut = {});
    static int FirstPageWaitMs; // 250; tests set 0 to have the window open before its first page
    bool Formatting() const { return m_paginator && !m_paginator->LaidOut(); }
    QProgressBar* FormatProgress() const { return m_progress; }
    bool IsBound() const { return m_paginator != nullptr; }
    int PageCount() const;
    int CurrentPage() const;

    void ApplyZoom();      // the zoom box's text to the preview
    void UpdatePageInfo(); // the page counter and the navigation buttons

    void showFirstPage();
    void showPreviousPage();
    void showNextPage();
    void showLastPage();
    void printPages();

    QComboBox* ZoomBox() const { return m_zoom; }
    QLabel* PageNumber() const { return m_pageNumber; }
    QAction* First() const { return m_first; }
    QAction* Previous() const { return m_previous; }
    QAction* Next() const { return m_next; }
    QAction* Last() const { return m_last; }
    TPageView* Preview() const { return m_preview; }
    qreal ZoomPercent() const;
    bool PageWidthMode() const;
    bool WholePageMode() const;

    QString PageWidthText = QStringLiteral("Page width");
    QString WholePageText = QStringLiteral("Whole page");
    QString OfText = QStringLiteral("of");

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Localize();
    void followPreviewZoom();

    void formatSome();
    void showPagesLaidOut();

    std::unique_ptr<TNotePaginator> m_paginator;
    TPageView* m_preview = nullptr;
    QProgressBar* m_progress = nullptr; // while the pages are laid out
    QTimer* m_formatting = nullptr;     // lays out the next slice
    qint64 m_formatStarted = 0;         // ms on the monotonic clock
    std::function<void(const TNotePaginator&)> m_laidOut;
    QWidget* m_pageView = nullptr;     // the preview's own view of the pages
    QWidget* m_firstCommand = nullptr; // the bar's first and last items that take focus
    QWidget* m_lastCommand = nullptr;
    QComboBox* m_zoom = nullptr;
    QLabel* m_pageNumber = nullptr;
    QAction* m_print = nullptr;
    QAction* m_pageSetup = nullptr;
    QAction* m_first = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
    QAction* m_close = nullptr;
    bool ZoomUpdating = false;
};

extern TPrintPreviewFrm2* PrintPreviewFrm2;

// The Print Preview command over the print document window: lays out its
// pages; with none, the (hidden) preview waits for the next command;
// otherwise shows it modally from the first page.
// `laidOut` is called once all its pages are laid out.
void ShowPrintPreview(QWidget* documentWindow, const QTextDocument& doc, const TNotePageSetup& setup,
                      std::function<void(const TNotePaginator&)> laidOut = {});
