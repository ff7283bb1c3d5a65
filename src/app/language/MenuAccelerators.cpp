#include "app/language/MenuAccelerators.h"

#include "app/language/LanguageMenu.h"
#include "app/frame/SplashScreenForm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

const QString Excluded = QStringLiteral(".;,:()\"/\\<>!?[]\u2019-+*= ");

QChar folded(QChar c) { return c.toCaseFolded(); }

void assignLevel(const QList<QAction*>& items, QSet<const QMenu*>& visited)
{
    QString taken; // case-folded characters given on this level
    for (QAction* item : items) {
        if (!item || item->isSeparator()) continue;
        const QString caption = item->text();
        if (!caption.contains('&')) {
            // A tab starts the shortcut text Qt draws at the right; it cannot hold the accelerator.
            const qsizetype end = caption.contains('\t') ? caption.indexOf('\t') : caption.size();
            for (qsizetype i = 0; i < end; ++i) {
                const QChar c = caption[i];
                if (c.isSurrogate() || IsExcludedAccelerator(c) || taken.contains(folded(c))) continue;
                taken.append(folded(c));
                item->setText(caption.left(i) + '&' + caption.mid(i));
                break;
            }
        }
        QMenu* sub = item->menu();
        if (sub && sub != LanguageMenu() && !visited.contains(sub)) {
            visited.insert(sub); // a menu reachable twice is done once
            assignLevel(sub->actions(), visited);
        }
    }
}

} // namespace

bool IsExcludedAccelerator(QChar c) { return Excluded.contains(c); }

void AssignAccelerators(const QList<QAction*>& items)
{
    HideSplashScreen();
    QSet<const QMenu*> visited;
    assignLevel(items, visited);
}

void AssignAccelerators(QMenu* menu)
{
    if (menu) AssignAccelerators(menu->actions());
}

void AssignAccelerators(QMenuBar* menuBar)
{
    if (menuBar) AssignAccelerators(menuBar->actions());
}
