/*
 * Lets the user pick a character from a scrollable grid of a font's characters and inserts it in
 * the editor. The grid knows only columns and rows; the form turns a cell into a code, counting
 * row by row from FirstCode, and paints it through OnDrawCell. A change of font leads on to the
 * character set, which sets the code range and the row count. Selecting a cell or scrolling ends
 * in showSelectedCell, which brings the code label, the OK button and the zoom panel into line.
 * FontName, Charset and FirstCode must therefore be current before the grid is changed.
 */
#include "richtext/characters/SymbolForm.h"

#include "app/language/LocalizationFunctions.h"
#include "richtext/characters/SymbolTable.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

TSymbolFrm* SymbolFrm = nullptr;

namespace {

constexpr int SymbolHelpTopic = 15;

} // namespace

// --- grid ------------------------------------------------------------------

TSymbolGrid::TSymbolGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    const int scroll = verticalScrollBar()->sizeHint().width();
    // The extra pixel each way holds the closing grid line. The scroll bar's width is part of the
    // fixed size, which is why the bar is always on.
    setFixedSize(m_columns * CellWidth + 1 + scroll, VisibleRows * CellHeight + 1);
    updateScrollBar();
}

void TSymbolGrid::SetColCount(int columns)
{
    m_columns = qMax(1, columns);
    viewport()->update();
}

