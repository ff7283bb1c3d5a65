/*
 * Builds the ribbon out of Qt widgets and moves them about as it folds. Both kinds of drop-down
 * work by reparenting: a collapsed group lends its body, and a minimised ribbon its stack of tabs,
 * to a Qt::Popup frame, and an event filter puts the widgets back when that frame hides. The tab
 * bar, the stack and m_tabs share one index, so tabs are added to all three in the same order.
 * Buttons are added first; UpdateTabs then hides what stayed empty, and each tab decides from its
 * width which groups collapse. A command run from a group's button closes the drop-downs of both
 * kinds.
 */
#include "platform/ui/RibbonBar.h"

#include "platform/ui/CommandGuard.h"
#include "platform/ui/Skins.h"

#include <QAction>
#include <QApplication>
#include <QActionEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A button group or a row of controls counts as one of these rows, just as a single small button
// does.
constexpr int kSmallRows = 3;
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

// The fallback serves two cases: no skin at all, and a skin that has no colour of that name.
QColor skinColor(const TdxSkin* skin, const char* name, QColor fallback)
{
    if (!skin) return fallback;
    const std::optional<TColor> c = skin->GetColorByName(QString::fromLatin1(name));
    return c ? ToQColor(*c) : fallback;
}

// A large button writes its caption in two lines, broken at the blank
// nearest the middle, so that groups stay narrow.
class TLargeRibbonButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

    // "Save As File" has 12 characters and blanks at 4 and 7; 7 is nearer to the middle, 6, so it
    // becomes "Save As" over "File". Of two blanks equally near, the left one wins. Text without a
    // blank comes back unchanged.
    static QString TwoLines(const QString& text)
    {
        int best = -1;
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char(' ') && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
                best = i;
        if (best < 0) return text;
        QString wrapped = text;
        wrapped[best] = QLatin1Char('\n');
        return wrapped;
    }

protected:
    void actionEvent(QActionEvent* event) override
    {
        // The base class may write the action's text onto the button again in one line, so the
        // wrapping has to follow it.
        QToolButton::actionEvent(event);
        if (defaultAction()) setText(TwoLines(defaultAction()->iconText()));
    }
};

} // namespace

// --- Groups ------------------------------------------------------------------

TRibbonGroup::TRibbonGroup(const QString& caption, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    // The body holds all that moves into the popup. The collapsed button is a child of the group
    // itself, so it stays in place while the body is away.
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(3, 3, 3, 1);
    body->setSpacing(1);
    m_columns = new QHBoxLayout;
    m_columns->setSpacing(2);
    // The stretch gives spare height to the columns, which keeps the caption row at the bottom.
    body->addLayout(m_columns, 1);
    m_captionRow = new QHBoxLayout;
    m_captionRow->setSpacing(0);
    m_caption = new QLabel(caption, m_body);
    m_caption->setAlignment(Qt::AlignCenter);
    m_captionRow->addWidget(m_caption, 1);
    body->addLayout(m_captionRow);
    m_outer->addWidget(m_body);

    m_collapsedButton = new TLargeRibbonButton(this);
    m_collapsedButton->setObjectName(QStringLiteral("RibbonCollapsedGroup"));
    m_collapsedButton->setAutoRaise(true);
    m_collapsedButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_collapsedButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_collapsedButton->hide();
    m_outer->addWidget(m_collapsedButton);
    connect(m_collapsedButton, &QToolButton::clicked, this, [this] {
        if (DroppedDown())
            CloseDropDown();
        else
            DropDown();
    });
    // Comes last because SetCaption writes to the label and to the collapsed button, so both must
    // exist.
    SetCaption(caption);
}

QString TRibbonGroup::Caption() const { return m_caption->text(); }

void TRibbonGroup::SetCaption(const QString& caption)
{
    m_caption->setText(caption);
    // A down arrow under the caption tells that the button drops the group down.
    m_collapsedButton->setText(TLargeRibbonButton::TwoLines(caption) + QStringLiteral("\n\u25BE"));
    m_collapsedButton->setToolTip(caption);
    // The caption button exists only once SetCaptionButton has made it.
    if (m_captionButton) m_captionButton->setToolTip(caption);
}

