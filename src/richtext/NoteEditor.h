#pragma once
// The rich-text editor every note of the program is edited in: a QTextEdit
// over a TNoteDocument, so pictures, check boxes, horizontal lines, paragraph
// borders and the background of a note are kept and drawn. The commands come
// from the shared action module (RichTextActions.h); the editor adds what
// happens while typing and clicking: a word end auto-corrects the word and
// turns a typed address into a link, Ctrl+click follows a link, a click on a
// check box ticks it, and the hint over a link tells how to follow it.
#include "platform/notes/NoteDocument.h"

#include <QTextEdit>

class TNoteEditor : public QTextEdit
{
    Q_OBJECT
public:
    explicit TNoteEditor(QWidget* parent = nullptr);
    ~TNoteEditor() override;

    TNoteDocument* NoteDocument() const { return m_document; }

    // The link target under a point of the viewport (empty: none).
    QString LinkTargetAt(const QPoint& viewportPos) const;
    // The document position of the check box under a point of the viewport, or -1.
    int CheckBoxAt(const QPoint& viewportPos) const;

    // The right click over a misspelt word belongs to the spell checker: shows
    // its menu (see LiveSpelling.h) for the word under a point of the viewport
    // and returns true; false when live spelling is off or the word there is
    // not marked, so the window shows its own menu.
    bool ShowMisspeltWordMenu(const QPoint& viewportPos);

    // Keeps a selection in a table one Qt can read: one with an end in a cell
    // and the other outside that table is made again from its two ends, as Qt
    // makes selections (Qt's undo and redo of removed table cells can leave
    // one), and a selection of cells grows to take every merged cell it
    // touches whole. Qt reads the cells at both ends whenever it paints the
    // selection or is asked for its cells.
    void KeepSelectionWhole();

    // Table cells without borders show dotted grid lines while this is on.
    bool ShowGridLines() const { return m_showGridLines; }
    void SetShowGridLines(bool on);

    // The index of the ruler tab that was right-clicked (the ruler sets it);
    // the ruler tab commands act on that tab of the current paragraph.
    int RulerTabIndex = -1;

signals:
    // A click ticked or cleared a check box (the edit is already made).
    void CheckBoxToggled(int position);

protected:
    // Copies carry RTF beside Qt's own formats; a paste prefers RTF (pictures
    // and every format property survive it), and an address dropped or
    // pasted on its own becomes a link.
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // The document is laid out at the width of the editor the user sees:
    // editors may share a document (the entry window's two note pages), and
    // a hidden one must never wrap it at its own size.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointF documentPoint(const QPoint& viewportPos) const;
    // Lays the document out at this editor's width when it shows and the
    // document was laid out at another width.
    void claimDocumentWidth();

    TNoteDocument* m_document = nullptr;
    bool m_showGridLines = true;
};
