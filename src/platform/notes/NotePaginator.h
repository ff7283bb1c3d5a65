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

class TNotePaginator
{
public:
    // Takes a copy of the note; the note may change or go afterwards.
    TNotePaginator(const QTextDocument& note, const TNotePageSetup& setup);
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
    void LayOutAll(); // the rest at once
    bool LaidOut() const { return m_laidOut; }
    int LaidOutPages() const;
    qreal LaidOutShare() const;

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
    bool Print(QPrinter& printer, QString* error = nullptr) const;

private:
    void DrawHeaderFooter(QPainter& painter, const TNoteHeaderFooter& part, int page, bool header) const;

    TNotePageSetup m_setup;
    QImage m_device; // the layout's paint device, fixed at 96 per inch
    std::unique_ptr<QTextDocument> m_doc;
    std::unique_ptr<QObject> m_ownSteps; // keeps Qt's own layout steps (ever larger) from running
    int m_layoutEnd = 0;                 // the note is laid out up to here
    qreal m_laidOutBottom = 0;           // where that layout ends, page pixels from the top
    bool m_laidOut = false;
    bool m_sliced = false; // laid out by LayOutSome
    QRectF m_paper;
    QRectF m_area;
};
