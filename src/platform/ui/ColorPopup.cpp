/*
 * Paints a colour table as clickable grids, stacks two grids and two buttons in a popup, and opens
 * that popup from a button showing the current colour. A pick travels up as signals: the grid
 * emits the table entry, the popup passes it on, and the box hides the popup, stores the colour
 * and announces it. Grids and boxes refer to the caller's table without copying it, so it has to
 * outlive them. The popup is built at the first opening and given the box's current texts and
 * colour at each one.
 */
#include "platform/ui/ColorPopup.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

// Column 3 of row 2 gives 2 × 8 + 3 = 19 on the five-row grid; column 3 of the one-row grid gives
// 40 + 3 = 43. Any row count other than five is treated as the standard colours.
int ColorTableIndex(int gridRows, int column, int row)
{
    if (column < 0 || column >= TColorGrid::Columns || row < 0 || row >= gridRows) return -1;
    return (gridRows == 5 ? 0 : 40) + row * TColorGrid::Columns + column;
}

TColorGrid::TColorGrid(const TColorTable& table, int rows, int firstIndex, QWidget* parent)
    : QWidget(parent), m_table(table), m_rows(rows), m_first(firstIndex)
{
    // Without tracking, moves arrive only while a button is held, and hovering would not highlight
    // a cell.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize TColorGrid::sizeHint() const { return QSize(Columns * CellSize, m_rows * CellSize); }

void TColorGrid::SetSelectedColor(TColor color)
{
    m_selected = color;
    update();
}

QPoint TColorGrid::CellAt(QPoint pos) const
{
    // Tested before dividing, because integer division rounds towards zero: -5 / 18 is 0 and would
    // count as the first column.
    if (pos.x() < 0 || pos.y() < 0) return {-1, -1};
    const int c = pos.x() / CellSize, r = pos.y() / CellSize;
    if (c >= Columns || r >= m_rows) return {-1, -1};
    return {c, r};
}

QPoint TColorGrid::CellCentre(int column, int row) const
{
    return {column * CellSize + CellSize / 2, row * CellSize + CellSize / 2};
}

void TColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            // Painting counts from the first index given to the constructor, while picking uses
            // ColorTableIndex. The two agree as long as a five-row grid starts at 0 and a one-row
            // grid at 40.
            const TColor colour = m_table[size_t(m_first + r * Columns + c)];
            const QRect cell(c * CellSize, r * CellSize, CellSize, CellSize);
            // The current colour is compared by value, so a colour that occurs twice in the table
            // is marked in both places.
            const bool hot = m_hot == QPoint(c, r), current = colour == m_selected;
            if (hot || current) p.fillRect(cell, palette().highlight());
            // The highlight fills the whole cell first; this 12 × 12 swatch covers its middle and
            // leaves a frame 3 pixels wide.
            p.fillRect(cell.adjusted(3, 3, -3, -3), ToQColor(colour));
            p.setPen(palette().color(QPalette::Mid));
            // An outline covers one pixel more than its rectangle to the right and below, hence -4
            // here against -3 for the fill.
            p.drawRect(cell.adjusted(3, 3, -4, -4));
        }
    if (hasFocus() && m_hot.x() >= 0) {
        p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        p.drawRect(QRect(m_hot.x() * CellSize, m_hot.y() * CellSize, CellSize - 1, CellSize - 1));
    }
}

void TColorGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint cell = CellAt(event->position().toPoint());
    if (cell != m_hot) {
        m_hot = cell;
        update();
    }
}

void TColorGrid::leaveEvent(QEvent*)
{
    // Mouse and arrow keys share this cell, so after the mouse leaves, the keys start again from
    // the first cell.
    m_hot = {-1, -1};
    update();
}

void TColorGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside every cell chooses nothing.
    const QPoint cell = CellAt(event->position().toPoint());
    const int index = ColorTableIndex(m_rows, cell.x(), cell.y());
    // Must come before the cast: -1 turned into an unsigned index would lie far outside the table.
    if (index < 0) return;
    Q_EMIT Picked(m_table[size_t(index)]);
}

void TColorGrid::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys walk the cells, Enter or Space picks: the popup works without a mouse.
    QPoint cell = m_hot.x() < 0 ? QPoint(0, 0) : m_hot;
    switch (event->key()) {
    case Qt::Key_Left: cell.rx() = std::max(0, cell.x() - 1); break;
    case Qt::Key_Right: cell.rx() = std::min(Columns - 1, cell.x() + 1); break;
    case Qt::Key_Up: cell.ry() = std::max(0, cell.y() - 1); break;
    case Qt::Key_Down: cell.ry() = std::min(m_rows - 1, cell.y() + 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_hot.x() >= 0) Q_EMIT Picked(m_table[size_t(ColorTableIndex(m_rows, m_hot.x(), m_hot.y()))]);
        return;
    // Other keys stay unhandled and move up to the popup, where Escape closes it.
    default: QWidget::keyPressEvent(event); return;
    }
    m_hot = cell;
    update();
}

namespace {

QString& colorsHeadingText()
{
    static QString text = QStringLiteral("Colors");
    return text;
}

QString& standardColorsHeadingText()
{
    static QString text = QStringLiteral("Standard Colors");
    return text;
}

} // namespace

// Only stores the texts; a popup that is already open changes at its next showing.
void TColorPopup::SetHeadingTexts(const QString& colors, const QString& standardColors)
{
    colorsHeadingText() = colors;
    standardColorsHeadingText() = standardColors;
}

