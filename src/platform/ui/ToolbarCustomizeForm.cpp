#include "platform/ui/ToolbarCustomizeForm.h"

#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TToolbarTextSource& textSource()
{
    static TToolbarTextSource source;
    return source;
}

TToolbarOptions& options()
{
    static TToolbarOptions current;
    return current;
}

const char* const kCategoryProperty = "toolbarCategory";

const QString kCustomizing = QStringLiteral("Toolbars Customization");
const QString kButtons = QStringLiteral("Buttons");
const QString kCommon = QStringLiteral("Common");
const QString kToolbars = QStringLiteral("Toolbars");

QString colon(const QString& text) { return text.endsWith(QLatin1Char(':')) ? text : text + QLatin1Char(':'); }
QString ellipsis(const QString& text)
{
    return text.endsWith(QLatin1String("...")) ? text : text + QLatin1String("...");
}

QString plainText(const QAction* action)
{
    QString text = action->text();
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    if (text.endsWith(QLatin1String("..."))) text.chop(3);
    return text;
}

QString messageText(int number, const QString& english, const QString& arg = QString())
{
    QString text = ToolbarText(QStringLiteral("Messages"), QStringLiteral("Toolbar message%1").arg(number), english);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) text.replace(at, 2, arg);
    return text;
}

// Shows the bar's tooltips the way the options say, without touching the
// actions' own tooltips (menus and the ribbon use them too).
class TTooltipFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip) return false;
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button || !button->defaultAction()) return false;
        const QString tip = ToolbarTooltip(button->defaultAction(), options());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, button);
        return true;
    }
};

const char* const kTooltipFilterName = "toolbarTooltipFilter";

void applyMenuAnimation(int animation)
{
    // Qt's menus unfold, or fade when fading is on too; the other choices
    // unfold. Menu effects need the general switch of effects.
    if (animation != 0) QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, animation != 0);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, animation == 4);
}

// Asks for a bar's name: "Toolbar name:" and OK/Cancel under the "Toolbars"
// caption.
class TToolbarNameDialog : public QDialog
{
public:
    TToolbarNameDialog(const QString& start, std::function<bool(const QString&)> accept, QWidget* parent)
        : QDialog(parent), m_accept(std::move(accept))
    {
        setObjectName(QStringLiteral("ToolbarNameDialog"));
        setWindowTitle(ToolbarText(kCustomizing, kToolbars, kToolbars));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(colon(ToolbarText(kCustomizing, QStringLiteral("Toolbar name"),
                                                       QStringLiteral("Toolbar name"))),
                                     this));
        m_edit = new QLineEdit(start, this);
        m_edit->setObjectName(QStringLiteral("ToolbarNameEdit"));
        m_edit->selectAll();
        layout->addWidget(m_edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(ToolbarText(kButtons, QStringLiteral("OK"), QStringLiteral("OK")));
        buttons->button(QDialogButtonBox::Cancel)
            ->setText(ToolbarText(kButtons, QStringLiteral("Cancel"), QStringLiteral("Cancel")));
        layout->addWidget(buttons);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        ok->setEnabled(!start.trimmed().isEmpty());
        connect(m_edit, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (m_accept(Name())) QDialog::accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        resize(280, sizeHint().height());
    }
    QString Name() const { return m_edit->text().trimmed(); }

private:
    QLineEdit* m_edit = nullptr;
    std::function<bool(const QString&)> m_accept;
};

} // namespace

void SetToolbarTextSource(TToolbarTextSource source) { textSource() = std::move(source); }

QString ToolbarText(const QString& section, const QString& key, const QString& english)
{
    const TToolbarTextSource& source = textSource();
    return source ? source(section, key, english) : english;
}

void SetCommandCategory(QAction* action, const QString& category)
{
    if (action) action->setProperty(kCategoryProperty, category);
}

QString CommandCategory(const QAction* action)
{
    const QString category = action ? action->property(kCategoryProperty).toString() : QString();
    return category.isEmpty() ? ToolbarText(kCommon, QStringLiteral("Other"), QStringLiteral("Other")) : category;
}

TToolbarOptions ToolbarOptions() { return options(); }

void SetToolbarOptions(const TToolbarOptions& value)
{
    options() = value;
    applyMenuAnimation(value.MenuAnimation);
}