// Shows the grid from its top row again. If it was scrolled, the reset runs scrollContentsBy,
// which pulls the selected row into the first page and emits TopLeftChanged; if it was at the top
// already, no signal comes, so callers refresh what depends on the selection themselves.
void TSymbolGrid::SetRowCount(int rows)
{
    m_rows = qMax(1, rows);
    m_row = qMin(m_row, m_rows - 1);
    updateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

int TSymbolGrid::TopRow() const { return verticalScrollBar()->value(); }

// From the grid's own fixed height: the viewport has its size only once the
// dialog is laid out.
int TSymbolGrid::VisibleRowCount() const { return qMax(1, height() / CellHeight); }

// Moves the selection to the nearest existing cell, so callers may pass positions outside the
// grid. Blocking the grid's signals makes scrollContentsBy return before it moves the row, and
// CellSelected is emitted once, after the cell is in view.
void TSymbolGrid::SelectCell(int column, int row)
{
    m_col = qBound(0, column, m_columns - 1);
    m_row = qBound(0, row, m_rows - 1);
    QScrollBar* bar = verticalScrollBar();
    const int visible = VisibleRowCount();
    // Into view without the nearest-row rule of scrolling: the cell is the one chosen.
    {
        const QSignalBlocker block(this);
        // Scrolls by the least that shows the row: with 8 rows visible, row 20 below the view
        // gives 20 - 8 + 1 = 13, so rows 13 to 20 show.
        if (m_row < bar->value()) bar->setValue(m_row);
        else if (m_row >= bar->value() + visible) bar->setValue(m_row - visible + 1);
    }
    viewport()->update();
    Q_EMIT CellSelected();
}

// The first pixel of each cell belongs to the grid lines, so the rectangle starts one pixel in and
// is one pixel smaller each way. A row above the view gets a negative top.
QRect TSymbolGrid::GetCellRect(int column, int row) const
{
    return {column * CellWidth + 1, (row - TopRow()) * CellHeight + 1, CellWidth - 1, CellHeight - 1};
}

void TSymbolGrid::updateScrollBar()
{
    const int visible = VisibleRowCount();
    // The bar counts whole rows, not pixels, and its greatest value puts the last row at the
    // bottom. With no more rows than fit, the range is 0 to 0.
    verticalScrollBar()->setRange(0, qMax(0, m_rows - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
}

void TSymbolGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

// Keeps the selection inside the view when the user scrolls: with 8 rows visible and row 5 on top,
// a selected row 2 becomes 5 and a selected row 20 becomes 12. The offsets are ignored because
// they count rows, so everything is repainted instead of being shifted by pixels.
void TSymbolGrid::scrollContentsBy(int, int)
{
    viewport()->update();
    if (signalsBlocked()) return;
    const int top = TopRow();
    const int visible = VisibleRowCount();
    const int last = qMin(m_rows - 1, top + visible - 1);
    if (m_row < top) m_row = top;
    else if (m_row > last) m_row = last;
    Q_EMIT TopLeftChanged();
}

void TSymbolGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int top = TopRow();
    // One row more than fits, so that the strip below the last whole row is painted too; the
    // viewport clips the rest.
    const int visible = VisibleRowCount() + 1;
    painter.setPen(QColor(0xC0, 0xC0, 0xC0)); // silver lines
    for (int c = 0; c <= m_columns; ++c) painter.drawLine(c * CellWidth, 0, c * CellWidth, visible * CellHeight);
    for (int r = 0; r <= visible; ++r) painter.drawLine(0, r * CellHeight, m_columns * CellWidth, r * CellHeight);
    for (int r = top; r < qMin(m_rows, top + visible); ++r)
        for (int c = 0; c < m_columns; ++c) {
            const bool selected = r == m_row && c == m_col;
            const QRect rect = GetCellRect(c, r);
            // The drawing callback changes the font, and saving the painter keeps that from
            // reaching the next cell.
            painter.save();
            painter.setBrush(palette().brush(selected ? QPalette::Highlight : QPalette::Base));
            painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
            if (OnDrawCell) OnDrawCell(painter, c, r, rect, selected);
            painter.restore();
        }
}

void TSymbolGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const int column = p.x() / CellWidth, row = TopRow() + p.y() / CellHeight;
    // Checked here because SelectCell would clamp: a click beyond the last column or row must not
    // select the nearest cell.
    if (column < m_columns && row < m_rows) SelectCell(column, row);
}

// Moves past an edge are clamped by SelectCell, so Right in the last column stays there and does
// not go on to the next row.
void TSymbolGrid::keyPressEvent(QKeyEvent* event)
{
    const int visible = VisibleRowCount();
    switch (event->key()) {
    case Qt::Key_Left: SelectCell(m_col - 1, m_row); break;
    case Qt::Key_Right: SelectCell(m_col + 1, m_row); break;
    case Qt::Key_Up: SelectCell(m_col, m_row - 1); break;
    case Qt::Key_Down: SelectCell(m_col, m_row + 1); break;
    case Qt::Key_PageUp: SelectCell(m_col, m_row - visible); break;
    case Qt::Key_PageDown: SelectCell(m_col, m_row + visible); break;
    case Qt::Key_Home: SelectCell(0, m_row); break;
    case Qt::Key_End: SelectCell(m_columns - 1, m_row); break;
    // The base class leaves keys it has no use for unaccepted, so Enter and Esc still reach the
    // dialog.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
}

// --- zoom panel --------------------------------------------------------------

TZoomPanel::TZoomPanel(QWidget* parent) : QWidget(parent) {}

// Only widens the panel, keeping its left edge, so the caller sets the cell's geometry first;
// otherwise the width of an earlier wide character would remain. The font must be the same as in
// paintEvent, or the measured width would not fit the text drawn.
void TZoomPanel::fitWidth()
{
    QFont font(FontName);
    font.setPixelSize(qMax(1, height() - 10));
    const int width = QFontMetrics(font).horizontalAdvance(Text);
    if (width > this->width()) resize(width, height());
}

void TZoomPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xD2, 0xE7, 0xFF));
    painter.setPen(QColor(0x37, 0x9B, 0xCD));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont font(FontName);
    font.setPixelSize(qMax(1, height() - 10));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, Text);
}

// --- dialog ----------------------------------------------------------------

