#pragma once
// Splits a note into pages for the page preview and for printing, and draws
// the header and footer on each page.
//
// Pages are laid out in page pixels of 96 per inch whatever the screen, so
// preview and print agree; the printer side scales to its resolution.
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QTextBlock>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;

struct TNoteHeaderFooter
{
    QString Text;                       // with the macros "&p", "&P", "&d", "&t"
    QFont Font;
    QString Alignment = QStringLiteral("Center"); // "Left", "Center" or "Right"; anything else draws nothing
    bool OnFirstPage = true;            // printed on page 1 too
};

struct TNotePageSetup
{
    QPageLayout Page{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter};
    qreal HeaderOffset = 10; // page pixels between the print area and the header or footer
    TNoteHeaderFooter Header;
    TNoteHeaderFooter Footer;
    QDateTime Now; // the time "&d" and "&t" show; invalid: the current time
};

inline constexpr qreal NotePageDpi = 96;

// Replaces, in the order "&p", "&P", "&d", "&t", every occurrence of each
// macro, one at a time from the left (so "&&p" gives "&" and the page number).
QString ExpandNoteHeaderMacros(QString text, int page, int pageCount, const QDateTime& now);

class TNoteSlicedCopy;

class TNotePaginator
{
public:
    // Takes a copy of the note; the note may change or go afterwards.
    TNotePaginator(const QTextDocument& note, const TNotePageSetup& setup);
    // The same, but the copy too is taken a slice at a time by LayOutSome
    // (a long note holds the program for seconds when copied in one go); the
    // note must stay as it is until Copied(). A note that goes meanwhile
    // leaves the copy as far as it came.
    struct CopyInSlices {};
    TNotePaginator(const QTextDocument& note, const TNotePageSetup& setup, CopyInSlices);
    ~TNotePaginator();
    TNotePaginator(const TNotePaginator&) = delete;
    TNotePaginator& operator=(const TNotePaginator&) = delete;

    // The pages of the whole note (laying out what is not laid out yet).
    int PageCount() const;

    // The layout a slice at a time, so a long note is laid out between the
    // events of the program: LayOutSome lays out about `budgetMs` of it and
    // says whether the whole note is laid out now. Meanwhile LaidOutPages
    // counts the pages that are laid out to their end (all of them once the
    // layout is done), and LaidOutShare how much of the note is laid out
    // (0 to 1). A page drawn meanwhile lays itself out first.
    bool LayOutSome(int budgetMs);
    void LayOutAll(); // the rest at once (the copy too)
    bool LaidOut() const { return m_laidOut; }
    int LaidOutPages() const;
    qreal LaidOutShare() const; // the copy counts as the first part of the work
    bool Copied() const { return !m_copy; }

    // Where each page after the first starts: the document position of the
    // first line laid out on it (the note's positions, as the copy has them).
    QList<int> PageStartPositions() const;
    QSizeF PageSize() const { return m_paper.size(); } // page pixels
    QRectF PrintArea() const { return m_area; }        // page pixels

    // Draws page index (0-based) with its header and footer; the painter is in
    // page pixels with the origin at the paper's top left corner.
    void DrawPage(QPainter& painter, int index) const;
    // The page on white paper at the given scale (1 = 96 per inch).
    QImage RenderPage(int index, qreal scale = 1) const;

    // Prints every page. False (with error) when the printer cannot be painted on.
    // `beforePage`, when given, is called before each page with its index and
    // the page count; when it returns false the job is aborted and Print
    // returns false with no error.
    bool Print(QPrinter& printer, QString* error = nullptr,
               const std::function<bool(int page, int pages)>& beforePage = {}) const;

private:
    void DrawHeaderFooter(QPainter& painter, const TNoteHeaderFooter& part, int page, bool header) const;
    void Prepare(); // the paper and the print area
    bool startsWanted() const;
    void addStarts(const QTextBlock& block, int& lastPage, QList<int>& starts) const;
    bool collectStarts(int budgetMs);
    void CopyDone(const QTextDocument& note);

    TNotePageSetup m_setup;
    QImage m_device; // the layout's paint device, fixed at 96 per inch
    std::unique_ptr<QTextDocument> m_doc;
    std::unique_ptr<TNoteSlicedCopy> m_copy; // while the copy is taken in slices
    std::unique_ptr<QObject> m_ownSteps; // keeps Qt's own layout steps (ever larger) from running
    int m_layoutEnd = 0;                 // the note is laid out up to here
    qreal m_laidOutBottom = 0;           // where that layout ends, page pixels from the top
    bool m_layoutComplete = false; // the text laid out to its end
    bool m_laidOut = false;        // and the page starts found
    QTextBlock m_startsBlock;      // the next paragraph to look at for them
    int m_startsLastPage = 0;
    bool m_startsBegun = false;
    QList<int> m_starts;
    bool m_startsReady = false;
    bool m_sliced = false; // laid out by LayOutSome
    QRectF m_paper;
    QRectF m_area;
};
