#pragma once
// The drop-down grid of a table bar button: the shared insert-table panel of
// the popup panels window (10 columns by 8 rows, the size under the mouse in
// its heading); a click on a cell chooses that many rows and columns. Without
// the popup panels window (it lives from the end of start-up to exit) the
// picker is empty.
#include <QPointer>
#include <QWidget>

class QToolButton;
class TTablePopupPanel;

class TTableSizePicker : public QWidget
{
    Q_OBJECT
public:
    explicit TTableSizePicker(QWidget* parent = nullptr);

    // The shared panel's copy shown here, or null.
    TTablePopupPanel* Panel() const;
    // The centre of the cell of a size (rows and columns from 1), in the
    // picker's coordinates; a null point without a panel or off the grid.
    QPoint CellCenter(int rows, int columns) const;

signals:
    void SizeChosen(int rows, int columns);

private:
    QPointer<TTablePopupPanel> m_panel;
};

// A bar button for the insert-table command (rvActionInsertTable1 of the
// rich-text module when it exists): a click runs the command, its drop-down
// is a picker, and a chosen size inserts a table of that size into the note
// editor that was focused when the drop-down opened.
QToolButton* MakeInsertTableButton(QWidget* parent);