TSymbolFrm::TSymbolFrm(QWidget* parent)
    : TRichTextDialog(parent, TLookSlot::SymbolFrm, SymbolHelpTopic)
{
    BindGlobal(SymbolFrm, this);
    setObjectName(QStringLiteral("SymbolFrm"));
    auto* boxes = new QGridLayout;
    fontLabel = new QLabel(contentPanel);
    fontCombo = new QComboBox(contentPanel);
    fontCombo->setMinimumWidth(200);
    charsetLabel = new QLabel(contentPanel);
    charsetCombo = new QComboBox(contentPanel);
    charsetCombo->setMinimumWidth(200);
    blockLabel = new QLabel(contentPanel);
    blockCombo = new QComboBox(contentPanel);
    blockCombo->setMinimumWidth(215);
    fontLabel->setBuddy(fontCombo);
    charsetLabel->setBuddy(charsetCombo);
    blockLabel->setBuddy(blockCombo);
    boxes->addWidget(fontLabel, 0, 0);
    boxes->addWidget(fontCombo, 0, 1);
    boxes->addWidget(charsetLabel, 1, 0);
    boxes->addWidget(charsetCombo, 1, 1);
    boxes->addWidget(blockLabel, 1, 2, Qt::AlignRight);
    boxes->addWidget(blockCombo, 1, 3);
    boxes->setColumnStretch(2, 1);
    PanelLayout()->addLayout(boxes);
    symbolGrid = new TSymbolGrid(contentPanel);
    symbolGrid->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect, bool selected) {
        drawSymbolCell(p, c, r, rect, selected);
    };
    auto* outline = new QFrame(contentPanel);
    outline->setFrameShape(QFrame::Box);
    auto* outlineLayout = new QVBoxLayout(outline);
    outlineLayout->setContentsMargins(1, 1, 1, 1);
    outlineLayout->addWidget(symbolGrid);
    PanelLayout()->addWidget(outline);
    QHBoxLayout* row = AddButtonRow();
    codeLabel = new QLabel(contentPanel);
    QFont bold = codeLabel->font();
    bold.setBold(true);
    codeLabel->setFont(bold);
    row->insertWidget(0, codeLabel, 1);

    // The combo boxes emit activated only for a choice by the user. Code that sets an index has to
    // call the matching choose method itself, as SelectSymbol does.
    connect(fontCombo, &QComboBox::activated, this, &TSymbolFrm::chooseFont);
    connect(charsetCombo, &QComboBox::activated, this, &TSymbolFrm::chooseCharset);
    connect(blockCombo, &QComboBox::activated, this, &TSymbolFrm::chooseBlock);
    connect(symbolGrid, &TSymbolGrid::CellSelected, this, &TSymbolFrm::showSelectedCell);
    connect(symbolGrid, &TSymbolGrid::TopLeftChanged, this, &TSymbolFrm::showSelectedCell);

    SetDesignSize(660, 334);
    // The labels exist by now, as Localize writes to them without a check.
    FormCreate(); // look and texts
    // Has to exist before SelectSymbol below, because chooseFont uses it without a null check.
    ZoomPanel = new TZoomPanel(this);
    ZoomPanel->hide();
    FirstCode = 32;
    LastCode = 65535;
    // The blocks keep their Unicode names; only the first, every block at
    // once, is a word of the interface.
    for (const TUnicodeBlock& block : UnicodeBlocks())
        blockCombo->addItem(blockCombo->count() == 0 ? LanguageText("Text Editor Miscellaneous", "All")
                                                     : QString::fromLatin1(block.Name));
    blockCombo->setCurrentIndex(0);
    fontCombo->addItems(QFontDatabase::families());
    SelectSymbol(183, QStringLiteral("Symbol"), SymbolCharset);
}

TSymbolFrm::~TSymbolFrm() = default;

void TSymbolFrm::Localize()
{
    TRichTextDialog::Localize();
    CodeCaption = QStringLiteral("Character Code: ");
    NoCharacterCaption = QStringLiteral("No Character");
    UnicodeCodeCaption = QStringLiteral("Character Unicode Code: ");
    setWindowTitle(LanguageText("Text Editor Toolbars", "Symbol"));
    fontLabel->setText(EnsureColon(LanguageText("Text Editor Toolbars", "Font")));
    charsetLabel->setText(EnsureColon(LanguageText("Text Editor Miscellaneous", "Character Set")));
    blockLabel->setText(EnsureColon(LanguageText("Text Editor Miscellaneous", "Block")));
    // The English captions set above stay when no language file is loaded. The space at the end
    // parts the caption from the number that showSelectedCell appends.
    if (LanguageFile()) {
        CodeCaption = EnsureColon(LanguageText("Text Editor Miscellaneous", "Character Code")) + QLatin1Char(' ');
        NoCharacterCaption = LanguageText("Text Editor Miscellaneous", "No Character");
        UnicodeCodeCaption = EnsureColon(LanguageText("Text Editor Miscellaneous", "Character Unicode Code")) + QLatin1Char(' ');
    }
}