QToolButton* TRibbonGroup::newButton(bool large)
{
    QToolButton* button = large ? new TLargeRibbonButton(m_body) : new QToolButton(m_body);
    button->setAutoRaise(true);
    button->setIconSize(QSize(large ? kLargeIcon : kSmallIcon, large ? kLargeIcon : kSmallIcon));
    button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    // Lets a large button fill the height of the group beside a column of small ones.
    if (large) button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // A dropped-down group, or tab of a minimised ribbon, closes once one of
    // its commands has run (an item of a drop-down button's menu too).
    connect(button, &QToolButton::triggered, this, [this] { closeDropDowns(); });
    // IsEmpty reads this list. The caption button is not made here, so a group that has nothing
    // else still counts as empty and UpdateTabs hides it.
    m_buttons.append(button);
    return button;
}

// Returns the column for the next row and counts that row at once, so the caller must insert
// exactly one item. Of four small buttons the first three bring m_openRows to 3; the fourth finds
// the column full and opens another. A null m_openColumn also forces a new column.
QVBoxLayout* TRibbonGroup::smallColumn()
{
    if (!m_openColumn || m_openRows >= kSmallRows) {
        m_openColumn = new QVBoxLayout;
        m_openColumn->setSpacing(0);
        m_openColumn->addStretch(1); // kept last: buttons go in above it
        m_columns->addLayout(m_openColumn);
        m_openRows = 0;
    }
    ++m_openRows;
    return m_openColumn;
}

QToolButton* TRibbonGroup::AddLargeButton(QAction* action)
{
    // Closes the open column: small buttons added later then stand to the right of this button,
    // not in a column to its left.
    m_openColumn = nullptr;
    QToolButton* button = newButton(true);
    button->setDefaultAction(action);
    // setDefaultAction puts the caption on in one line, so the two-line form is set after it.
    button->setText(TLargeRibbonButton::TwoLines(action->iconText()));
    m_columns->addWidget(button);
    return button;
}

QToolButton* TRibbonGroup::AddSmallButton(QAction* action)
{
    QVBoxLayout* column = smallColumn();
    QToolButton* button = newButton(false);
    button->setDefaultAction(action);
    // The last item of the column is its stretch; inserting just before it keeps the buttons in
    // the order they were added.
    column->insertWidget(column->count() - 1, button);
    return button;
}

QList<QToolButton*> TRibbonGroup::AddButtonGroup(const QList<QAction*>& actions)
{
    // The whole group takes one row, however many actions it has. The row is taken even for an
    // empty list, which is why AddItems checks for that first.
    QVBoxLayout* column = smallColumn();
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    QList<QToolButton*> buttons;
    for (QAction* action : actions) {
        QToolButton* button = newButton(false);
        button->setDefaultAction(action);
        // Undoes the flat look that newButton gives, so that the buttons of a group show their
        // frames.
        button->setAutoRaise(false);
        // A row of pictures names its commands in their hints.
        if (!action->icon().isNull()) button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        row->addWidget(button);
        buttons.append(button);
    }
    row->addStretch(1);
    column->insertLayout(column->count() - 1, row);
    return buttons;
}

QToolButton* TRibbonGroup::AddMenuButton(QMenu* menu)
{
    QVBoxLayout* column = smallColumn();
    QToolButton* button = newButton(false);
    // The menu's own action gives the button its title, picture and enabled state; InstantPopup
    // then opens the menu on a press.
    button->setDefaultAction(menu->menuAction());
    button->setPopupMode(QToolButton::InstantPopup);
    column->insertWidget(column->count() - 1, button);
    return button;
}

void TRibbonGroup::AddWidgetRow(const QList<QWidget*>& widgets)
{
    // Must come before smallColumn, which would count a row that nothing fills.
    if (widgets.isEmpty()) return;
    QVBoxLayout* column = smallColumn();
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QWidget* widget : widgets) {
        widget->setParent(m_body);
        row->addWidget(widget);
        // Recorded so that a group with only such controls is not empty. They are not connected to
        // closeDropDowns, so using one leaves a dropped-down group open.
        m_widgets.append(widget);
    }
    row->addStretch(1);
    column->insertLayout(column->count() - 1, row);
}

void TRibbonGroup::BeginGroup()
{
    // No line is drawn ahead of the first button or control.
    if (IsEmpty()) return;
    m_openColumn = nullptr;
    auto* line = new QFrame(m_body);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_columns->addWidget(line);
}

