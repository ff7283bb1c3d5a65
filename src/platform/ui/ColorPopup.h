#pragma once
// The shared colour popup and the colour box that opens it. The popup shows a
// table of 48 colours as a grid of five rows of eight and a row of eight
// standard colours, then "None" (only where a box offers no colour) and
// "More Colors...". A colour box shows its colour as a swatch (an empty
// swatch for clNone) and opens the popup below itself instead of a list.
#include "platform/core/TColor.h"

#include <QFrame>
#include <QPushButton>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;

using TColorTable = std::array<TColor, 48>;

// The table entry of a grid cell: row × 8 + column on the five-row grid,
// 40 + row × 8 + column on the one-row grid; -1 for a cell outside the grid.
int ColorTableIndex(int gridRows, int column, int row);

class TColorGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Columns = 8;
    static constexpr int CellSize = 18;
    TColorGrid(const TColorTable& table, int rows, int firstIndex, QWidget* parent = nullptr);
    int Rows() const { return m_rows; }
    void SetSelectedColor(TColor color);
    // The cell at a point, or (-1, -1).
    QPoint CellAt(QPoint pos) const;
    QPoint CellCentre(int column, int row) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void Picked(TColor color);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TColorTable& m_table;
    int m_rows, m_first;
    TColor m_selected = clNone;
    QPoint m_hot{-1, -1};
};

class TColorPopup : public QFrame
{
    Q_OBJECT
public:
    explicit TColorPopup(const TColorTable& table, QWidget* parent = nullptr);
    void SetTexts(const QString& noneText, const QString& moreColorsText);
    void SetNoneOffered(bool offered);
    // The colour the grids frame as current; "None" is shown pressed for clNone.
    void SetSelectedColor(TColor color);
    // The headings over the two grids, for every popup ("Colors", "Standard
    // Colors" until the language layer gives its texts); a popup takes them
    // each time it shows.
    static void SetHeadingTexts(const QString& colors, const QString& standardColors);
    QLabel* ColorsHeading;
    TColorGrid* ColorsDrawGrid;         // five rows
    QLabel* StandardColorsHeading;
    TColorGrid* StandardColorsDrawGrid; // one row
    QToolButton* ColorNoneButton;
    QToolButton* MoreColorsButton;

Q_SIGNALS:
    void ColorPicked(TColor color);
    void NonePicked();
    void MoreColorsClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeHeadingTexts();
};

// A colour box: a button with a swatch. A click opens the popup; a pick sets
// the colour and emits ColorChosen (a colour set from code emits nothing).
class TColorBox : public QPushButton
{
    Q_OBJECT
public:
    TColorBox(const TColorTable& table, QWidget* parent = nullptr);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    void SetNoneOffered(bool offered) { m_noneOffered = offered; }
    void SetPopupTexts(const QString& noneText, const QString& moreColorsText);
    // Opens the popup below the box (what a click does).
    void OpenPopup();
    TColorPopup* Popup() const { return m_popup; }
    // The colour dialog of "More Colors...": the chosen colour, or nothing
    // when cancelled. Tests replace it.
    using TMoreColorsDialog = std::function<std::optional<TColor>(QWidget* parent, TColor current)>;
    static TMoreColorsDialog& MoreColorsDialog();

Q_SIGNALS:
    void ColorChosen(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(TColor color);
    const TColorTable& m_table;
    TColor m_color = clNone;
    bool m_noneOffered = false;
    QString m_noneText = QStringLiteral("None"), m_moreText = QStringLiteral("More Colors...");
    TColorPopup* m_popup = nullptr;
};