void ApplyToolbarOptions(QToolBar* bar)
{
    if (!bar) return;
    const int side = options().LargeIcons ? 32 : 16;
    bar->setIconSize(QSize(side, side));
    if (!bar->findChild<QObject*>(QString::fromLatin1(kTooltipFilterName), Qt::FindDirectChildrenOnly)) {
        auto* filter = new TTooltipFilter(bar);
        filter->setObjectName(QString::fromLatin1(kTooltipFilterName));
    }
    auto* filter = bar->findChild<QObject*>(QString::fromLatin1(kTooltipFilterName), Qt::FindDirectChildrenOnly);
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        button->removeEventFilter(filter);
        button->installEventFilter(filter);
    }
}

QString ToolbarTooltip(const QAction* action, const TToolbarOptions& value)
{
    if (!action || !value.ShowTooltips) return QString();
    QString tip = action->toolTip();
    if (tip.isEmpty()) tip = plainText(action);
    const QKeySequence key = action->shortcut();
    if (value.ShortcutsInTooltips && !key.isEmpty())
        tip += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    return tip;
}

// --- The window -------------------------------------------------------------

TToolbarCustomizeForm::TToolbarCustomizeForm(const TToolbarOwner& owner, const QList<QAction*>& commands,
                                             QWidget* parent)
    : QDialog(parent), m_owner(owner)
{
    for (QAction* action : commands)
        if (action && !action->isSeparator() && !action->objectName().isEmpty() && !m_commands.contains(action))
            m_commands.append(action);
    setObjectName(QStringLiteral("ToolbarCustomizeForm"));
    setWindowTitle(ToolbarText(kButtons, QStringLiteral("Customize"), QStringLiteral("Customize")));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(m_pages);
    buildToolbarsPage();
    buildCommandsPage();
    buildOptionsPage();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* close = new QPushButton(ToolbarText(kButtons, QStringLiteral("Close"), QStringLiteral("Close")), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    fillToolbarList();
    fillTargetBars();
    updateButtons();
    resize(560, 400);
}

QList<QToolBar*> TToolbarCustomizeForm::listedBars() const
{
    QList<QToolBar*> bars;
    for (QToolBar* bar : OwnerToolbars(m_owner))
        if (!m_owner.ContentsOnly.contains(bar)) bars.append(bar);
    return bars;
}

void TToolbarCustomizeForm::buildToolbarsPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("ToolbarsPage"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(colon(ToolbarText(kCustomizing, kToolbars, kToolbars)), page), 0, 0);
    m_bars = new QListWidget(page);
    m_bars->setObjectName(QStringLiteral("ToolbarsList"));
    grid->addWidget(m_bars, 1, 0, 5, 1);
    auto button = [&](const char* name, const QString& text, int row) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(QString::fromLatin1(name));
        grid->addWidget(b, row, 1);
        return b;
    };
    m_new = button("NewButton", ellipsis(ToolbarText(kToolbars, QStringLiteral("New"), QStringLiteral("New"))), 1);
    m_rename = button("RenameButton",
                      ellipsis(ToolbarText(kToolbars, QStringLiteral("Rename"), QStringLiteral("Rename"))), 2);
    m_delete = button("DeleteButton", ToolbarText(kToolbars, QStringLiteral("Delete"), QStringLiteral("Delete")), 3);
    m_reset = button("ResetButton", ellipsis(ToolbarText(kButtons, QStringLiteral("Reset"), QStringLiteral("Reset"))), 4);
    grid->setRowStretch(5, 1);
    m_pages->addTab(page, ToolbarText(kCustomizing, kToolbars, kToolbars));

    connect(m_bars, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(m_bars, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_filling) return;
        const QList<QToolBar*> bars = listedBars();
        const int row = m_bars->row(item);
        if (row >= 0 && row < bars.size()) bars[row]->setVisible(item->checkState() == Qt::Checked);
    });
    connect(m_new, &QPushButton::clicked, this, &TToolbarCustomizeForm::newBar);
    connect(m_rename, &QPushButton::clicked, this, &TToolbarCustomizeForm::renameBar);
    connect(m_delete, &QPushButton::clicked, this, &TToolbarCustomizeForm::deleteBar);
    connect(m_reset, &QPushButton::clicked, this, &TToolbarCustomizeForm::resetBar);
}