// The group has one caption button: a later call gives the same button a new command. A null
// action changes nothing and returns null, even if the button exists.
QToolButton* TRibbonGroup::SetCaptionButton(QAction* action)
{
    if (!action) return nullptr;
    if (!m_captionButton) {
        m_captionButton = new QToolButton(m_body);
        // The name is built from the group's object name at this moment, so that has to be set
        // before, as AddGroup does.
        m_captionButton->setObjectName(objectName() + QStringLiteral("CaptionButtons0"));
        m_captionButton->setAutoRaise(true);
        m_captionButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_captionButton->setText(QStringLiteral("\u2198")); // an arrow to the lower right
        m_captionRow->addWidget(m_captionButton, 0, Qt::AlignRight | Qt::AlignBottom);
    }
    // Drops the connection of an earlier call; otherwise one click would run the old command as
    // well as the new one.
    m_captionButton->disconnect(this);
    // The action may be deleted while the button lives on; a click then only closes the
    // drop-downs.
    QPointer<QAction> target(action);
    connect(m_captionButton, &QToolButton::clicked, this, [this, target] {
        // The popup is closed first, so that it is gone by the time the command opens a dialog.
        closeDropDowns();
        if (target) target->trigger();
    });
    m_captionButton->setToolTip(Caption());
    return m_captionButton;
}

void TRibbonGroup::SetCollapsed(bool collapsed)
{
    // FitGroups calls this on each resize or layout request, mostly with no change. Returning here
    // keeps an open drop-down open and starts no new layout round.
    if (m_collapsed == collapsed) return;
    // Fetches the body out of the popup while the group still counts as collapsed; the last line
    // then finds it in the group and shows it.
    if (!collapsed) CloseDropDown();
    m_collapsed = collapsed;
    m_collapsedButton->setVisible(collapsed);
    if (m_body->parentWidget() == this) m_body->setVisible(!collapsed);
}

// Asks the body and not the group, so the answer holds while the group is collapsed or its body
// sits in the popup. FitGroups relies on that.
int TRibbonGroup::ExpandedWidth() const { return m_body->sizeHint().width() + 2 * frameWidth(); }

int TRibbonGroup::CollapsedWidth() const { return m_collapsedButton->sizeHint().width() + 2 * frameWidth(); }

bool TRibbonGroup::DroppedDown() const { return m_dropDown && m_dropDown->isVisible(); }

void TRibbonGroup::DropDown()
{
    // A group that is not collapsed has its body in place and nothing to drop down.
    if (!m_collapsed || DroppedDown()) return;
    // The popup is made on first use and then kept; being a child of the group, it is deleted with
    // it.
    if (!m_dropDown) {
        m_dropDown = new QFrame(this, Qt::Popup);
        m_dropDown->setObjectName(QStringLiteral("RibbonGroupDropDown"));
        m_dropDown->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(m_dropDown);
        layout->setContentsMargins(1, 1, 1, 1);
        m_dropDown->installEventFilter(this);
    }
    // The popup is a window, and windows do not inherit their parent's palette. Copying it at each
    // opening also picks up a colour scheme changed since the last one.
    m_dropDown->setPalette(palette());
    // Adding the body to this layout makes it a child of the popup. SetCollapsed had hidden it,
    // hence the show that follows.
    m_dropDown->layout()->addWidget(m_body);
    m_body->show();
    // The popup needs its final size here, because its width is used to keep it on the screen.
    m_dropDown->adjustSize();
    QPoint at = m_collapsedButton->mapToGlobal(QPoint(0, m_collapsedButton->height()));
    if (const QScreen* screen = m_collapsedButton->screen()) {
        const QRect area = screen->availableGeometry();
        // right() is the last pixel inside, so 1 is added. On an area from 0 to 1919, a popup 300
        // wide wanted at 1700 moves to 1920 - 300 = 1620. If the popup is wider than the area, the
        // left edge wins.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - m_dropDown->width())));
    }
    m_dropDown->move(at);
    m_dropDown->show();
}

void TRibbonGroup::CloseDropDown()
{
    // With the body home before the popup hides, the event filter finds nothing left to do.
    // Calling this without an open popup, or before one was made, does no harm.
    takeBodyBack();
    if (m_dropDown) m_dropDown->hide();
}

