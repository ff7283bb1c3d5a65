#include "platform/ui/PendingEdit.h"

#include "platform/ui/DateTimeEdit.h"

#include <QAbstractSpinBox>
#include <QWidget>

bool CommitPendingEdit(QWidget* window)
{
    if (!window) return true;
    // The window's own focus, also while another program (a screen reader)
    // is the active one and QApplication::focusWidget() is none.
    QWidget* focus = window->window()->focusWidget();
    for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* date = qobject_cast<TDateTimeEdit*>(w)) return !date->HasTypedText() || date->AcceptTypedText();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            spin->interpretText();
            return true;
        }
    }
    return true;
}