void TToolbarCustomizeForm::buildCommandsPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("CommandsPage"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(colon(ToolbarText(kCommon, QStringLiteral("Categories"), QStringLiteral("Categories"))),
                               page),
                    0, 0);
    grid->addWidget(new QLabel(colon(ToolbarText(kCommon, QStringLiteral("Commands"), QStringLiteral("Commands"))), page),
                    0, 1);
    m_categories = new QListWidget(page);
    m_categories->setObjectName(QStringLiteral("CategoriesList"));
    grid->addWidget(m_categories, 1, 0);
    m_commandList = new QListWidget(page);
    m_commandList->setObjectName(QStringLiteral("CommandsList"));
    grid->addWidget(m_commandList, 1, 1);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    m_add = new QToolButton(page);
    m_add->setObjectName(QStringLiteral("AddCommandButton"));
    m_add->setArrowType(Qt::RightArrow);
    m_remove = new QToolButton(page);
    m_remove->setObjectName(QStringLiteral("RemoveCommandButton"));
    m_remove->setArrowType(Qt::LeftArrow);
    arrows->addWidget(m_add);
    arrows->addWidget(m_remove);
    arrows->addStretch();
    grid->addLayout(arrows, 1, 2);

    m_target = new QComboBox(page);
    m_target->setObjectName(QStringLiteral("TargetToolbarBox"));
    grid->addWidget(m_target, 0, 3);
    m_barItems = new QListWidget(page);
    m_barItems->setObjectName(QStringLiteral("ToolbarCommandsList"));
    grid->addWidget(m_barItems, 1, 3);
    m_beginGroup = new QCheckBox(ToolbarText(kCustomizing, QStringLiteral("Begin a Group"), QStringLiteral("Begin a Group")),
                                 page);
    m_beginGroup->setObjectName(QStringLiteral("BeginGroupBox"));
    grid->addWidget(m_beginGroup, 2, 3);

    auto* description = new QGroupBox(ToolbarText(kCommon, QStringLiteral("Description"), QStringLiteral("Description")),
                                      page);
    auto* descriptionLayout = new QVBoxLayout(description);
    m_description = new QLabel(description);
    m_description->setObjectName(QStringLiteral("DescriptionLabel"));
    m_description->setWordWrap(true);
    descriptionLayout->addWidget(m_description);
    grid->addWidget(description, 2, 0, 1, 2);
    m_pages->addTab(page, ToolbarText(kCommon, QStringLiteral("Commands"), QStringLiteral("Commands")));

    // The lists of commands show every name whole, in any language: each is
    // at least as wide as the widest name with its picture and a scroll bar.
    for (QListWidget* list : {m_commandList, m_barItems}) {
        for (const QAction* action : m_commands) new QListWidgetItem(action->icon(), plainText(action), list);
        const int widest = list->sizeHintForColumn(0);
        list->clear();
        list->setMinimumWidth(widest + 2 * list->frameWidth()
                              + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) + 2);
    }

    // Categories in the order their first command comes.
    QStringList categories;
    for (const QAction* action : m_commands)
        if (!categories.contains(CommandCategory(action))) categories.append(CommandCategory(action));
    m_categories->addItems(categories);
    connect(m_categories, &QListWidget::currentRowChanged, this, [this] { fillCommands(); });
    connect(m_commandList, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(m_target, &QComboBox::currentIndexChanged, this, [this] { fillBarItems(); });
    connect(m_barItems, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(m_add, &QToolButton::clicked, this, &TToolbarCustomizeForm::addCommand);
    connect(m_remove, &QToolButton::clicked, this, &TToolbarCustomizeForm::removeCommand);
    connect(m_beginGroup, &QCheckBox::toggled, this, &TToolbarCustomizeForm::beginGroupToggled);
    if (!categories.isEmpty()) m_categories->setCurrentRow(0);
}

void TToolbarCustomizeForm::buildOptionsPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("OptionsPage"));
    auto* layout = new QVBoxLayout(page);
    auto box = [&](const char* name, const QString& key) {
        auto* b = new QCheckBox(ToolbarText(kCustomizing, key, key), page);
        b->setObjectName(QString::fromLatin1(name));
        layout->addWidget(b);
        return b;
    };
    m_largeIcons = box("LargeIconsBox", QStringLiteral("Large icons"));
    m_tooltips = box("ShowTooltipsBox", QStringLiteral("Show ToolTips on toolbars"));
    m_shortcuts = box("ShortcutsInTooltipsBox", QStringLiteral("Show shortcut keys in ToolTips"));
    auto* animationRow = new QHBoxLayout;
    animationRow->addWidget(new QLabel(
        colon(ToolbarText(kCustomizing, QStringLiteral("Menu animations"), QStringLiteral("Menu animations"))), page));
    m_animation = new QComboBox(page);
    m_animation->setObjectName(QStringLiteral("MenuAnimationBox"));
    m_animation->addItem(QStringLiteral("(%1)").arg(ToolbarText(kButtons, QStringLiteral("None"), QStringLiteral("None"))));
    for (const QString& key : {QStringLiteral("Random"), QStringLiteral("Unfold"), QStringLiteral("Slide"),
                               QStringLiteral("Fade")})
        m_animation->addItem(ToolbarText(kCustomizing, key, key));
    animationRow->addWidget(m_animation);
    animationRow->addStretch();
    layout->addLayout(animationRow);
    layout->addStretch();
    m_pages->addTab(page, ToolbarText(kToolbars, QStringLiteral("Options"), QStringLiteral("Options")));

    const TToolbarOptions current = ToolbarOptions();
    m_largeIcons->setChecked(current.LargeIcons);
    m_tooltips->setChecked(current.ShowTooltips);
    m_shortcuts->setChecked(current.ShortcutsInTooltips);
    m_animation->setCurrentIndex(std::clamp(current.MenuAnimation, 0, 4));
    for (QCheckBox* b : {m_largeIcons, m_tooltips, m_shortcuts})
        connect(b, &QCheckBox::toggled, this, &TToolbarCustomizeForm::optionsChanged);
    connect(m_animation, &QComboBox::currentIndexChanged, this, &TToolbarCustomizeForm::optionsChanged);
}