void TRibbonGroup::closeDropDowns()
{
    CloseDropDown();
    // Also reaches the ribbon when it is minimised: the tabs then sit in its drop-down frame,
    // whose parent widget is the ribbon.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* ribbon = qobject_cast<TRibbonBar*>(w)) {
            ribbon->CloseDropDown();
            break;
        }
}

void TRibbonGroup::takeBodyBack()
{
    // Both CloseDropDown and the event filter come here, in either order; the second call stops at
    // this test.
    if (m_body->parentWidget() == this) return;
    // Index 0 puts the body above the collapsed button again. It stays hidden there as long as the
    // group is collapsed.
    m_outer->insertWidget(0, m_body);
    m_body->setVisible(!m_collapsed);
}

bool TRibbonGroup::eventFilter(QObject* watched, QEvent* event)
{
    // Qt closes the popup on a click outside; the group gets its body back.
    if (watched == m_dropDown && event->type() == QEvent::Hide) takeBodyBack();
    return QFrame::eventFilter(watched, event);
}

// --- Tabs --------------------------------------------------------------------

TRibbonTab::TRibbonTab(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(3);
    // Keeps the groups at the left; AddGroup inserts each new group just before this stretch.
    m_layout->addStretch(1);
}

TRibbonGroup* TRibbonTab::AddGroup(const QString& name, const QString& caption)
{
    auto* group = new TRibbonGroup(caption, this);
    group->setObjectName(name);
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}

bool TRibbonTab::IsEmpty() const
{
    // True for a tab without groups too, since all_of holds for an empty list.
    return std::all_of(m_groups.begin(), m_groups.end(), [](const TRibbonGroup* g) { return g->IsEmpty(); });
}

// Works out the whole result from widths first and applies it at the end, so no group changes
// while others are still being measured.
void TRibbonTab::FitGroups()
{
    QList<TRibbonGroup*> shown;
    for (TRibbonGroup* group : m_groups)
        if (!group->isHidden()) shown.append(group);
    if (shown.isEmpty()) return;
    const QMargins margins = m_layout->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    int needed = m_layout->spacing() * int(shown.size() - 1);
    for (const TRibbonGroup* group : shown) needed += group->ExpandedWidth();
    // The rightmost groups give way first; the decision depends only on the
    // expanded widths, so collapsing cannot make it change again.
    QList<bool> collapse(shown.size(), false);
    // A tab 604 wide with margins of 2 has 600 available. Groups of 250, 200 and 180 with two gaps
    // of 3 need 636. If the last one collapses to 60, the need falls by 120 to 516 and the loop
    // stops. When even that is not enough for any group, all end up collapsed.
    for (qsizetype i = shown.size() - 1; i >= 0 && needed > available; --i) {
        collapse[i] = true;
        needed -= shown[i]->ExpandedWidth() - shown[i]->CollapsedWidth();
    }
    for (qsizetype i = 0; i < shown.size(); ++i) shown[i]->SetCollapsed(collapse[i]);
}

// With a minimum width taken from the groups, the layouts above would not let the tab get narrower
// than they are, and FitGroups would have nothing to do.
QSize TRibbonTab::minimumSizeHint() const { return QSize(0, QWidget::minimumSizeHint().height()); }

bool TRibbonTab::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    // A new width, or groups whose contents or captions changed.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        FitGroups();
    return done;
}

// --- The ribbon --------------------------------------------------------------

