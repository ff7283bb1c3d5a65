#include "support/WindowFit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextDocumentFragment>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace testsupport {

namespace {

// "QLabel dateLabel in GoToDateFrm" names the control in a message.
QString describe(const QWidget* widget)
{
    QString name = widget->objectName();
    if (name.isEmpty()) {
        // The nearest named parent tells where an unnamed control sits.
        for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
            if (!p->objectName().isEmpty()) {
                name = QStringLiteral("(unnamed, in %1)").arg(p->objectName());
                break;
            }
        }
    }
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), name);
}

// The text as shown, without accelerator markers.
QString shownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString sizeProblem(const QWidget* widget, const QString& text, QSize needed, QSize has)
{
    return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
        .arg(describe(widget), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(has.width())
        .arg(has.height());
}

void checkLabel(const QLabel* label, QStringList& problems)
{
    const QString text = label->text();
    if (text.isEmpty()) return;
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            problems << sizeProblem(label, text, QSize(label->width(), needed), label->size());
        return;
    }
    const QSize needed = label->minimumSizeHint();
    if (needed.width() > label->width() || needed.height() > label->height())
        problems << sizeProblem(label, text, needed, label->size());
}

void checkButton(const QAbstractButton* button, QStringList& problems)
{
    if (button->text().isEmpty()) return;
    const QSize needed = button->sizeHint();
    if (needed.width() > button->width() || needed.height() > button->height())
        problems << sizeProblem(button, button->text(), needed, button->size());
}

void checkGroupBox(const QGroupBox* group, QStringList& problems)
{
    if (group->title().isEmpty()) return;
    const QSize needed = group->minimumSizeHint();
    if (needed.width() > group->width())
        problems << sizeProblem(group, group->title(), needed, group->size());
}

void checkTabBar(const QTabBar* bar, QStringList& problems)
{
    const QRect shown = bar->rect();
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) continue;
        const QString text = shownText(bar->tabText(i));
        const QRect tab = bar->tabRect(i);
        if (!shown.contains(tab)) {
            problems << QStringLiteral("%1: tab \"%2\" lies outside the bar").arg(describe(bar), text);
            continue;
        }
        int needed = bar->fontMetrics().horizontalAdvance(text) + space;
        if (!bar->tabIcon(i).isNull()) needed += bar->iconSize().width();
        if (needed > tab.width())
            problems << sizeProblem(bar, text, QSize(needed, tab.height()), tab.size());
    }
}

void checkHeader(const QHeaderView* header, QStringList& problems)
{
    const QAbstractItemModel* model = header->model();
    if (!model) return;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical)) continue;
        const QString text = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = text;
        option.section = logical;
        option.orientation = header->orientation();
        option.fontMetrics = header->fontMetrics();
        // The sort arrow takes its room beside the text.
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortUp
                                                                                      : QStyleOptionHeader::SortDown;
        const QSize needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
        const int has = header->sectionSize(logical);
        if (header->orientation() == Qt::Horizontal ? needed.width() > has : needed.height() > has)
            problems << sizeProblem(header, text, needed,
                                    header->orientation() == Qt::Horizontal ? QSize(has, header->height())
                                                                            : QSize(header->width(), has));
    }
}

// The items of a list (QListView, QListWidget) whose text the list cuts: a
// list of commands or choices shows each one whole.
void checkListItems(const QListView* list, QStringList& problems)
{
    const QAbstractItemModel* model = list->model();
    if (!model || list->viewMode() != QListView::ListMode || model->rowCount() > 500) return;
    const int has = list->viewport()->width();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, list->modelColumn());
        const QString text = index.data().toString();
        if (text.isEmpty()) continue;
        const int needed = list->sizeHintForIndex(index).width();
        if (needed > has) problems << sizeProblem(list, text, QSize(needed, 0), QSize(has, 0));
    }
}

// The buttons of the exclusive set (radio buttons, a group of checkable
// buttons) the widget belongs to; empty when it is in none.
QList<QAbstractButton*> exclusiveSet(const QWidget* widget)
{
    auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || !button->isCheckable()) return {};
    if (const QButtonGroup* group = button->group()) return group->exclusive() ? group->buttons() : QList<QAbstractButton*>{};
    QList<QAbstractButton*> set;
    if (button->autoExclusive() && button->parentWidget())
        for (QAbstractButton* other : button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (other->autoExclusive() && !other->group()) set << other;
    return set;
}

