#pragma once
// The size of a dialog that the user cannot resize: its design size at 100%,
// or larger where its texts need it (in the language and fonts in use).
#include <QLayout>
#include <QSize>
#include <QWidget>

#include <algorithm>

inline void FixDialogSize(QWidget* dialog, QSize design)
{
    QLayout* layout = dialog->layout();
    if (!layout) return;
    layout->invalidate();
    layout->activate();
    const int width = std::max(design.width(), dialog->sizeHint().width());
    // Wrapped texts take the height they need at that width.
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : dialog->sizeHint().height();
    dialog->setFixedSize(width, std::max(design.height(), height));
}
