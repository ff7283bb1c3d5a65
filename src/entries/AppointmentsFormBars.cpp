// The Description page's bars as the user arranges them: their layout kept
// under CalendarForm\Toolbars between editors, the bars' right-click menu and
// the customising window.
#include "entries/AppointmentsForm.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/settings/RegistryFunctions.h"
#include "platform/registry/Registry.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/ToolbarCustomizeForm.h"
#include "platform/ui/ToolbarLayout.h"
#include "richtext/RichTextActions.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

// loadToolbarLayout and saveToolbarLayout both pass this key through ProductSubKey, so they must
// keep using the same text: a changed key leaves the layouts already stored unread.
const QString TAppointmentsFrm::ToolbarsKey = QStringLiteral("CalendarForm\\Toolbars");

namespace {

enum TCategory { Edit, Insert, Format, Table, Tools };

// The category each command of the bars and menus is listed under in the
// customising window; the bar widgets go by their own names.
const struct
{
    // Looked up first among the rich-text module's actions, then among the widget items of the
    // bars. A name found in neither place is skipped, so a row may stand for a command that is
    // absent. The order of the rows is the order in which ToolbarCommands returns the commands.
    const char* name;
    TCategory category;
} kCategories[] = {
    {"rvActionCut1", Edit}, {"rvActionCopy1", Edit}, {"rvActionPaste1", Edit}, {"rvActionPasteSpecial1", Edit},
    {"rvActionSelectAll1", Edit}, {"rvActionUndo1", Edit}, {"rvActionRedo1", Edit}, {"rvActionFind1", Edit},
    {"rvActionFindNext1", Edit}, {"rvActionReplace1", Edit},

    {"rvActionInsertFile1", Insert}, {"rvActionInsertHyperlink1", Insert}, {"rvActionInsertPicture1", Insert},
    {"rvActionSymbol1", Insert}, {"rvActionHorizontalLine1", Insert}, {"rvActionCheckBox1", Insert},
    {"rvActionInsertTable1", Insert}, {"dxBarButtonInsertTable", Insert}, {"rvActionInsertDateTime1", Insert},
    {"rvActionInsertDate1", Insert}, {"rvActionInsertTime1", Insert}, {"rvActionInsertPageBreak1", Insert},
    {"rvActionRemovePageBreak1", Insert},

    {"cxBarEditItemFont", Format}, {"dxBarComboSize", Format}, {"rvActionFontBold1", Format},
    {"rvActionFontItalic1", Format}, {"rvActionFontUnderline1", Format}, {"rvActionFontStrikeout1", Format},
    {"rvActionSuperscript1", Format}, {"rvActionSubscript1", Format}, {"dxBarButtonFontColor", Format},
    {"dxBarButtonHighlight", Format}, {"rvActionAlignLeft1", Format}, {"rvActionAlignCenter1", Format},
    {"rvActionAlignRight1", Format}, {"rvActionAlignJustify1", Format}, {"dxBarButtonLineSpacing", Format},
    {"rvActionLineSpacing100", Format}, {"rvActionLineSpacing150", Format}, {"rvActionLineSpacing200", Format},
    {"rvActionVAlign1", Format}, {"rvActionParaBullets1", Format}, {"rvActionParaNumbering1", Format},
    {"rvActionIndentDec1", Format}, {"rvActionIndentInc1", Format}, {"rvActionParagraph1", Format},
    {"rvActionFonts1", Format}, {"rvActionFontGrowOnePoint1", Format}, {"rvActionFontShrinkOnePoint1", Format},
    {"rvActionCharCase1", Format}, {"rvActionBackground1", Format}, {"rvActionShowSpecialCharacters1", Format},

    {"rvActionTableInsertRowsBelow1", Table}, {"rvActionTableInsertColRight1", Table},
    {"rvActionTableDeleteRows1", Table}, {"rvActionTableDeleteCols1", Table}, {"rvActionTableMergeCells1", Table},
    {"rvActionSplitVertically1", Table}, {"rvActionSplitHorizontally1", Table},
    {"rvActionTableCellVAlignTop1", Table}, {"rvActionTableCellVAlignMiddle1", Table},
    {"rvActionTableCellVAlignBottom1", Table}, {"rvActionTableCellLeftBorder1", Table},
    {"rvActionTableCellTopBorder1", Table}, {"rvActionTableCellRightBorder1", Table},
    {"rvActionTableCellBottomBorder1", Table}, {"rvActionTableCellAllBorders1", Table},
    {"rvActionTableCellNoBorders1", Table}, {"rvActionCellColor1", Table}, {"rvActionTableGrid1", Table},
    {"rvActionTableProperties1", Table},

    {"rvActionSpellChecking1", Tools}, {"rvActionPrintDescription1", Tools},
};

// Translates at each call instead of keeping the text, so AssignCommandCategories gets the words
// of the language in use at that moment.
QString categoryText(TCategory category)
{
    switch (category) {
    case Edit: return Translate(QStringLiteral("Toolbars"), QStringLiteral("Edit"), QStringLiteral("Edit"));
    case Insert:
        return Translate(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Insert"), QStringLiteral("Insert"));
    case Format:
        return Translate(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Format"), QStringLiteral("Format"));
    case Table:
        return Translate(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Table"), QStringLiteral("Table"));
    // Leaves the switch for the return below, which gives every path a text.
    case Tools: break;
    }
    return Translate(QStringLiteral("Toolbars"), QStringLiteral("Tools"), QStringLiteral("Tools"));
}

// A bar holding nothing but separators counts as empty, which is what makes loadToolbarLayout fall
// back to the built-in layout.
bool hasCommands(const QToolBar* bar)
{
    for (const QAction* action : bar->actions())
        if (!action->isSeparator()) return true;
    return false;
}

} // namespace

// Needs barsPanel and its vertical layout, which buildNoteBars makes first. The panel owns the
// bar. The two built-in bars pass a fixed object name; a bar the user makes arrives with an empty
// one.
QToolBar* TAppointmentsFrm::newToolbar(const QString& caption, const QString& name)
{
    auto* bar = new QToolBar(caption, barsPanel);
    bar->setObjectName(name);
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is refilled for each click, so its ticks match the bars as they are now. The
    // position comes in the bar's own coordinates and has to be mapped to the screen.
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](QPoint pos) { ToolbarsMenu()->popup(bar->mapToGlobal(pos)); });
    static_cast<QVBoxLayout*>(barsPanel->layout())->addWidget(bar);
    return bar;
}

TToolbarOwner TAppointmentsFrm::Toolbars() const
{
    TToolbarOwner owner;
    // The method changes nothing itself, but the owner it returns carries a writable window and a
    // callback that adds bars. Both hold a plain pointer to this editor, so the owner must not
    // outlive it.
    auto* self = const_cast<TAppointmentsFrm*>(this);
    owner.Window = self;
    owner.Bars = {standardBar, formatBar};
    // A bar the user makes goes into the dock under the others.
    owner.AddBar = [self](const QString& caption) { return self->newToolbar(caption, QString()); };
    return owner;
}

// Returns the commands in table order, without nulls or duplicates. The bars must be built
// already, since their widget items are searched for under barsPanel.
QList<QAction*> TAppointmentsFrm::ToolbarCommands() const
{
    QList<QAction*> commands;
    for (const auto& row : kCategories) {
        const QString name = QString::fromLatin1(row.name);
        QAction* action = RichTextActionsDM ? RichTextActionsDM->Action(name) : nullptr;
        // Widgets such as the font size box are no module actions. addBarWidget gave each one's
        // item the widget's object name, for instance "dxBarComboSize", and that name is what
        // finds it here.
        if (!action) action = barsPanel->findChild<QWidgetAction*>(name);
        if (action && !commands.contains(action)) commands.append(action);
    }
    return commands;
}

// Runs when the bars are built and again before each customising window, so that a language change
// in between reaches the category texts. A row without an action is passed over.
void TAppointmentsFrm::AssignCommandCategories()
{
    for (const auto& row : kCategories) {
        const QString name = QString::fromLatin1(row.name);
        QAction* action = RichTextActionsDM ? RichTextActionsDM->Action(name) : nullptr;
        if (!action && barsPanel) action = barsPanel->findChild<QWidgetAction*>(name);
        if (action) SetCommandCategory(action, categoryText(row.category));
    }
}

void TAppointmentsFrm::loadToolbarLayout()
{
    const TToolbarOwner owner = Toolbars();
    LoadToolbarLayout(owner, ProductSubKey(ToolbarsKey), ToolbarCommands());
    // A layout that leaves the Standard bar empty is no use: every bar comes
    // back as built, and shows.
    if (!hasCommands(standardBar)) {
        // Only the Standard bar decides this: a Format bar the user has emptied is kept as it is.
        const QList<QAction*> commands = ToolbarCommands();
        for (QToolBar* bar : OwnerToolbars(owner)) {
            // A bar the user made has no built-in items to return to, so it keeps its own and is
            // merely shown.
            if (!IsUserToolbar(bar)) SetToolbarItems(bar, BuiltInToolbarItems(bar), commands);
            bar->setVisible(true);
        }
    }
}

void TAppointmentsFrm::saveToolbarLayout()
{
    StoreToolbarLayout(Toolbars(), ProductSubKey(ToolbarsKey));
}

// The editor owns the one menu and reuses it. Callers must not delete it, nor keep its actions,
// because the next call clears them.
QMenu* TAppointmentsFrm::ToolbarsMenu()
{
    if (!m_toolbarsMenu) {
        m_toolbarsMenu = new QMenu(this);
        m_toolbarsMenu->setObjectName(QStringLiteral("dxBarManagerRTFToolbarsMenu"));
    }
    QMenu* menu = m_toolbarsMenu;
    // Clearing also deletes the actions the menu owns, so the old "Customize..." goes together
    // with its connection and cannot run twice.
    menu->clear();
    // The Standard bar cannot be closed.
    AddToolbarToggles(menu, Toolbars(), standardBar);
    menu->addSeparator();
    QAction* customize = menu->addAction(
        EnsureEllipsis(Translate(QStringLiteral("Buttons"), QStringLiteral("Customize"), QStringLiteral("Customize"))));
    customize->setObjectName(QStringLiteral("dxBarManagerRTFCustomize"));
    // Queued, so the command runs from the event loop after the menu has finished with the click,
    // not inside the menu's own handling, where a modal window would hold it up.
    OnCommand(customize, this, [this] { CustomizeToolbars(); }, Qt::QueuedConnection);
    return menu;
}

void TAppointmentsFrm::CustomizeToolbars()
{
    AssignCommandCategories();
    TToolbarCustomizingHooks hooks;
    // ModalActive is up while the customising window shows.
    hooks.Shown = [] { SetModalActive(true); };
    // Must mirror the Shown hook, or the application would go on counting a modal window as open.
    hooks.Hidden = [] { SetModalActive(false); };
    RunToolbarCustomizing(Toolbars(), ToolbarCommands(), this, hooks);
}