// Whether Tab stops at the widget (Qt's own test when it moves the focus).
bool isTabStop(const QWidget* widget, const QWidget* window)
{
    return widget != window && widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
           && !widget->focusProxy() && widget->isVisibleTo(window) && widget->isEnabled();
}

// The widget's outline in the window's coordinates.
QRect placeIn(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// One step down from the window to a control: an item of a layout (a
// widget, or a layout inside it), or a child widget placed without one.
struct TLayoutStep
{
    const QLayout* layout = nullptr; // null: `widget` is placed by hand in its parent
    int index = -1;
    const QWidget* widget = nullptr;
    bool operator==(const TLayoutStep& other) const
    {
        return layout == other.layout && index == other.index && widget == other.widget;
    }
};

bool findInLayout(const QLayout* layout, const QWidget* widget, QList<TLayoutStep>& path)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) {
            path << TLayoutStep{layout, i, nullptr};
            return true;
        }
        if (const QLayout* inner = item->layout()) {
            path << TLayoutStep{layout, i, nullptr};
            if (findInLayout(inner, widget, path)) return true;
            path.removeLast();
        }
    }
    return false;
}

// The steps from the window down to the widget, through every layout and
// container on the way.
QList<TLayoutStep> layoutPath(const QWidget* widget, const QWidget* window)
{
    QList<TLayoutStep> path;
    for (const QWidget* w = widget; w != window && w->parentWidget(); w = w->parentWidget()) {
        QList<TLayoutStep> part;
        const QLayout* layout = w->parentWidget()->layout();
        if (!layout || !findInLayout(layout, w, part)) part = {TLayoutStep{nullptr, -1, w}};
        path = part + path;
    }
    return path;
}

// Whether a layout item holds push buttons and nothing else (spacing aside).
bool buttonsOnly(QLayoutItem* item)
{
    if (QWidget* widget = item->widget()) return qobject_cast<QPushButton*>(widget) != nullptr;
    const QLayout* layout = item->layout();
    if (!layout) return false;
    bool any = false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* inner = layout->itemAt(i);
        if (inner->spacerItem()) continue;
        if (!buttonsOnly(inner)) return false;
        any = true;
    }
    return any;
}

QRect stepPlace(const TLayoutStep& step, const QWidget* window)
{
    if (step.widget) return placeIn(step.widget, window);
    const QRect r = step.layout->itemAt(step.index)->geometry();
    const QWidget* parent = step.layout->parentWidget();
    return parent ? QRect(parent->mapTo(window, r.topLeft()), r.size()) : r;
}

// Reading order of two places by where they lie: the earlier row first
// (rows overlap from top to bottom), left to right within a row.
bool placedBefore(const QRect& b, const QRect& a)
{
    const bool sameRow = b.top() <= a.bottom() && a.top() <= b.bottom();
    if (!sameRow) return b.bottom() < a.top();
    return b.left() < a.left() && b.right() < a.right();
}

