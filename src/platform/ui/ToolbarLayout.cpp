/*
 * Keeps the contents, visibility and place of a window's tool bars in a registry key and puts them
 * back later, bars made by the user included. Commands are known by object name and group starts
 * by a marker, so one kind of string list serves for storing, resetting and customising, and
 * fillItems turns it back into buttons. What marks a bar (user bar, not customizable, built-in
 * contents) sits in dynamic properties on the bar itself. Loading checks the whole stored layout
 * before it touches a bar, then settles which bars exist, fills them and puts them in order.
 * Built-in contents are recorded when OwnerToolbars first sees a bar, so that has to happen before
 * its contents change.
 */
#include "platform/ui/ToolbarLayout.h"

#include "platform/registry/Registry.h"
#include "platform/ui/ToolbarCustomizeForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace {

// The layout's own format; a key written in another one is left alone.
constexpr int kLayoutVersion = 1;
// Stands for a separator in the item lists. It shares the list with object names, so a command
// named "-" would be read as a group start.
const QString kGroupStart = QStringLiteral("-");

const char* const kBuiltInItemsProperty = "toolbarBuiltInItems";
const char* const kUserBarProperty = "toolbarUserBar";
const char* const kNotCustomizableProperty = "toolbarNotCustomizable";

// The bar's contents as a list fillItems can take. An action without an object name leaves no
// entry, so a command needs a name to be stored and brought back.
QStringList currentItems(const QToolBar* bar)
{
    QStringList items;
    for (const QAction* action : bar->actions()) {
        if (action->isSeparator())
            items.append(kGroupStart);
        else if (!action->objectName().isEmpty())
            items.append(action->objectName());
    }
    return items;
}

// The first call for a bar wins: later calls find the property valid and leave it alone, so
// customised contents never replace the recorded ones. An empty list is a valid value too, so a
// bar that began empty also counts as recorded.
void rememberBuiltIn(QToolBar* bar)
{
    if (!bar || IsUserToolbar(bar) || bar->property(kBuiltInItemsProperty).isValid()) return;
    bar->setProperty(kBuiltInItemsProperty, currentItems(bar));
}

// Gives a bar the listed commands; a group start only between two commands.
void fillItems(QToolBar* bar, const QStringList& items, const QList<QAction*>& known)
{
    // actions() hands out a copy of the list, so the bar can be emptied while looping. Separators
    // the bar owns are deleted, as addSeparator below makes new ones; commands belong to others
    // and are just taken off.
    for (QAction* action : bar->actions()) {
        bar->removeAction(action);
        if (action->isSeparator() && action->parent() == bar) action->deleteLater();
    }
    bool pendingGroup = false;
    for (const QString& item : items) {
        if (item == kGroupStart) {
            // A group start is held back until a command follows it, and is dropped while the bar
            // is still empty. So "-", A, "-", "-", B, "-" gives A, separator, B.
            pendingGroup = !bar->actions().isEmpty();
            continue;
        }
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const QAction* a) { return a && a->objectName() == item; });
        // An unknown name is passed over without clearing pendingGroup: A, "-", X, B with X
        // unknown still puts a separator between A and B.
        if (found == known.end()) continue;
        if (pendingGroup) bar->addSeparator();
        pendingGroup = false;
        bar->addAction(*found);
    }
}

// The box layout a bar sits in, and its place there.
QBoxLayout* boxOf(const QToolBar* bar, int* index = nullptr)
{
    QWidget* parent = bar->parentWidget();
    auto* box = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
    if (!box) return nullptr;
    const int at = box->indexOf(bar);
    // A bar that is not directly in the layout gives null and leaves *index as it was; writeLayout
    // relies on this for its -1.
    if (at < 0) return nullptr;
    if (index) *index = at;
    return box;
}

// One bar as read from its "BarN" key. readBar fills it completely or returns nothing, so the
// defaults never stand in for missing values.
struct TStoredBar
{
    // The bar's object name, by which loading finds the bar again.
    QString Name;
    QString Caption;
    bool UserBar = false;
    bool Visible = true;
    // Index in the parent's box layout, counting the other widgets there as well; -1 when the bar
    // sits in no box layout.
    int Order = -1;
    // A Qt::ToolBarArea as a number, 0 for a bar that is not a direct child of a main window.
    int Area = 0;
    QStringList Items;
};

