#include "app/helpers/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreWindowOver(QWidget* window, QWidget* over)
{
    const QSize size = window->frameGeometry().size();
    QRect area;
    if (over && over->isVisible()) {
        area = over->frameGeometry();
    } else {
        const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        area = screen->availableGeometry();
    }
    window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}