TRibbonBar::TRibbonBar(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole area itself.
    setAutoFillBackground(false);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_qat = new QToolBar(this);
    m_qat->setObjectName(QStringLiteral("QuickAccessToolbar"));
    m_qat->setIconSize(QSize(kSmallIcon, kSmallIcon));
    m_qat->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_qat->setMovable(false);
    m_qat->setFloatable(false);

    m_headerRow = new QWidget(this);
    auto* header = new QHBoxLayout(m_headerRow);
    header->setContentsMargins(2, 2, 2, 0);
    header->setSpacing(4);
    m_appButton = new QToolButton(m_headerRow);
    m_appButton->setObjectName(QStringLiteral("ApplicationButton"));
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_appButton->hide(); // until it has a menu
    header->addWidget(m_appButton);
    m_tabBar = new QTabBar(m_headerRow);
    m_tabBar->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    header->addWidget(m_tabBar);
    header->addStretch(1);
    m_helpButton = new QToolButton(m_headerRow);
    m_helpButton->setObjectName(QStringLiteral("RibbonHelpButton"));
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setToolTip(m_texts.Help);
    m_helpButton->setAutoRaise(true);
    header->addWidget(m_helpButton);
    connect(m_helpButton, &QToolButton::clicked, this, [this] {
        // The signal goes out only if RefuseBlockedCommand returns false.
        if (!RefuseBlockedCommand(this, nullptr, false)) Q_EMIT HelpButtonClicked();
    });

    m_groupHost = new QWidget(this);
    auto* host = new QVBoxLayout(m_groupHost);
    host->setContentsMargins(0, 0, 0, 0);
    m_groups = new QStackedWidget(m_groupHost);
    m_groups->setObjectName(QStringLiteral("RibbonGroups"));
    host->addWidget(m_groups);

    // Made here, unlike a group's popup, because applyColors, GroupsDroppedDown and CloseDropDown
    // use it without testing for null.
    m_dropDown = new QFrame(this, Qt::Popup);
    m_dropDown->setObjectName(QStringLiteral("RibbonDropDown"));
    m_dropDown->setFrameShape(QFrame::Box);
    auto* drop = new QVBoxLayout(m_dropDown);
    drop->setContentsMargins(1, 1, 1, 1);
    m_dropDown->installEventFilter(this);

    m_layout->addWidget(m_headerRow);
    m_layout->addWidget(m_groupHost);
    // Needs the header row and the group host in the layout already, as the toolbar is placed
    // before or after them.
    placeQuickAccessToolbar();

    // A press shows a tab in place; while minimised it drops the groups down.
    connect(m_tabBar, &QTabBar::tabBarClicked, this, &TRibbonBar::tabClicked);
    // Follows each change of the current tab, whether by mouse, keyboard or code.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0) m_groups->setCurrentIndex(index);
    });
    applyColors();
}

TRibbonBar::~TRibbonBar()
{
    // The groups must not go with the drop-down frame while they sit in it.
    CloseDropDown();
}

TRibbonTab* TRibbonBar::AddTab(const QString& name, const QString& caption)
{
    auto* tab = new TRibbonTab(caption, m_groups);
    tab->setObjectName(name);
    // The page goes in before the header: the first header added becomes current at once, and
    // currentChanged then needs a page to switch to.
    m_groups->addWidget(tab);
    m_tabBar->addTab(caption);
    m_tabs.append(tab);
    return tab;
}

void TRibbonBar::SetTabCaption(TRibbonTab* tab, const QString& caption)
{
    const int index = int(m_tabs.indexOf(tab));
    // A tab that is not one of this ribbon's is ignored.
    if (index < 0) return;
    tab->m_caption = caption;
    m_tabBar->setTabText(index, caption);
}

// Can be called again after buttons were added later. It stays on the current tab if that is still
// shown, and moves to the first shown tab if not. With no tab to show, the current index is left
// alone.
void TRibbonBar::UpdateTabs()
{
    int firstShown = -1;
    for (int i = 0; i < m_tabs.size(); ++i) {
        for (TRibbonGroup* group : m_tabs[i]->Groups()) group->setVisible(!group->IsEmpty());
        const bool shown = !m_tabs[i]->IsEmpty();
        m_tabBar->setTabVisible(i, shown);
        if (shown && firstShown < 0) firstShown = i;
    }
    if (firstShown >= 0 && (ActiveTab() < 0 || !m_tabBar->isTabVisible(ActiveTab()))) SetActiveTab(firstShown);
}

int TRibbonBar::ActiveTab() const { return m_tabBar->currentIndex(); }

void TRibbonBar::SetActiveTab(int index)
{
    if (index < 0 || index >= m_tabs.size()) return;
    m_tabBar->setCurrentIndex(index);
    // Set directly as well, because the tab bar sends no currentChanged when the index is already
    // the current one.
    m_groups->setCurrentIndex(index);
}

void TRibbonBar::SetApplicationMenu(QMenu* menu)
{
    m_appButton->setMenu(menu);
    // Without a menu the button would have nothing to open, so null hides it.
    m_appButton->setVisible(menu != nullptr);
}

void TRibbonBar::SetApplicationButtonText(const QString& text) { m_appButton->setText(text); }