// Opens the bar's key on the caller's registry object, which then no longer stands on the layout's
// main key.
std::optional<TStoredBar> readBar(TRegistry& reg, const QString& key)
{
    if (!reg.OpenKeyReadOnly(key)) return std::nullopt;
    TStoredBar bar;
    const std::optional<QString> name = reg.TryReadString(QStringLiteral("Name"));
    const std::optional<QString> caption = reg.TryReadString(QStringLiteral("Caption"));
    const std::optional<bool> user = reg.TryReadBool(QStringLiteral("UserBar"));
    const std::optional<bool> visible = reg.TryReadBool(QStringLiteral("Visible"));
    const std::optional<qint32> order = reg.TryReadInteger(QStringLiteral("Order"));
    const std::optional<qint32> area = reg.TryReadInteger(QStringLiteral("Area"));
    const std::optional<qint32> count = reg.TryReadInteger(QStringLiteral("ItemCount"));
    // An empty caption is accepted but an empty name is not, since the name identifies the bar.
    // The bound on the count keeps a damaged value from driving the loop below.
    if (!name || name->isEmpty() || !caption || !user || !visible || !order || !area || !count || *count < 0 ||
        *count > 10000)
        return std::nullopt;
    bar.Name = *name;
    bar.Caption = *caption;
    bar.UserBar = *user;
    bar.Visible = *visible;
    bar.Order = *order;
    bar.Area = *area;
    for (int i = 1; i <= *count; ++i) {
        const std::optional<QString> item = reg.TryReadString(QStringLiteral("Item%1").arg(i));
        // One missing item rejects the bar, and through readLayout the whole layout, rather than
        // loading a bar with a gap.
        if (!item) return std::nullopt;
        bar.Items.append(*item);
    }
    return bar;
}

struct TStoredLayout
{
    QList<TStoredBar> Bars;
    std::optional<TToolbarOptions> Options; // none when not stored whole
};

// All four values or none: an animation of 5, or one missing value, gives nothing, and loading
// then leaves the current options alone.
std::optional<TToolbarOptions> readOptions(TRegistry& reg)
{
    const std::optional<bool> large = reg.TryReadBool(QStringLiteral("LargeIcons"));
    const std::optional<bool> tips = reg.TryReadBool(QStringLiteral("ShowTooltips"));
    const std::optional<bool> shortcuts = reg.TryReadBool(QStringLiteral("ShortcutsInTooltips"));
    const std::optional<qint32> animation = reg.TryReadInteger(QStringLiteral("MenuAnimation"));
    if (!large || !tips || !shortcuts || !animation || *animation < 0 || *animation > 4) return std::nullopt;
    TToolbarOptions options;
    options.LargeIcons = *large;
    options.ShowTooltips = *tips;
    options.ShortcutsInTooltips = *shortcuts;
    options.MenuAnimation = *animation;
    return options;
}

// The whole stored layout, or nothing when any part of it is missing or odd.
std::optional<TStoredLayout> readLayout(const QString& registryPath)
{
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(registryPath)) return std::nullopt;
        const std::optional<qint32> version = reg.TryReadInteger(QStringLiteral("LayoutVersion"));
        const std::optional<qint32> count = reg.TryReadInteger(QStringLiteral("BarCount"));
        if (!version || *version != kLayoutVersion || !count || *count < 0 || *count > 1000) return std::nullopt;
        TStoredLayout layout;
        // Has to come before the loop, because readBar moves reg to another key. Unlike a bad bar,
        // missing options do not reject the layout.
        layout.Options = readOptions(reg);
        QList<TStoredBar>& bars = layout.Bars;
        QStringList names;
        for (int i = 1; i <= *count; ++i) {
            std::optional<TStoredBar> bar = readBar(reg, registryPath + QStringLiteral("\\Bar%1").arg(i));
            // Two bars with one name would make the match by name in LoadToolbarLayout ambiguous,
            // so a duplicate rejects the layout.
            if (!bar || names.contains(bar->Name)) return std::nullopt;
            names.append(bar->Name);
            bars.append(*bar);
        }
        return layout;
    } catch (const ERegistryException&) {
        // A registry error while reading counts as having no layout, so loading returns false with
        // the bars untouched.
        return std::nullopt;
    }
}

// Takes the lowest free number, checked against built-in bars too: with UserToolbar1 and
// UserToolbar3 present the result is UserToolbar2. A deleted bar's name can therefore be used
// again.
QString nextUserBarName(const TToolbarOwner& owner)
{
    QStringList taken;
    for (const QToolBar* bar : OwnerToolbars(owner)) taken.append(bar->objectName());
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("UserToolbar%1").arg(n);
        if (!taken.contains(name)) return name;
    }
}

