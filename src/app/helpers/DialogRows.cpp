/*
 * Builds recurring pieces of dialog forms and hands back raw pointers to the controls. The widgets
 * are parented to the dialog or parent passed in, which deletes them, while the layouts start
 * without a parent and the caller has to add them to its own. Larger pieces use smaller ones:
 * AddFormatFileRows takes its file box from MakeFileBox, and AddOkCancelBox its line from
 * MakeSunkenLine. AddGridRows and SetTabChain create nothing and arrange widgets that already
 * exist.
 */
#include "app/helpers/DialogRows.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TOkCancelRow MakeOkCancelRow(QDialog* dialog, const QString& okText, TRowIcons icons,
                             QStyle::StandardPixmap okIcon)
{
    TOkCancelRow row;
    row.Layout = new QHBoxLayout;
    row.Layout->addStretch(1);
    row.Ok = new QPushButton(okText, dialog);
    row.Ok->setDefault(true);
    // Cancel stays an auto-default button: Enter on a focused Cancel cancels,
    // it must never run the dialog's OK action.
    row.Cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    // The two tests overlap on purpose: Both passes both of them, CancelOnly passes just the
    // second, and None passes neither.
    if (icons == TRowIcons::Both) row.Ok->setIcon(dialog->style()->standardIcon(okIcon));
    if (icons != TRowIcons::None) row.Cancel->setIcon(dialog->style()->standardIcon(QStyle::SP_DialogCancelButton));
    row.Layout->addWidget(row.Ok);
    row.Layout->addWidget(row.Cancel);
    QObject::connect(row.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

TFileBox MakeFileBox(QWidget* parent, int minimumWidth)
{
    TFileBox box;
    box.Edit = new QLineEdit(parent);
    // A QLineEdit cuts its text at 32767 characters unless told otherwise; this raises the limit
    // to 262136.
    box.Edit->setMaxLength(32767 * 8);
    box.Edit->setMinimumWidth(minimumWidth);
    box.Button = new QToolButton(parent);
    box.Button->setText(QStringLiteral("..."));
    box.Button->setFocusPolicy(Qt::NoFocus);
    box.Layout = new QHBoxLayout;
    box.Layout->setSpacing(0);
    box.Layout->addWidget(box.Edit);
    box.Layout->addWidget(box.Button);
    return box;
}

void AddFormatFileRows(QGridLayout* grid, int row, QWidget* parent, const QString& formatText,
                       const QStringList& formats, const QString& fileText, int fileMinimumWidth,
                       QLabel*& formatLabel, QComboBox*& formatCombo, QLabel*& fileLabel, QLineEdit*& fileEdit,
                       QToolButton*& browseButton)
{
    formatLabel = new QLabel(formatText, parent);
    formatCombo = new QComboBox(parent);
    formatCombo->setEditable(false);
    formatCombo->addItems(formats);
    // With an empty format list there is no item 0, and the box stays without a selection (index
    // -1).
    formatCombo->setCurrentIndex(0);
    formatLabel->setBuddy(formatCombo);
    grid->addWidget(formatLabel, row, 0);
    grid->addWidget(formatCombo, row, 1);
    fileLabel = new QLabel(fileText, parent);
    // The file box is a layout holding two widgets, so it goes into the grid with addLayout. With
    // row 3 the format pair fills row 3 and the file pair row 4; the caller's next free row is row
    // + 2.
    const TFileBox file = MakeFileBox(parent, fileMinimumWidth);
    fileEdit = file.Edit;
    browseButton = file.Button;
    fileLabel->setBuddy(fileEdit);
    grid->addWidget(fileLabel, row + 1, 0);
    grid->addLayout(file.Layout, row + 1, 1);
}

QFrame* MakeSunkenLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

TOkCancelBox AddOkCancelBox(QBoxLayout* column, QDialog* dialog, QWidget* parent)
{
    TOkCancelBox box;
    box.Line = MakeSunkenLine(parent);
    column->addWidget(box.Line);
    auto* buttons = new QDialogButtonBox(parent);
    // The buttons are added by role, so the button box orders them as the platform's style does,
    // unlike the fixed OK, Cancel order of MakeOkCancelRow. They start without text.
    box.Ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    box.Cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    box.Ok->setDefault(true);
    // Cancel stays an auto-default button, as in the OK/Cancel row: Enter on
    // a focused Cancel cancels and never runs the dialog's OK action.
    column->addWidget(buttons);
    QObject::connect(box.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return box;
}

void AddGridRows(QGridLayout* grid, std::initializer_list<std::initializer_list<QWidget*>> rows, int firstRow)
{
    int row = firstRow;
    for (const auto& cells : rows) {
        int column = 0;
        for (QWidget* cell : cells) {
            // A null is skipped but still counts as a column, which keeps the later cells aligned:
            // {a, null, b} with firstRow 2 puts a at (2, 0) and b at (2, 2).
            if (cell) grid->addWidget(cell, row, column);
            ++column;
        }
        ++row;
    }
}

void SetTabChain(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        // Links neighbours pair by pair from the front: a, b, c gives a to b, then b to c. The
        // first widget has no predecessor and only starts the chain.
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
