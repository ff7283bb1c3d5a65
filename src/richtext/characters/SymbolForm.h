#pragma once
// The Symbol dialog: a screen font, one of the character sets it offers (or
// "Unicode" with a Unicode block), the characters in a grid of 28 columns
// with the selected one magnified, and OK inserting it at the caret in the
// current character format with the chosen font.
#include "richtext/RichTextDialog.h"

#include <QAbstractScrollArea>
#include <QList>

#include <functional>

class QComboBox;
class QLabel;
struct TFontCharset;

// The character grid: a fixed number of columns, a row count set by the
// dialog, one selected cell. Scrolling that leaves the selected cell outside
// the visible rows selects the cell of the same column in the nearest visible
// row, then reports TopLeftChanged.
class TSymbolGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int CellWidth = 23; // grid line included
    static constexpr int CellHeight = 28;
    static constexpr int VisibleRows = 8;

    explicit TSymbolGrid(QWidget* parent = nullptr);

    int ColCount() const { return m_columns; }
    void SetColCount(int columns);
    int RowCount() const { return m_rows; }
    // At least 1; scrolls back to the first row.
    void SetRowCount(int rows);
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    int TopRow() const;
    int VisibleRowCount() const;
    // Selects a cell, scrolls it into view and reports SelectCell.
    void SelectCell(int column, int row);
    // A cell's rectangle in the viewport (rows counted from the first row).
    QRect GetCellRect(int column, int row) const;

    // Paints one cell; the painter's pen and brush carry the grid's colours
    // (highlight for the selected cell).
    std::function<void(QPainter& painter, int column, int row, const QRect& rect, bool selected)> OnDrawCell;

Q_SIGNALS:
    void CellSelected();
    void TopLeftChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBar();
    int m_columns = 28;
    int m_rows = 1;
    int m_col = 0, m_row = 0;
};

// The magnifier over the selected cell.
class TZoomPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TZoomPanel(QWidget* parent = nullptr);
    QString FontName;
    QString Text; // the character shown; empty past a block's end
    void fitWidth();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TSymbolFrm : public TRichTextDialog
{
    Q_OBJECT
public:
    explicit TSymbolFrm(QWidget* parent = nullptr); // runs FormCreate
    ~TSymbolFrm() override;

    void Localize() override;

    QString FontName;
    int Charset = 1;
    int FirstCode = 32;
    int LastCode = 65535;
    QString CodeCaption = QStringLiteral("Character Code: ");
    QString NoCharacterCaption = QStringLiteral("No Character");
    QString UnicodeCodeCaption = QStringLiteral("Character Unicode Code: ");
    TZoomPanel* ZoomPanel = nullptr;

    QLabel* fontLabel = nullptr;
    QComboBox* fontCombo = nullptr;
    QLabel* charsetLabel = nullptr;
    QComboBox* charsetCombo = nullptr;
    QLabel* blockLabel = nullptr;
    QComboBox* blockCombo = nullptr; // the Unicode block, shown for "Unicode" only
    TSymbolGrid* symbolGrid = nullptr;
    QLabel* codeLabel = nullptr; // the selected character's code

    // Selects font (or the first font when missing), character set (kept
    // from the font's own choice when the font lacks it) and the cell of code
    // (0: the first code).
    void SelectSymbol(int code, const QString& fontName, int charset);
    // The code of the selected cell.
    int SelectedCode() const;
    // The character OK inserts; empty when the cell holds none.
    QString SelectedCharacter() const;

public Q_SLOTS:
    void chooseFont();
    void chooseCharset();
    void chooseBlock();
    void showSelectedCell();

protected:
    void FormShow() override;
    bool ApplyToEditor() override;

private:
    void drawSymbolCell(QPainter& painter, int column, int row, const QRect& rect, bool selected);
    QList<TFontCharset> m_charsets; // the font's sets, as the visible box lists them
};

extern TSymbolFrm* SymbolFrm;

// The Symbol command: opens the dialog for editor over owner's window. True
// when a character was inserted.
bool ShowSymbolDialog(QTextEdit* editor, QWidget* owner);