void TRibbonBar::placeQuickAccessToolbar()
{
    // Taken out first so that count() covers only the other items: with the header row and the
    // group host left, it is 2, and the toolbar lands below both.
    m_layout->removeWidget(m_qat);
    m_layout->insertWidget(m_state.QuickAccessAbove ? 0 : m_layout->count(), m_qat);
    m_qat->setVisible(m_state.QuickAccessVisible);
}

void TRibbonBar::SetQuickAccessVisible(bool visible)
{
    // An unchanged value sends no signal, which SetState relies on to report real changes only.
    if (m_state.QuickAccessVisible == visible) return;
    m_state.QuickAccessVisible = visible;
    placeQuickAccessToolbar();
    Q_EMIT QuickAccessChanged();
}

void TRibbonBar::SetQuickAccessAbove(bool above)
{
    if (m_state.QuickAccessAbove == above) return;
    m_state.QuickAccessAbove = above;
    placeQuickAccessToolbar();
    Q_EMIT QuickAccessChanged();
}

void TRibbonBar::SetMinimized(bool minimized)
{
    if (m_state.Minimized == minimized) return;
    // The groups return to their host before it is hidden or shown; otherwise they would still sit
    // in the popup when the ribbon is restored.
    CloseDropDown();
    m_state.Minimized = minimized;
    m_groupHost->setVisible(!minimized);
    Q_EMIT MinimizedChanged(minimized);
}

bool TRibbonBar::GroupsShown() const
{
    return GroupsDroppedDown() || (!m_state.Minimized && m_groupHost->isVisible());
}

bool TRibbonBar::GroupsDroppedDown() const { return m_dropDown->isVisible(); }

// Each setter applies and signals its own part, so a receiver that reads State() on the first
// signal can still see old values in the other fields.
void TRibbonBar::SetState(const TRibbonState& state)
{
    SetMinimized(state.Minimized);
    SetQuickAccessAbove(state.QuickAccessAbove);
    SetQuickAccessVisible(state.QuickAccessVisible);
}

void TRibbonBar::tabClicked(int index)
{
    // The tab bar reports -1 for a click beside the tabs.
    if (index < 0) return;
    if (!m_state.Minimized) return; // currentChanged shows the tab
    // Has to be compared before SetActiveTab, which makes the two equal.
    const bool sameTab = index == ActiveTab();
    SetActiveTab(index);
    // A second click on the open tab closes the groups. A click on another tab has already
    // switched the page, and dropDown then leaves an open frame as it is.
    if (GroupsDroppedDown() && sameTab)
        CloseDropDown();
    else
        dropDown();
}

void TRibbonBar::dropDown()
{
    if (GroupsDroppedDown()) return;
    // Takes the stack out of m_groupHost and into the popup; CloseDropDown and the event filter
    // reverse this.
    m_dropDown->layout()->addWidget(m_groups);
    m_groups->show();
    // bottom() is the last row inside the header, so 1 is added: a header at 24 with height 26 has
    // its bottom at 49, and the groups start at 50.
    const QPoint topLeft = mapToGlobal(QPoint(0, m_headerRow->geometry().bottom() + 1));
    m_dropDown->resize(width(), m_groups->sizeHint().height() + 2);
    m_dropDown->move(topLeft);
    m_dropDown->show();
}

void TRibbonBar::CloseDropDown()
{
    // The stack moves back before the frame hides, so the Hide branch of the event filter finds it
    // gone and skips its own move.
    if (m_groups->parentWidget() == m_dropDown) {
        m_groupHost->layout()->addWidget(m_groups);
        m_groups->show();
    }
    m_dropDown->hide();
}