// Works from font to character set to cell, since each step sets what the next one needs. An
// unknown font falls back to the first in the list, and a character set the font lacks leaves the
// one chosen by chooseFont.
void TSymbolFrm::SelectSymbol(int code, const QString& fontName, int charset)
{
    const int font = fontCombo->findText(fontName, Qt::MatchFixedString);
    fontCombo->setCurrentIndex(font >= 0 ? font : (fontCombo->count() > 0 ? 0 : -1));
    chooseFont();
    for (int i = 0; i < m_charsets.size(); ++i)
        if (m_charsets[i].Charset == charset) charsetCombo->setCurrentIndex(i);
    chooseCharset();
    // FirstCode was just set by chooseCharset. For code 183 with a first code of 32 this is cell
    // 151, counted from 0 along the rows; code 0 means the first cell.
    const int diff = (code == 0 ? 0 : code - FirstCode) & 0xFFFF;
    symbolGrid->SelectCell(diff % SymbolColumns, diff / SymbolColumns);
}

void TSymbolFrm::chooseFont()
{
    if (fontCombo->currentIndex() < 0) return;
    FontName = fontCombo->currentText();
    ZoomPanel->FontName = FontName;
    ZoomPanel->update();
    // The font's character sets: the one chosen before stays when the font
    // has it, else "Unicode".
    const int before = Charset;
    // The old character set was saved above because chooseCharset, called at the end, overwrites
    // it.
    m_charsets = FontCharsets(FontName);
    charsetCombo->clear();
    int selected = int(m_charsets.size()) - 1;
    for (int i = 0; i < m_charsets.size(); ++i) {
        charsetCombo->addItem(Translate(QStringLiteral("Text Editor Miscellaneous"), m_charsets[i].Name, m_charsets[i].Name),
                              m_charsets[i].Charset);
        if (m_charsets[i].Charset == before) selected = i;
    }
    charsetCombo->setCurrentIndex(selected);
    chooseCharset();
    symbolGrid->viewport()->update();
}


// Sets the code range and the grid's rows from the chosen character set, and from the chosen block
// when the set is Unicode. The range is set before the row count because SetRowCount can emit
// TopLeftChanged at once, and showSelectedCell then reads the range.
void TSymbolFrm::chooseCharset()
{
    const int index = charsetCombo->currentIndex();
    Charset = index >= 0 ? charsetCombo->itemData(index).toInt() : UnicodeCharset;
    if (Charset == UnicodeCharset) {
        const auto& blocks = UnicodeBlocks();
        // With no block selected the index is -1, and the bound turns it into the first block.
        const TUnicodeBlock& block = blocks[size_t(qBound(0, blockCombo->currentIndex(), int(blocks.size()) - 1))];
        FirstCode = block.First;
        LastCode = block.Last;
        const int n = LastCode + 1 - FirstCode;
        // Rounds up, so a block with one code more than a full row gets a second row. The cells
        // left over after the last code stay empty.
        symbolGrid->SetRowCount(n / SymbolColumns + (n % SymbolColumns > 0 ? 1 : 0));
    } else {
        FirstCode = 32;
        LastCode = 65535;
        symbolGrid->SetRowCount(8);
    }
    blockLabel->setVisible(Charset == UnicodeCharset);
    blockCombo->setVisible(Charset == UnicodeCharset);
    symbolGrid->viewport()->update();
    // Needed even if the grid emitted nothing, since the same cell may now stand for another code.
    showSelectedCell();
}