// Whether `next` comes before `previous` in reading order. They are compared
// where their ways down from the window part: in a grid or form layout by
// row, then column (a cell spanning rows is a column beside them; a column
// of push buttons beside the fields is read whole before or after them, as
// the commands of a dialog are); in a row of columns (a horizontal box) column by column,
// each column read whole, as a dialog's buttons beside its fields are; in a
// vertical box top to bottom; in a page stack not at all (one page shows);
// elsewhere (placed by hand, bars, the main window's docks) by where they lie.
bool readsBefore(const QWidget* next, const QWidget* previous, const QWidget* window, TReadingOrder order)
{
    const QList<TLayoutStep> a = layoutPath(previous, window);
    const QList<TLayoutStep> b = layoutPath(next, window);
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == b.size()) return true;   // next holds previous: a box is read before its contents
    if (i == a.size()) return false;  // previous holds next
    const TLayoutStep& sa = a[i];
    const TLayoutStep& sb = b[i];
    if (sa.layout && sa.layout == sb.layout) {
        const QLayout* layout = sa.layout;
        if (qobject_cast<const QStackedLayout*>(layout)) return false;
        if (auto* grid = qobject_cast<const QGridLayout*>(layout)) {
            // Cells whose rows overlap stand in one row, read left to right: a
            // cell spanning several rows is a column beside them.
            int ra, ca, rsa, csa, rb, cb, rsb, csb;
            grid->getItemPosition(sa.index, &ra, &ca, &rsa, &csa);
            grid->getItemPosition(sb.index, &rb, &cb, &rsb, &csb);
            // A column of push buttons beside the fields (the dialog's
            // commands) is read whole, before or after the fields.
            if (ca != cb && buttonsOnly(layout->itemAt(sa.index)) != buttonsOnly(layout->itemAt(sb.index)))
                return false;
            const bool sameRow = rb < ra + rsa && ra < rb + rsb;
            const bool byRows = sameRow ? cb < ca : rb < ra;
            const bool sameColumn = cb < ca + csa && ca < cb + csb;
            const bool byColumns = sameColumn ? rb < ra : cb < ca;
            const bool checkBoxes = qobject_cast<QCheckBox*>(layout->itemAt(sa.index)->widget())
                                    && qobject_cast<QCheckBox*>(layout->itemAt(sb.index)->widget());
            if (order == TReadingOrder::Columns) return byColumns;
            return checkBoxes ? byRows && byColumns : byRows;
        }
        if (auto* form = qobject_cast<const QFormLayout*>(layout)) {
            int ra, rb;
            QFormLayout::ItemRole pa, pb;
            form->getItemPosition(sa.index, &ra, &pa);
            form->getItemPosition(sb.index, &rb, &pb);
            return rb < ra || (rb == ra && pb < pa);
        }
        const QRect ga = stepPlace(sa, window), gb = stepPlace(sb, window);
        if (auto* box = qobject_cast<const QBoxLayout*>(layout)) {
            const bool across = box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
            return across ? gb.left() < ga.left() : gb.top() < ga.top();
        }
        return placedBefore(gb, ga);
    }
    return placedBefore(stepPlace(sb, window), stepPlace(sa, window));
}

// The mnemonic key of a control's text (none when the text has no "&X").
QKeySequence mnemonicOf(const QString& text) { return QKeySequence::mnemonic(text); }

// "QLineEdit nameEdit at 10,40" names a control and where it lies.
QString where(const QWidget* widget, const QWidget* window)
{
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return QStringLiteral("%1 at %2,%3").arg(describe(widget)).arg(at.x()).arg(at.y());
}

// Controls whose own keys use Tab: a text editor types it, an item view
// moves between its cells with it; Ctrl+Tab leaves them.
bool keepsTab(const QWidget* widget)
{
    if (auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->tabChangesFocus();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->tabChangesFocus();
    if (auto* view = qobject_cast<const QAbstractItemView*>(widget)) return view->tabKeyNavigation();
    return false;
}

// The chain walked with real Tab presses, as the user walks it: a control
// that keeps the focus on Tab (when it has no use of its own for the key)
// traps a keyboard user. Needs the window active; without that nothing is
// checked here.
void checkTabKeys(QWidget* window, const QList<QWidget*>& chain, QStringList& problems)
{
    if (chain.size() < 2) return; // a lone control keeps the focus, rightly
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 2000)) return;
    chain.front()->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < chain.size(); ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return;
        const qsizetype at = chain.indexOf(focus);
        if (keepsTab(focus) && at >= 0) {
            chain[(at + 1) % chain.size()]->setFocus(Qt::TabFocusReason);
            continue;
        }
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == focus) {
            problems << QStringLiteral("Tab stays in %1").arg(where(focus, window));
            return;
        }
        if (at >= 0 && next != chain[(at + 1) % chain.size()])
            problems << QStringLiteral("Tab goes from %1 to %2, not to %3")
                            .arg(where(focus, window), next ? where(next, window) : QStringLiteral("nothing"),
                                 where(chain[(at + 1) % chain.size()], window));
    }
}