// The owner's AddBar goes before the main window's own areas; with neither, or when AddBar gives
// no bar, the result is null. The name comes from the caller, so that loading can give a bar its
// stored name back.
QToolBar* makeUserBar(const TToolbarOwner& owner, const QString& caption, const QString& name)
{
    QToolBar* bar = nullptr;
    if (owner.AddBar) {
        bar = owner.AddBar(caption);
    } else if (auto* main = qobject_cast<QMainWindow*>(owner.Window)) {
        bar = new QToolBar(caption, main);
        main->addToolBar(Qt::TopToolBarArea, bar);
    }
    if (!bar) return nullptr;
    bar->setWindowTitle(caption);
    bar->setObjectName(name);
    // From here on IsUserToolbar holds, which lets OwnerToolbars find the bar in the window and
    // keeps it from being reset or given built-in contents.
    bar->setProperty(kUserBarProperty, true);
    // A bar of the user's stays where it was put: it does not float.
    bar->setFloatable(false);
    bar->show();
    return bar;
}

} // namespace

TToolbarOwner MainWindowToolbars(QMainWindow& window)
{
    TToolbarOwner owner;
    owner.Window = &window;
    for (QToolBar* bar : window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        // A bar without a name could not be matched when loading. User bars are left out because
        // OwnerToolbars adds them by searching the window.
        if (bar->objectName().isEmpty() || bar->property(kNotCustomizableProperty).toBool() || IsUserToolbar(bar))
            continue;
        owner.Bars.append(bar);
    }
    return owner;
}

void SetToolbarCustomizable(QToolBar* bar, bool customizable)
{
    // Stored in the negative, so a bar that was never passed here has no property and counts as
    // customizable.
    if (bar) bar->setProperty(kNotCustomizableProperty, !customizable);
}

// Built-in bars come first in the owner's order, then user bars found at any depth below the
// window. Calling it also records the built-in contents of bars not seen before.
QList<QToolBar*> OwnerToolbars(const TToolbarOwner& owner)
{
    QList<QToolBar*> bars;
    for (QToolBar* bar : owner.Bars) {
        if (!bar) continue;
        rememberBuiltIn(bar);
        bars.append(bar);
    }
    if (owner.Window) {
        for (QToolBar* bar : owner.Window->findChildren<QToolBar*>())
            if (IsUserToolbar(bar) && !bars.contains(bar)) bars.append(bar);
    }
    return bars;
}

bool IsUserToolbar(const QToolBar* bar) { return bar && bar->property(kUserBarProperty).toBool(); }

// Bars in ContentsOnly get no entry, as their visibility is not the user's to choose here. The
// fixed bar is listed but its entry is disabled.
void AddToolbarToggles(QMenu* menu, const TToolbarOwner& owner, const QToolBar* fixed)
{
    for (QToolBar* bar : OwnerToolbars(owner)) {
        if (owner.ContentsOnly.contains(bar)) continue;
        QAction* item = menu->addAction(bar->windowTitle());
        item->setCheckable(true);
        // isHidden tells whether the bar itself was hidden, so a bar still counts as shown while
        // its window is not on screen. The state is set before the connection below, so building
        // the menu switches no bar.
        item->setChecked(!bar->isHidden());
        item->setEnabled(bar != fixed);
        QPointer<QToolBar> target(bar);
        QObject::connect(item, &QAction::toggled, bar, [target](bool on) {
            if (target) target->setVisible(on);
        });
    }
}

// Returns null in the cases where CanAddUserToolbars is false, or when the owner's AddBar gives no
// bar.
QToolBar* AddUserToolbar(const TToolbarOwner& owner, const QString& caption)
{
    return makeUserBar(owner, caption, nextUserBarName(owner));
}

bool CanAddUserToolbars(const TToolbarOwner& owner)
{
    return bool(owner.AddBar) || qobject_cast<QMainWindow*>(owner.Window) != nullptr;
}

// For a bar not seen before, the contents it has now become its built-in ones.
QStringList BuiltInToolbarItems(QToolBar* bar)
{
    if (!bar || IsUserToolbar(bar)) return {};
    rememberBuiltIn(bar);
    return bar->property(kBuiltInItemsProperty).toStringList();
}

void ResetToolbar(QToolBar* bar)
{
    if (!bar || IsUserToolbar(bar)) return;
    const QStringList items = BuiltInToolbarItems(bar);
    // The built-in commands are the ones the bar held: look them up among
    // the window's actions, wherever they are.
    QList<QAction*> known;
    // A command the user removed is no longer among the bar's actions but can still be found below
    // the window. The bar's present actions are added for those whose parent lies elsewhere, and
    // must be collected before fillItems empties the bar.
    if (QWidget* window = bar->window()) known = window->findChildren<QAction*>();
    for (QAction* action : bar->actions()) known.append(action);
    fillItems(bar, items, known);
}