bool TRibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // A click outside closes the drop-down (Qt closes popups by itself); the
    // groups go back to their place then.
    if (watched == m_dropDown && event->type() == QEvent::Hide && m_groups->parentWidget() == m_dropDown) {
        m_groupHost->layout()->addWidget(m_groups);
        m_groups->show();
    }
    // The dropped-down groups are a window of their own: their buttons'
    // popup menu comes here, not to the ribbon.
    if (watched == m_dropDown && event->type() == QEvent::ContextMenu) {
        auto* context = static_cast<QContextMenuEvent*>(event);
        QAction* command = nullptr;
        // Climbs from the innermost widget under the pointer to the nearest tool button. A
        // collapsed group's button has no default action, so the command stays null there and the
        // menu offers no quick access entry.
        for (QWidget* w = m_dropDown->childAt(context->pos()); w && w != m_dropDown; w = w->parentWidget())
            if (auto* button = qobject_cast<QToolButton*>(w)) {
                command = button->defaultAction();
                break;
            }
        // The quick access toolbar does not move into this frame, so onQuickAccess is false.
        QMenu* menu = CreatePopupMenu(this, command, false);
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(context->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TRibbonBar::SetColorSchemeName(const QString& name)
{
    if (m_colorScheme == name) return;
    m_colorScheme = name;
    applyColors();
}

void TRibbonBar::applyColors()
{
    const TdxSkin* skin = FindSkin(m_colorScheme);
    QPalette p = palette();
    // Taken from the application and not from the ribbon's own palette, which may still carry the
    // content colour of the skin before.
    const QColor content = skinColor(skin, "ContentColor", QApplication::palette().color(QPalette::Window));
    p.setColor(QPalette::Window, content);
    p.setColor(QPalette::Button, content);
    if (skin) {
        if (const TdxSkinGroup* editors = skin->GetGroupByName(QStringLiteral("Editors"))) {
            if (auto text = editors->GetPropertyByName(QStringLiteral("CalendarDayTextColor"))) {
                // Disabled commands keep the greyed text that tells them apart.
                for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                    p.setColor(group, QPalette::WindowText, ToQColor(*text));
                    p.setColor(group, QPalette::ButtonText, ToQColor(*text));
                }
            }
        }
    }
    setPalette(p);
    // The frame is a window and does not inherit the ribbon's palette.
    m_dropDown->setPalette(p);
    update();
}

void TRibbonBar::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.fillRect(rect(), palette().color(QPalette::Window));
    // The tab row in the skin's caption colours, the groups below it plain.
    const TdxSkin* skin = FindSkin(m_colorScheme);
    // Each lookup may come up empty; the header row then keeps the plain fill.
    const TdxSkinGroup* form = skin ? skin->GetGroupByName(QStringLiteral("Form")) : nullptr;
    const TdxSkinElement* caption = form ? form->GetElementByName(QStringLiteral("FormCaption")) : nullptr;
    if (caption) caption->Draw(canvas, m_headerRow->geometry());
}

void TRibbonBar::SetTexts(const TRibbonTexts& texts)
{
    // The popup menu is built anew for each opening and reads its texts then, so only the help
    // button and the arrows need updating here.
    m_texts = texts;
    m_helpButton->setToolTip(texts.Help);
    // The tab row names its arrows once, when it is made, in Qt's own words.
    for (QToolButton* arrow : m_tabBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (arrow->objectName() == QLatin1String("ScrollLeftButton"))
            arrow->setAccessibleName(texts.ScrollLeft);
        else if (arrow->objectName() == QLatin1String("ScrollRightButton"))
            arrow->setAccessibleName(texts.ScrollRight);
    }
}

void TRibbonBar::SetQuickAccessEntryTexts(const QString& add, const QString& remove)
{
    m_addText = add;
    m_removeText = remove;
}

void TRibbonBar::AddToQuickAccess(QAction* command)
{
    // Null, or a command that is already there, is ignored without a signal. Adding to the toolbar
    // directly, past this method, sends no QuickAccessItemsChanged.
    if (!command || m_qat->actions().contains(command)) return;
    m_qat->addAction(command);
    Q_EMIT QuickAccessItemsChanged();
}

void TRibbonBar::RemoveFromQuickAccess(QAction* command)
{
    if (!command || !m_qat->actions().contains(command)) return;
    m_qat->removeAction(command);
    Q_EMIT QuickAccessItemsChanged();
}

QAction* TRibbonBar::CommandAt(QPoint pos, bool* onQuickAccess) const
{
    QWidget* widget = childAt(pos);
    for (; widget && widget != this; widget = widget->parentWidget()) {
        auto* button = qobject_cast<QToolButton*>(widget);
        if (!button) continue;
        // The first tool button met decides. Caption buttons and collapsed groups have no default
        // action and so give null, like the application and help buttons.
        if (button == m_appButton || button == m_helpButton || !button->defaultAction()) return nullptr;
        // Written only when a command is found, so callers set their variable beforehand.
        if (onQuickAccess) *onQuickAccess = button->parentWidget() == m_qat;
        return button->defaultAction();
    }
    return nullptr;
}