void checkTabChain(QWidget* window, TReadingOrder order, QStringList& problems)
{
    const QList<QWidget*> chain = TabChain(window);
    QList<QAbstractButton*> inSets;
    for (QWidget* stop : chain) inSets << exclusiveSet(stop);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!isTabStop(widget, window) || chain.contains(widget)) continue;
        if (inSets.contains(qobject_cast<QAbstractButton*>(widget))) continue; // by the arrow keys
        problems << QStringLiteral("%1 is not reached by Tab").arg(describe(widget));
    }
    // Controls that take focus by a click only are out of a keyboard user's reach.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisibleTo(window) || !widget->isEnabled()) continue;
        if (widget->focusPolicy() == Qt::ClickFocus && !qobject_cast<QLabel*>(widget) && !widget->focusProxy())
            problems << QStringLiteral("%1 takes focus by a click but not by Tab").arg(describe(widget));
    }
    // The window's bars (tool bars, the ribbon) are strips of their own that
    // Tab visits where Qt puts them; an item view's cell editor belongs to
    // the view, whose own keys move between its cells.
    auto outsideReadingOrder = [](const QWidget* widget) {
        for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QToolBar*>(p) || p->inherits("TRibbonBar") || qobject_cast<const QAbstractItemView*>(p))
                return true;
        return false;
    };
    QList<QWidget*> read;
    for (QWidget* widget : chain)
        if (!outsideReadingOrder(widget)) read << widget;
    for (int i = 1; i < read.size(); ++i)
        if (readsBefore(read[i], read[i - 1], window, order))
            problems << QStringLiteral("Tab goes from %1 back to %2").arg(where(read[i - 1], window), where(read[i], window));
    checkTabKeys(window, chain, problems);
}

void checkMnemonics(QWidget* window, QStringList& problems)
{
    // Each control's mnemonic, with the text that shows it.
    QList<std::pair<QKeySequence, QString>> keys;
    auto add = [&](const QWidget* widget, const QString& text) {
        const QKeySequence key = mnemonicOf(text);
        if (key.isEmpty()) return;
        const QString what = QStringLiteral("%1 \"%2\"").arg(describe(widget), text);
        for (const auto& [other, otherWhat] : keys)
            if (other == key)
                problems << QStringLiteral("%1 and %2 share the key %3")
                                .arg(otherWhat, what, key.toString(QKeySequence::NativeText));
        keys.append({key, what});
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->window() != window || !widget->isVisibleTo(window)) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QString text = label->text();
            const bool richText = label->textFormat() == Qt::RichText
                                  || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
            if (richText || (label->textFormat() == Qt::PlainText && !label->buddy())) continue;
            if (label->buddy())
                add(label, text);
            else if (!mnemonicOf(text).isEmpty())
                problems << QStringLiteral("%1 \"%2\" shows a mnemonic but has no buddy").arg(describe(label), text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(button, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(group, group->title());
        } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i)) add(bar, bar->tabText(i));
        }
    }
}

// Lets the window settle as the user sees it: what a page change sets off
// (a preview drawn, the window sized to the page) runs through a few turns
// of the event loop.
void settle()
{
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
        QTest::qWait(5);
    }
}

// Runs `check` on the window as shown, then on each other page of its tab
// widgets and page stacks in turn, and shows the pages it showed before.
void onEveryPage(QWidget* window, const std::function<void()>& check)
{
    check();
    auto eachPage = [&](auto* pages) {
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            if (i == shown) continue;
            pages->setCurrentIndex(i);
            settle();
            check();
        }
        pages->setCurrentIndex(shown);
        QApplication::processEvents();
    };
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        if (tabs->isVisibleTo(window)) eachPage(tabs);
    // A tab widget's own page stack was walked with its tabs.
    for (QStackedWidget* pages : window->findChildren<QStackedWidget*>())
        if (pages->isVisibleTo(window) && !qobject_cast<QTabWidget*>(pages->parentWidget())) eachPage(pages);
}

} // namespace

QList<QWidget*> TabChain(QWidget* window)
{
    // Qt's Tab follows the focus chain, skipping what cannot take focus by Tab.
    // A set of exclusive buttons is one stop, at the first of them (or the
    // last one that had the focus: Qt then takes Tab from the others); the
    // arrow keys move between them.
    QList<QWidget*> chain;
    QList<QAbstractButton*> inSets;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (chain.contains(w)) break;
        if (!isTabStop(w, window)) continue;
        if (inSets.contains(qobject_cast<QAbstractButton*>(w))) continue;
        inSets << exclusiveSet(w);
        chain << w;
    }
    return chain;
}