// Does not record the built-in contents first, so OwnerToolbars or BuiltInToolbarItems must have
// seen the bar before its first change here.
void SetToolbarItems(QToolBar* bar, const QStringList& items, const QList<QAction*>& knownActions)
{
    if (bar) fillItems(bar, items, knownActions);
}

QStringList ToolbarItems(const QToolBar* bar) { return bar ? currentItems(bar) : QStringList(); }

namespace {

// A key that cannot be created: the store has told why.
struct KeyUnavailable
{
};

// Leaves by exception on failure, KeyUnavailable or the registry's own, and then never reaches the
// batch's Commit. The two callers differ in which of these they turn into a result.
void writeLayout(const TToolbarOwner& owner, const QString& registryPath)
{
    const QList<QToolBar*> bars = OwnerToolbars(owner);
    auto* main = qobject_cast<QMainWindow*>(owner.Window);
    TRegistryBatch batch;
    {
        TRegistry reg;
        // Starting from a fresh key keeps values of an earlier, longer layout from staying beside
        // the new ones.
        if (reg.KeyExists(registryPath)) reg.DeleteKey(registryPath);
        if (!reg.OpenKey(registryPath, true)) throw KeyUnavailable();
        reg.WriteInteger(QStringLiteral("LayoutVersion"), kLayoutVersion);
        reg.WriteInteger(QStringLiteral("BarCount"), int(bars.size()));
        const TToolbarOptions options = ToolbarOptions();
        reg.WriteBool(QStringLiteral("LargeIcons"), options.LargeIcons);
        reg.WriteBool(QStringLiteral("ShowTooltips"), options.ShowTooltips);
        reg.WriteBool(QStringLiteral("ShortcutsInTooltips"), options.ShortcutsInTooltips);
        reg.WriteInteger(QStringLiteral("MenuAnimation"), options.MenuAnimation);
    }
    int number = 0;
    for (QToolBar* bar : bars) {
        TRegistry reg;
        // Bars are numbered from 1, as readLayout expects: three bars give Bar1 to Bar3 and a
        // BarCount of 3.
        if (!reg.OpenKey(registryPath + QStringLiteral("\\Bar%1").arg(++number), true)) throw KeyUnavailable();
        int order = -1;
        boxOf(bar, &order);
        const int area = main && bar->parentWidget() == main ? int(main->toolBarArea(bar)) : 0;
        const QStringList items = currentItems(bar);
        reg.WriteString(QStringLiteral("Name"), bar->objectName());
        reg.WriteString(QStringLiteral("Caption"), bar->windowTitle());
        reg.WriteBool(QStringLiteral("UserBar"), IsUserToolbar(bar));
        reg.WriteBool(QStringLiteral("Visible"), !bar->isHidden());
        reg.WriteInteger(QStringLiteral("Order"), order);
        reg.WriteInteger(QStringLiteral("Area"), area);
        reg.WriteInteger(QStringLiteral("ItemCount"), int(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i)
            reg.WriteString(QStringLiteral("Item%1").arg(i + 1), items[i]);
    }
    batch.Commit();
}

} // namespace

// Returns false when a key cannot be created, but lets an ERegistryException through to the
// caller, unlike SaveToolbarLayout.
bool StoreToolbarLayout(const TToolbarOwner& owner, const QString& registryPath)
{
    try {
        writeLayout(owner, registryPath);
        return true;
    } catch (const KeyUnavailable&) {
        return false;
    }
}

bool SaveToolbarLayout(const TToolbarOwner& owner, const QString& registryPath, QString* error)
{
    try {
        writeLayout(owner, registryPath);
        return true;
    } catch (const KeyUnavailable&) {
        // An empty error text together with false tells the caller that the reason has already
        // been shown.
        if (error) error->clear();
        return false;
    } catch (const ERegistryException& e) {
        if (error) *error = e.Message();
        return false;
    }
}

// Returns false before changing anything when there is no usable layout. Built-in bars that the
// layout does not mention keep their contents, visibility and title.
bool LoadToolbarLayout(const TToolbarOwner& owner, const QString& registryPath, const QList<QAction*>& knownActions)
{
    const std::optional<TStoredLayout> layout = readLayout(registryPath);
    if (!layout) return false;
    const QList<TStoredBar>* stored = &layout->Bars;
    if (layout->Options) SetToolbarOptions(*layout->Options);
    QList<QToolBar*> bars = OwnerToolbars(owner); // also takes the built-in contents first

    // The user's bars: kept when stored, made when missing, gone otherwise.
    QStringList storedNames;
    for (const TStoredBar& s : *stored) storedNames.append(s.Name);
    for (QToolBar* bar : bars) {
        if (IsUserToolbar(bar) && !storedNames.contains(bar->objectName())) {
            bars.removeOne(bar);
            delete bar;
        }
    }
    // The pointers lead into layout, which stays unchanged until the function ends.
    QList<QPair<QToolBar*, const TStoredBar*>> matched;
    for (const TStoredBar& s : *stored) {
        auto found = std::find_if(bars.begin(), bars.end(), [&](QToolBar* b) { return b->objectName() == s.Name; });
        QToolBar* bar = found != bars.end() ? *found : nullptr;
        // A stored user bar must not overwrite a built-in bar of the same name, nor the reverse;
        // such an entry is skipped.
        if (bar && IsUserToolbar(bar) != s.UserBar) continue;
        if (!bar && s.UserBar) bar = makeUserBar(owner, s.Caption, s.Name);
        if (!bar) continue; // a bar this version no longer has
        matched.append({bar, &s});
    }

    QList<QAction*> known = knownActions;
    for (const auto& [bar, s] : matched) {
        // Commands not in knownActions drop off the bar, so the caller has to pass every command a
        // bar may hold.
        fillItems(bar, s->Items, known);
        // Built-in bars keep the title the program gave them; the stored caption counts for user
        // bars alone.
        if (s->UserBar) bar->setWindowTitle(s->Caption);
        if (!owner.ContentsOnly.contains(bar)) bar->setVisible(s->Visible);
    }

    // Order: bars of one box layout take the places they hold among
    // themselves in the stored order; bars of a main window's areas are
    // added again area by area.
    auto* main = qobject_cast<QMainWindow*>(owner.Window);
    QList<QPair<QToolBar*, const TStoredBar*>> byOrder = matched;
    // Bars outside box layouts all have order -1, and the stable sort keeps them in their stored
    // sequence.
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [](const auto& a, const auto& b) { return a.second->Order < b.second->Order; });
    QList<QBoxLayout*> boxes;
    for (const auto& [bar, s] : byOrder)
        if (QBoxLayout* box = boxOf(bar); box && !boxes.contains(box)) boxes.append(box);
    for (QBoxLayout* box : boxes) {
        QList<QToolBar*> inBox;
        QList<int> places;
        for (const auto& [bar, s] : byOrder) {
            int at = -1;
            // A bar stored without a place is left where it is and gives up no place to the
            // others.
            if (boxOf(bar, &at) == box && s->Order >= 0) {
                inBox.append(bar);
                places.append(at);
            }
        }
        // The places the bars hold now are dealt out again in stored order, so other widgets in
        // the box stay put. With A at 0, a label at 1 and B at 2, and B stored before A, B goes to
        // 0 and A to 2.
        std::sort(places.begin(), places.end());
        // All bars come out before one goes in, and they go in by rising place; otherwise the
        // indexes would shift during the work.
        for (QToolBar* bar : inBox) box->removeWidget(bar);
        for (qsizetype i = 0; i < inBox.size(); ++i) box->insertWidget(places[i], inBox[i]);
    }
    if (main) {
        for (const auto& [bar, s] : byOrder) {
            const auto area = Qt::ToolBarArea(s->Area);
            // The stored number may be 0 or a mix of flags, so it is used only when it is exactly
            // one area.
            const bool oneArea = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea ||
                                 area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
            if (bar->parentWidget() != main || !oneArea) continue;
            // Held across the move, so that adding the bar again cannot undo the visibility
            // restored above.
            const bool visible = !bar->isHidden();
            main->addToolBar(area, bar);
            bar->setVisible(visible);
        }
    }
    // Runs over a fresh list, so bars made during loading and bars missing from the layout get the
    // options as well.
    for (QToolBar* bar : OwnerToolbars(owner)) ApplyToolbarOptions(bar);
    return true;
}

// Passes no error text on, so the caller learns only whether saving worked.
bool SaveToolbarLayout(QMainWindow& window, const QString& registryPath)
{
    return SaveToolbarLayout(MainWindowToolbars(window), registryPath);
}

bool LoadToolbarLayout(QMainWindow& window, const QString& registryPath, const QList<QAction*>& knownActions)
{
    return LoadToolbarLayout(MainWindowToolbars(window), registryPath, knownActions);
}