void TToolbarCustomizeForm::fillToolbarList(QToolBar* select)
{
    m_filling = true;
    const int keep = m_bars->currentRow();
    m_bars->clear();
    const QList<QToolBar*> bars = listedBars();
    for (QToolBar* bar : bars) {
        auto* item = new QListWidgetItem(bar->windowTitle(), m_bars);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
    }
    const int row = select ? int(bars.indexOf(select)) : std::min(keep, int(bars.size()) - 1);
    m_bars->setCurrentRow(std::max(row, bars.isEmpty() ? -1 : 0));
    m_filling = false;
    updateButtons();
}

void TToolbarCustomizeForm::fillTargetBars()
{
    QToolBar* keep = TargetBar();
    m_filling = true;
    m_target->clear();
    for (QToolBar* bar : OwnerToolbars(m_owner))
        m_target->addItem(bar->windowTitle(), QVariant::fromValue(static_cast<QObject*>(bar)));
    const int at = keep ? m_target->findData(QVariant::fromValue(static_cast<QObject*>(keep))) : -1;
    m_target->setCurrentIndex(at >= 0 ? at : (m_target->count() > 0 ? 0 : -1));
    m_filling = false;
    fillBarItems();
}

void TToolbarCustomizeForm::fillCommands()
{
    m_commandList->clear();
    const QString category = m_categories->currentItem() ? m_categories->currentItem()->text() : QString();
    for (QAction* action : m_commands) {
        if (CommandCategory(action) != category) continue;
        auto* item = new QListWidgetItem(action->icon(), plainText(action), m_commandList);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(action)));
    }
    if (m_commandList->count() > 0) m_commandList->setCurrentRow(0);
    updateButtons();
}

void TToolbarCustomizeForm::fillBarItems(int select)
{
    if (m_filling) return;
    m_barItems->clear();
    if (QToolBar* bar = TargetBar()) {
        for (QAction* action : bar->actions()) {
            if (action->isSeparator()) continue;
            auto* item = new QListWidgetItem(action->icon(), plainText(action), m_barItems);
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(action)));
        }
    }
    if (m_barItems->count() > 0) m_barItems->setCurrentRow(std::clamp(select, 0, m_barItems->count() - 1));
    updateButtons();
}

QToolBar* TToolbarCustomizeForm::TargetBar() const
{
    return qobject_cast<QToolBar*>(m_target->currentData().value<QObject*>());
}