QStringList KeyboardProblems(QWidget* window, TReadingOrder order)
{
    if (!window->isVisible()) window->show();
    QApplication::processEvents();
    QStringList problems;
    onEveryPage(window, [&] {
        checkTabChain(window, order, problems);
        checkMnemonics(window, problems);
    });
    problems.removeDuplicates();
    return problems;
}

QStringList TextFitProblems(QWidget* window)
{
    QStringList problems;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(window) && widget != window) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) checkLabel(label, problems);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) checkButton(button, problems);
        else if (auto* group = qobject_cast<QGroupBox*>(widget)) checkGroupBox(group, problems);
        else if (auto* bar = qobject_cast<QTabBar*>(widget)) checkTabBar(bar, problems);
        else if (auto* header = qobject_cast<QHeaderView*>(widget)) checkHeader(header, problems);
        else if (auto* list = qobject_cast<QListView*>(widget)) checkListItems(list, problems);
    }
    return problems;
}

QRect ShownFrame(const QWidget* window)
{
    if (const QWindow* handle = window->windowHandle(); handle && window->isWindow())
        return window->geometry().marginsAdded(handle->frameMargins());
    return window->frameGeometry();
}

QString ScreenFitProblem(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen) return QStringLiteral("%1 has no screen").arg(describe(window));
    const QRect area = screen->availableGeometry();
    const QRect frame = ShownFrame(window);
    if (area.contains(frame)) return {};
    return QStringLiteral("%1 at %2,%3 %4x%5 does not fit the screen's %6,%7 %8x%9")
        .arg(describe(window))
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

QStringList ScrollBarProblems(QWidget* window)
{
    QStringList problems;
    const QScreen* screen = window->screen();
    if (!screen) return problems;
    const bool lowerThanScreen = ShownFrame(window).height() < screen->availableGeometry().height();
    for (const QScrollArea* area : window->findChildren<QScrollArea*>()) {
        if (!area->isVisibleTo(window) || area->window() != window) continue;
        const QWidget* contents = area->widget();
        const QSize has = area->viewport()->size();
        const QSize needs = contents ? contents->size() : QSize();
        if (area->horizontalScrollBar()->isVisible())
            problems << QStringLiteral("%1 scrolls sideways: contents %2x%3 in %4x%5 (window %6x%7)")
                            .arg(describe(area)).arg(needs.width()).arg(needs.height()).arg(has.width()).arg(has.height())
                            .arg(window->width()).arg(window->height());
        // Contents taller (or wider) than the area with no bar to reach the
        // rest are cut off.
        if (contents && needs.height() > has.height() && !area->verticalScrollBar()->isVisible())
            problems << QStringLiteral("%1 cuts its contents: %2x%3 in %4x%5 with no vertical scroll bar (range %6, area %7x%8, min %9)")
                            .arg(describe(area)).arg(needs.width()).arg(needs.height()).arg(has.width()).arg(has.height())
                            .arg(area->verticalScrollBar()->maximum()).arg(area->width()).arg(area->height()).arg(contents->minimumHeight());
        if (contents && needs.width() > has.width() && !area->horizontalScrollBar()->isVisible())
            problems << QStringLiteral("%1 cuts its contents: %2x%3 in %4x%5 with no horizontal scroll bar")
                            .arg(describe(area)).arg(needs.width()).arg(needs.height()).arg(has.width()).arg(has.height());
        if (area->verticalScrollBar()->isVisible() && lowerThanScreen)
            problems << QStringLiteral("%1 scrolls though the screen has room below: contents %2x%3 in %4x%5")
                            .arg(describe(area)).arg(needs.width()).arg(needs.height()).arg(has.width()).arg(has.height());
    }
    return problems;
}

namespace {

QString plainText(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return shownText(text);
}

void addActionTexts(const QList<QAction*>& actions, const QString& where, QList<QPair<QString, QString>>& texts,
                    QSet<const QMenu*>& seen)
{
    for (const QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QString name = QStringLiteral("%1 command %2").arg(where, action->objectName());
        texts.append({name, shownText(action->text())});
        if (action->toolTip() != action->text()) texts.append({name + QStringLiteral(" tool tip"), action->toolTip()});
        if (const QMenu* menu = action->menu(); menu && !seen.contains(menu)) {
            seen.insert(menu);
            addActionTexts(menu->actions(), QStringLiteral("%1 menu \"%2\"").arg(where, shownText(menu->title())),
                           texts, seen);
        }
    }
}

} // namespace

