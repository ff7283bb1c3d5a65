#pragma once
// The rows the program's dialogs share: the OK/Cancel buttons under a
// dialog's content, a file name box with its "..." browse button, and the
// rows of a grid of labels and boxes.
// Each window keeps its own pointers to the controls and translates their
// texts in its own Localize; these only build them the same way everywhere.
#include <QString>
#include <QStringList>
#include <QStyle>

#include <initializer_list>

class QBoxLayout;
class QComboBox;
class QDialog;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Which buttons of the row carry a standard icon.
enum class TRowIcons { Both, CancelOnly, None };

struct TOkCancelRow
{
    QHBoxLayout* Layout = nullptr;   // stretch, OK, Cancel: right-aligned; the caller adds it to its layout
    QPushButton* Ok = nullptr;       // the default button (Enter)
    QPushButton* Cancel = nullptr;   // rejects the dialog, as Esc does
};

// Builds the row with both buttons parented to `dialog`. Cancel is already
// connected to the dialog's reject(); the caller connects OK.
TOkCancelRow MakeOkCancelRow(QDialog* dialog, const QString& okText = QStringLiteral("OK"),
                             TRowIcons icons = TRowIcons::Both,
                             QStyle::StandardPixmap okIcon = QStyle::SP_DialogOkButton);

struct TFileBox
{
    QHBoxLayout* Layout = nullptr;   // the edit with the button flush against it
    QLineEdit* Edit = nullptr;       // the file name, long paths allowed
    QToolButton* Button = nullptr;   // "...", takes no focus so Tab stays in the form
};

// Builds a file box whose controls are parented to `parent`; the caller
// connects the button to its own file chooser and sets the label's buddy.
TFileBox MakeFileBox(QWidget* parent, int minimumWidth);

// The two rows that open the export dialog and the import wizard, put into
// `grid` at `row` and the row below: a label with the fixed drop-down list of
// `formats` (the first chosen), and a label with a file box. Each label's
// buddy is its control; the controls come back through the last five.
void AddFormatFileRows(QGridLayout* grid, int row, QWidget* parent, const QString& formatText,
                       const QStringList& formats, const QString& fileText, int fileMinimumWidth,
                       QLabel*& formatLabel, QComboBox*& formatCombo, QLabel*& fileLabel, QLineEdit*& fileEdit,
                       QToolButton*& browseButton);

// A sunken line across a dialog, above or between its rows of buttons.
QFrame* MakeSunkenLine(QWidget* parent);

struct TOkCancelBox
{
    QFrame* Line = nullptr;        // the sunken line above the buttons
    QPushButton* Ok = nullptr;     // the default button (Enter)
    QPushButton* Cancel = nullptr; // rejects the dialog, as Esc does
};

// Adds to column a sunken line and below it a button box with OK and Cancel,
// their controls parented to `parent`; the caller's Localize gives their
// texts. Enter presses OK, or Cancel when that has the focus. Cancel is
// already connected to the dialog's reject(), the caller connects OK.
TOkCancelBox AddOkCancelBox(QBoxLayout* column, QDialog* dialog, QWidget* parent);

// Puts each row's widgets into the grid's columns from the left, the rows
// from firstRow down; a null leaves its cell empty.
void AddGridRows(QGridLayout* grid, std::initializer_list<std::initializer_list<QWidget*>> rows, int firstRow = 0);

// Tab goes through the controls in the order given (each one that takes
// focus itself), the rest of the window's order kept around them.
void SetTabChain(std::initializer_list<QWidget*> widgets);