void TToolbarCustomizeForm::SetTargetBar(QToolBar* bar)
{
    const int at = m_target->findData(QVariant::fromValue(static_cast<QObject*>(bar)));
    if (at >= 0) m_target->setCurrentIndex(at);
}

QToolBar* TToolbarCustomizeForm::selectedBar() const
{
    const QList<QToolBar*> bars = listedBars();
    const int row = m_bars->currentRow();
    return row >= 0 && row < bars.size() ? bars[row] : nullptr;
}

void TToolbarCustomizeForm::updateButtons()
{
    if (!m_reset || !m_beginGroup) return; // still being built
    QToolBar* bar = selectedBar();
    m_new->setEnabled(CanAddUserToolbars(m_owner));
    m_rename->setEnabled(IsUserToolbar(bar));
    m_delete->setEnabled(IsUserToolbar(bar));
    m_reset->setEnabled(bar && !IsUserToolbar(bar));

    const QListWidgetItem* command = m_commandList->currentItem();
    auto* action = command ? qobject_cast<QAction*>(command->data(Qt::UserRole).value<QObject*>()) : nullptr;
    QToolBar* target = TargetBar();
    m_add->setEnabled(action && target && !target->actions().contains(action));
    m_description->setText(action ? (action->statusTip().isEmpty() ? action->toolTip() : action->statusTip())
                                  : QString());

    const int row = m_barItems->currentRow();
    m_remove->setEnabled(target && row >= 0);
    const QSignalBlocker block(m_beginGroup);
    bool group = false;
    if (target && row > 0) {
        const QList<QAction*> items = target->actions();
        auto* chosen = qobject_cast<QAction*>(m_barItems->item(row)->data(Qt::UserRole).value<QObject*>());
        const qsizetype at = items.indexOf(chosen);
        group = at > 0 && items[at - 1]->isSeparator();
    }
    m_beginGroup->setChecked(group);
    m_beginGroup->setEnabled(target && row > 0);
}