QList<QPair<QString, QString>> ShownTexts(QWidget* window)
{
    QList<QPair<QString, QString>> texts;
    QSet<const QMenu*> menus;
    texts.append({describe(window) + QStringLiteral(" title"), window->windowTitle()});
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (widget != window && (!widget->isVisibleTo(window) || widget->window() != window)) continue;
        const QString where = describe(widget);
        if (!widget->toolTip().isEmpty()) texts.append({where + QStringLiteral(" tool tip"), plainText(widget->toolTip(), Qt::AutoText)});
        if (auto* label = qobject_cast<QLabel*>(widget)) texts.append({where, plainText(label->text(), label->textFormat())});
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts.append({where, shownText(button->text())});
        else if (auto* group = qobject_cast<QGroupBox*>(widget)) texts.append({where, shownText(group->title())});
        else if (auto* edit = qobject_cast<QLineEdit*>(widget)) texts.append({where + QStringLiteral(" placeholder"), edit->placeholderText()});
        else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < bar->count(); ++i) {
                texts.append({where + QStringLiteral(" tab"), shownText(bar->tabText(i))});
                texts.append({where + QStringLiteral(" tab tool tip"), bar->tabToolTip(i)});
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) texts.append({where + QStringLiteral(" item"), combo->itemText(i)});
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            if (const QAbstractItemModel* model = header->model())
                for (int i = 0; i < header->count(); ++i)
                    if (!header->isSectionHidden(i))
                        texts.append({where, model->headerData(i, header->orientation(), Qt::DisplayRole).toString()});
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            // The program's own lists are short; long ones hold the user's data.
            const QAbstractItemModel* model = view->model();
            if (model->rowCount() <= 200 && !qobject_cast<QComboBox*>(view->parentWidget()))
                for (int r = 0; r < model->rowCount(); ++r)
                    for (int c = 0; c < model->columnCount(); ++c)
                        texts.append({where + QStringLiteral(" item"), model->index(r, c).data().toString()});
        } else if (auto* toolBar = qobject_cast<QToolBar*>(widget)) {
            texts.append({where + QStringLiteral(" title"), toolBar->windowTitle()});
        }
        if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QToolBar*>(widget) || widget == window)
            addActionTexts(widget->actions(), where, texts, menus);
    }
    return texts;
}

QStringList LatinWordProblems(QWidget* window, const QStringList& allowed)
{
    QSet<QString> known;
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
    for (const QString& name : allowed)
        for (auto m = letters.globalMatch(name); m.hasNext();) known.insert(m.next().captured().toCaseFolded());
    for (const QString& family : QFontDatabase::families())
        for (auto m = letters.globalMatch(family); m.hasNext();) known.insert(m.next().captured().toCaseFolded());
    if (!window->isVisible()) window->show();
    QApplication::processEvents();
    QStringList problems;
    onEveryPage(window, [&] {
        for (const auto& [where, text] : ShownTexts(window)) {
            // One line per text, naming its first foreign word.
            QString foreign;
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                if (word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('\\')) || word.contains(QLatin1Char('@'))
                    || word.contains(QLatin1Char('_')))
                    continue;
                for (auto m = letters.globalMatch(word); m.hasNext() && foreign.isEmpty();) {
                    const QString latin = m.next().captured();
                    if (!known.contains(latin.toCaseFolded())) foreign = latin;
                }
                if (!foreign.isEmpty()) break;
            }
            if (!foreign.isEmpty()) problems << QStringLiteral("%1 \"%2\": \"%3\"").arg(where, text, foreign);
        }
    });
    problems.removeDuplicates();
    return problems;
}

QStringList WindowFitProblems(QWidget* window)
{
    if (!window->isVisible()) window->show();
    settle();
    QStringList problems;
    const QString screen = ScreenFitProblem(window);
    if (!screen.isEmpty()) problems << screen;
    onEveryPage(window, [&] {
        problems << TextFitProblems(window);
        problems << ScrollBarProblems(window);
    });
    problems.removeDuplicates();
    return problems;
}

} // namespace testsupport
