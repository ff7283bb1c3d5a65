#include "app/helpers/DialogRows.h"

#include <QComboBox>
#include <QDialog>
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

TFormatFileRows AddFormatFileRows(QGridLayout* grid, int row, QWidget* parent, const QString& formatText,
                                  const QStringList& formats, const QString& fileText, int fileMinimumWidth)
{
    TFormatFileRows rows;
    rows.FormatLabel = new QLabel(formatText, parent);
    rows.FormatCombo = new QComboBox(parent);
    rows.FormatCombo->setEditable(false);
    rows.FormatCombo->addItems(formats);
    rows.FormatCombo->setCurrentIndex(0);
    rows.FormatLabel->setBuddy(rows.FormatCombo);
    grid->addWidget(rows.FormatLabel, row, 0);
    grid->addWidget(rows.FormatCombo, row, 1);
    rows.FileLabel = new QLabel(fileText, parent);
    rows.File = MakeFileBox(parent, fileMinimumWidth);
    rows.FileLabel->setBuddy(rows.File.Edit);
    grid->addWidget(rows.FileLabel, row + 1, 0);
    grid->addLayout(rows.File.Layout, row + 1, 1);
    return rows;
}