bool TToolbarCustomizeForm::nameTaken(const QString& name, const QToolBar* except) const
{
    for (const QToolBar* bar : OwnerToolbars(m_owner))
        if (bar != except && bar->windowTitle().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString TToolbarCustomizeForm::askName(const QString& start, const QToolBar* except)
{
    TToolbarNameDialog dialog(start, [this, except](const QString& name) {
        if (!nameTaken(name, except)) return true;
        ShowMessage(messageText(5, QStringLiteral("A toolbar named '%s' already exists. Type another name."), name),
                    QString(), TMsgIcon::Warning, mbOK, this);
        return false;
    }, this);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.Name();
}

void TToolbarCustomizeForm::newBar()
{
    QString start;
    for (int n = 1; start.isEmpty() || nameTaken(start, nullptr); ++n)
        start = QStringLiteral("Custom %1").arg(n);
    const QString name = askName(start, nullptr);
    if (name.isEmpty()) return;
    QToolBar* bar = AddUserToolbar(m_owner, name);
    if (!bar) return;
    ApplyToolbarOptions(bar);
    fillToolbarList(bar);
    fillTargetBars();
}

void TToolbarCustomizeForm::renameBar()
{
    QToolBar* bar = selectedBar();
    if (!IsUserToolbar(bar)) return;
    const QString name = askName(bar->windowTitle(), bar);
    if (name.isEmpty()) return;
    bar->setWindowTitle(name);
    fillToolbarList(bar);
    fillTargetBars();
}

void TToolbarCustomizeForm::deleteBar()
{
    QToolBar* bar = selectedBar();
    if (!IsUserToolbar(bar)) return;
    const QString text =
        messageText(1, QStringLiteral("Are you sure you want to delete the '%s' toolbar?"), bar->windowTitle());
    if (ShowMessage(text, QString(), TMsgIcon::Question, mbOKCancel, this) != mrOk) return;
    delete bar;
    fillToolbarList();
    fillTargetBars();
}

void TToolbarCustomizeForm::resetBar()
{
    QToolBar* bar = selectedBar();
    if (!bar || IsUserToolbar(bar)) return;
    const QString text = messageText(2, QStringLiteral("Are you sure you want to reset the changes made to the '%s' toolbar?"),
                                     bar->windowTitle());
    if (ShowMessage(text, QString(), TMsgIcon::Question, mbOKCancel, this) != mrOk) return;
    // Shared commands the bar was built with may live outside its window and
    // be on no bar now: the offered commands are searched as well.
    QList<QAction*> known;
    if (QWidget* window = bar->window()) known = window->findChildren<QAction*>();
    known += bar->actions();
    known += m_commands;
    SetToolbarItems(bar, BuiltInToolbarItems(bar), known);
    ApplyToolbarOptions(bar);
    if (bar == TargetBar()) fillBarItems();
}

void TToolbarCustomizeForm::addCommand()
{
    QToolBar* bar = TargetBar();
    const QListWidgetItem* command = m_commandList->currentItem();
    auto* action = command ? qobject_cast<QAction*>(command->data(Qt::UserRole).value<QObject*>()) : nullptr;
    if (!bar || !action || bar->actions().contains(action)) return;
    // After the chosen command of the bar, or at its end.
    const int row = m_barItems->currentRow();
    QAction* before = nullptr;
    if (row >= 0) {
        auto* chosen = qobject_cast<QAction*>(m_barItems->item(row)->data(Qt::UserRole).value<QObject*>());
        const QList<QAction*> items = bar->actions();
        const qsizetype at = items.indexOf(chosen);
        if (at >= 0 && at + 1 < items.size()) before = items[at + 1];
    }
    bar->insertAction(before, action);
    ApplyToolbarOptions(bar);
    fillBarItems(row + 1);
}

void TToolbarCustomizeForm::removeCommand()
{
    QToolBar* bar = TargetBar();
    const int row = m_barItems->currentRow();
    if (!bar || row < 0) return;
    auto* chosen = qobject_cast<QAction*>(m_barItems->item(row)->data(Qt::UserRole).value<QObject*>());
    QList<QAction*> items = bar->actions();
    const qsizetype at = items.indexOf(chosen);
    if (at < 0) return;
    bar->removeAction(chosen);
    // A group start of its own goes with it, unless the next command keeps it.
    items = bar->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const bool separator = items[i]->isSeparator();
        const bool leading = i == 0;
        const bool doubled = i + 1 < items.size() && items[i + 1]->isSeparator();
        const bool trailing = i + 1 == items.size();
        if (separator && (leading || doubled || trailing)) {
            bar->removeAction(items[i]);
            if (items[i]->parent() == bar) items[i]->deleteLater();
        }
    }
    fillBarItems(row);
}

void TToolbarCustomizeForm::beginGroupToggled(bool on)
{
    QToolBar* bar = TargetBar();
    const int row = m_barItems->currentRow();
    if (!bar || row <= 0) return;
    auto* chosen = qobject_cast<QAction*>(m_barItems->item(row)->data(Qt::UserRole).value<QObject*>());
    const QList<QAction*> items = bar->actions();
    const qsizetype at = items.indexOf(chosen);
    if (at <= 0) return;
    QAction* previous = items[at - 1];
    if (on && !previous->isSeparator()) {
        bar->insertSeparator(chosen);
    } else if (!on && previous->isSeparator()) {
        bar->removeAction(previous);
        if (previous->parent() == bar) previous->deleteLater();
    }
    fillBarItems(row);
}

void TToolbarCustomizeForm::optionsChanged()
{
    TToolbarOptions value;
    value.LargeIcons = m_largeIcons->isChecked();
    value.ShowTooltips = m_tooltips->isChecked();
    value.ShortcutsInTooltips = m_shortcuts->isChecked();
    value.MenuAnimation = m_animation->currentIndex();
    m_shortcuts->setEnabled(value.ShowTooltips);
    SetToolbarOptions(value);
    for (QToolBar* bar : OwnerToolbars(m_owner)) ApplyToolbarOptions(bar);
}

int RunToolbarCustomizing(const TToolbarOwner& owner, const QList<QAction*>& commands, QWidget* parent,
                          const TToolbarCustomizingHooks& hooks)
{
    TToolbarCustomizeForm form(owner, commands, parent ? parent : owner.Window);
    if (hooks.Shown) hooks.Shown();
    const int result = form.exec();
    if (hooks.Hidden) hooks.Hidden();
    return result;
}

int RunToolbarCustomizing(QMainWindow& window, const QList<QAction*>& commands, QWidget* parent)
{
    return RunToolbarCustomizing(MainWindowToolbars(window), commands, parent);
}