// A new block starts at its first character. With other character sets the block plays no part,
// and the selection stays.
void TSymbolFrm::chooseBlock()
{
    if (Charset == UnicodeCharset) symbolGrid->SelectCell(0, 0);
    chooseCharset();
}

int TSymbolFrm::SelectedCode() const
{
    return FirstCode + qMax(0, symbolGrid->Row()) * SymbolColumns + qMax(0, symbolGrid->Col());
}

// Gives an empty string for a cell past the end of the characters. Outside Unicode the end is 255,
// not LastCode: counting from 32, cell 223 is the last with a character and cell 224, code 256, is
// empty.
QString TSymbolFrm::SelectedCharacter() const
{
    const int code = SelectedCode();
    if (Charset == UnicodeCharset && code > LastCode) return {};
    if (Charset != UnicodeCharset && code > 255) return {};
    return SymbolCharacter(Charset, code);
}

void TSymbolFrm::drawSymbolCell(QPainter& painter, int column, int row, const QRect& rect, bool)
{
    // The grid has already set brush and pen for a selected or a plain cell, so the last parameter
    // is not needed. Filling comes before the range check so that empty cells show the selection
    // as well.
    painter.fillRect(rect, painter.brush());
    const int code = FirstCode + row * SymbolColumns + column;
    if (code > (Charset == UnicodeCharset ? LastCode : 255)) return;
    QFont font(FontName);
    // A thirty-second of the smaller of the grid's width and twice its height, rounded to the
    // nearest point: 660 gives 6760 / 320 = 21.
    font.setPointSize(qMax(1, (qMin(symbolGrid->width(), 2 * symbolGrid->height()) * 10 + 160) / 320));
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, SymbolDisplayText(Charset, code));
}

void TSymbolFrm::showSelectedCell()
{
    const int code = SelectedCode();
    const QString character = SelectedCharacter();
    if (character.isEmpty())
        codeLabel->setText(NoCharacterCaption);
    else
        codeLabel->setText((Charset == UnicodeCharset ? UnicodeCodeCaption : CodeCaption) + QString::number(code));
    // An empty cell cannot be accepted.
    if (okButton) okButton->setEnabled(!character.isEmpty());
    if (!ZoomPanel) return;
    ZoomPanel->Text = character.isEmpty() ? QString() : SymbolDisplayText(Charset, code);
    // Over the selected cell, 6 pixels larger on every side.
    const QRect cell = symbolGrid->GetCellRect(symbolGrid->Col(), symbolGrid->Row()).adjusted(-6, -6, 6, 6);
    // The zoom panel is a child of the dialog and not of the viewport, so it can reach over the
    // grid's edge; the cell's position has to be converted to the dialog's coordinates.
    const QPoint origin = symbolGrid->viewport()->mapTo(this, QPoint(0, 0));
    ZoomPanel->setGeometry(cell.translated(origin));
    ZoomPanel->fitWidth();
    ZoomPanel->raise();
    ZoomPanel->show();
    ZoomPanel->update();
}

// The dialog is laid out now: the zoom panel goes over the selected cell's
// final place.
void TSymbolFrm::FormShow() { showSelectedCell(); }

// False only when the selected cell has no character. Without an editor, or with a read-only one,
// nothing is inserted but the result is still true.
bool TSymbolFrm::ApplyToEditor()
{
    const QString character = SelectedCharacter();
    if (!Editor || character.isEmpty() || Editor->isReadOnly()) return !character.isEmpty();
    QTextCursor cursor = Editor->textCursor();
    const QTextCharFormat before = Editor->currentCharFormat();
    QTextCharFormat format = before;
    format.setFontFamilies({FontName});
    // Replaces the selected text, if there is any. The cursor is a copy, so it is handed back to
    // the editor to place the caret after the new character.
    cursor.insertText(character, format); // one undo step
    Editor->setTextCursor(cursor);
    // Typing goes on in the format that was current before.
    Editor->setCurrentCharFormat(before);
    return true;
}

bool ShowSymbolDialog(QTextEdit* editor, QWidget* owner) { return ExecRichTextDialog(SymbolFrm, editor, owner); }