TColorPopup::TColorPopup(const TColorTable& table, QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("ColorsPopupPanel"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    ColorsHeading = new QLabel(this);
    ColorsHeading->setObjectName(QStringLiteral("ColorsHeaderPB"));
    StandardColorsHeading = new QLabel(this);
    StandardColorsHeading->setObjectName(QStringLiteral("StandardColorsHeaderPB"));
    for (QLabel* heading : {ColorsHeading, StandardColorsHeading}) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    takeHeadingTexts();
    ColorsDrawGrid = new TColorGrid(table, 5, 0, this);
    ColorsDrawGrid->setObjectName(QStringLiteral("ColorsDrawGrid"));
    StandardColorsDrawGrid = new TColorGrid(table, 1, 40, this);
    StandardColorsDrawGrid->setObjectName(QStringLiteral("StandardColorsDrawGrid"));
    ColorNoneButton = new QToolButton(this);
    ColorNoneButton->setObjectName(QStringLiteral("dxBarButtonColorNone"));
    // A click toggles the button by itself; SetSelectedColor puts the pressed look right at the
    // next opening.
    ColorNoneButton->setCheckable(true);
    MoreColorsButton = new QToolButton(this);
    MoreColorsButton->setObjectName(QStringLiteral("dxBarButtonFontMoreColors"));
    for (QToolButton* b : {ColorNoneButton, MoreColorsButton}) {
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    layout->addWidget(ColorsHeading);
    layout->addWidget(ColorsDrawGrid);
    layout->addWidget(StandardColorsHeading);
    layout->addWidget(StandardColorsDrawGrid);
    layout->addWidget(ColorNoneButton);
    layout->addWidget(MoreColorsButton);
    SetTexts(QStringLiteral("None"), QStringLiteral("More Colors..."));
    connect(ColorsDrawGrid, &TColorGrid::Picked, this, &TColorPopup::ColorPicked);
    connect(StandardColorsDrawGrid, &TColorGrid::Picked, this, &TColorPopup::ColorPicked);
    connect(ColorNoneButton, &QToolButton::clicked, this, &TColorPopup::NonePicked);
    connect(MoreColorsButton, &QToolButton::clicked, this, &TColorPopup::MoreColorsClicked);
}

void TColorPopup::SetTexts(const QString& noneText, const QString& moreColorsText)
{
    ColorNoneButton->setText(noneText);
    MoreColorsButton->setText(moreColorsText);
}

void TColorPopup::takeHeadingTexts()
{
    ColorsHeading->setText(colorsHeadingText());
    StandardColorsHeading->setText(standardColorsHeadingText());
}

void TColorPopup::showEvent(QShowEvent* event)
{
    takeHeadingTexts();
    QFrame::showEvent(event);
}

void TColorPopup::SetNoneOffered(bool offered) { ColorNoneButton->setVisible(offered); }

void TColorPopup::SetSelectedColor(TColor color)
{
    ColorsDrawGrid->SetSelectedColor(color);
    StandardColorsDrawGrid->SetSelectedColor(color);
    ColorNoneButton->setChecked(color == clNone);
}

TColorBox::TColorBox(const TColorTable& table, QWidget* parent) : QPushButton(parent), m_table(table)
{
    setMinimumWidth(60);
    connect(this, &QPushButton::clicked, this, &TColorBox::OpenPopup);
}

// Returns a reference to the one function all boxes share, so assigning to it replaces the dialog
// everywhere.
TColorBox::TMoreColorsDialog& TColorBox::MoreColorsDialog()
{
    static TMoreColorsDialog dialog = [](QWidget* parent, TColor current) -> std::optional<TColor> {
        // clNone is not a colour the dialog could start from, so white takes its place.
        const QColor chosen = QColorDialog::getColor(ToQColor(current == clNone ? clWhite : current), parent);
        if (!chosen.isValid()) return std::nullopt;
        return RGBColor(chosen.red(), chosen.green(), chosen.blue());
    };
    return dialog;
}

void TColorBox::SetColor(TColor color)
{
    m_color = color;
    update();
}

void TColorBox::SetPopupTexts(const QString& noneText, const QString& moreColorsText)
{
    m_noneText = noneText;
    m_moreText = moreColorsText;
    if (m_popup) m_popup->SetTexts(noneText, moreColorsText);
}

void TColorBox::OpenPopup()
{
    if (!m_popup) {
        // Made once and owned by the box; later openings reuse it, so the signals are connected
        // only once.
        m_popup = new TColorPopup(m_table, this);
        connect(m_popup, &TColorPopup::ColorPicked, this, [this](TColor c) {
            m_popup->hide();
            choose(c);
        });
        connect(m_popup, &TColorPopup::NonePicked, this, [this] {
            m_popup->hide();
            choose(clNone);
        });
        connect(m_popup, &TColorPopup::MoreColorsClicked, this, [this] {
            // An open popup holds the mouse and keyboard, so it is hidden before the dialog starts
            // its own event loop.
            m_popup->hide();
            if (const std::optional<TColor> c = MoreColorsDialog()(window(), m_color)) choose(*c);
        });
    }
    m_popup->SetTexts(m_noneText, m_moreText);
    m_popup->SetNoneOffered(m_noneOffered);
    m_popup->SetSelectedColor(m_color);
    // Follows the texts and the "None" switch, because both change the size the popup needs.
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_popup->ColorsDrawGrid->setFocus();
}

void TColorBox::choose(TColor color)
{
    // Stored before the signal, so a handler that asks the box for its colour gets the new one.
    // Picking the current colour again still emits.
    SetColor(color);
    Q_EMIT ColorChosen(color);
}

void TColorBox::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter p(this);
    const QRect swatch = rect().adjusted(6, 5, -6, -5);
    if (m_color != clNone) p.fillRect(swatch, ToQColor(m_color));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}