QMenu* TRibbonBar::CreatePopupMenu(QWidget* parent, QAction* command, bool onQuickAccess)
{
    auto* menu = new QMenu(parent);
    if (m_addRemoveOffered && command && !command->isSeparator()) {
        const bool onToolbar = m_qat->actions().contains(command);
        // The menu may outlive the command; the pointer is then null, and the add and remove
        // methods ignore that.
        QPointer<QAction> target(command);
        // Over a quick access button the command can come off; over a group
        // button it can go on, unless it is there already.
        if (onQuickAccess && onToolbar) {
            QAction* remove = menu->addAction(m_removeText);
            remove->setObjectName(QStringLiteral("RibbonRemoveFromQuickAccess"));
            OnCommand(remove, this, [this, target] { RemoveFromQuickAccess(target); });
        } else {
            QAction* add = menu->addAction(m_addText);
            add->setObjectName(QStringLiteral("RibbonAddToQuickAccess"));
            // Greyed rather than left out when the command is on the toolbar already.
            add->setEnabled(!onToolbar);
            OnCommand(add, this, [this, target] { AddToQuickAccess(target); });
        }
        menu->addSeparator();
    }
    // The text names what a click will do: while the toolbar is above, the entry offers to show it
    // below.
    QAction* position = menu->addAction(m_state.QuickAccessAbove ? m_texts.ShowBelow : m_texts.ShowAbove);
    position->setObjectName(QStringLiteral("RibbonQuickAccessPosition"));
    position->setEnabled(m_state.QuickAccessVisible);
    // Reads the position at the click, so a change made since the menu was built is respected.
    OnCommand(position, this, [this] { SetQuickAccessAbove(!m_state.QuickAccessAbove); });
    if (m_minimizeOffered) {
        menu->addSeparator();
        QAction* minimized = menu->addAction(m_texts.Minimized);
        minimized->setObjectName(QStringLiteral("RibbonMinimized"));
        minimized->setCheckable(true);
        minimized->setChecked(m_state.Minimized);
        OnCommand(minimized, this, [this](bool on) { SetMinimized(on); });
    }
    return menu;
}

void TRibbonBar::contextMenuEvent(QContextMenuEvent* event)
{
    // CommandAt leaves this untouched when it finds no command.
    bool onQuickAccess = false;
    QAction* command = CommandAt(event->pos(), &onQuickAccess);
    QMenu* menu = CreatePopupMenu(this, command, onQuickAccess);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// command must be callable, and menuOf too if any other kind occurs; only widgetOf may be left
// empty. "L:Find | S:Cut S:Copy" gives a large button, a line, and two small buttons in one
// column.
void TRibbonGroup::AddItems(const QString& items, const std::function<QAction*(const QString&)>& command,
                            const std::function<QMenu*(QChar, const QString&)>& menuOf,
                            const std::function<QWidget*(const QString&)>& widgetOf)
{
    for (const QString& token : items.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("|")) {
            BeginGroup();
            continue;
        }
        // Drops the kind letter and the character after it, which is not checked to be a colon.
        const QString name = token.mid(2);
        const QChar kind = token.at(0);
        if (kind == QLatin1Char('G')) {
            QList<QAction*> actions;
            for (const QString& part : name.split(QLatin1Char(',')))
                if (QAction* a = command(part)) actions.append(a);
            // If none of the names is known, no row is taken from the column.
            if (!actions.isEmpty()) AddButtonGroup(actions);
        } else if (kind == QLatin1Char('W')) {
            QList<QWidget*> widgets;
            for (const QString& part : name.split(QLatin1Char(',')))
                if (QWidget* w = widgetOf ? widgetOf(part) : nullptr) widgets.append(w);
            // Needs no such test, as AddWidgetRow returns at once for an empty list.
            AddWidgetRow(widgets);
        } else if (kind == QLatin1Char('L') || kind == QLatin1Char('S')) {
            if (QAction* action = command(name))
                kind == QLatin1Char('L') ? (void)AddLargeButton(action) : (void)AddSmallButton(action);
        } else if (QMenu* menu = menuOf(kind, name)) {
            AddMenuButton(menu);
        }
    }
}
