// The print document window's ribbon, its status bar, and the look that
// picks menu bar, toolbars or ribbon after the main window's interface style.
// The ribbon shows the same commands as the menus and bars: the window's own
// file commands and the rich-text module's shared actions, found by name; a
// name that finds nothing leaves no button behind.
#include "printing/PrintDocumentWindow.h"

#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/WindowLook.h"
#include "platform/desktop/KeyboardStatePanel.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ToolbarLayout.h"
#include "richtext/RichTextEditServices.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

std::function<TPrintWindowLook()> TPrintPreviewFrm1::MainWindowLook;

namespace {

// Items of a group, separated by blanks: "L:name" a large button, "S:name" a
// small one, "G:a,b,c" a button group, "W:a,b" the ribbon's font-name and
// size boxes, "M:name" a sub-menu of the menu bar, "C:name" the drop-down of
// one of the window's colour buttons, "|" a new column.
struct TRibbonGroupRow
{
    const char* name;
    const char* section; // of the caption in the language file
    const char* caption;
    const char* items;
    const char* captionCommand = nullptr; // the dialog the caption button opens
};
struct TRibbonTabRow
{
    const char* name;
    const char* section;
    const char* caption;
    std::initializer_list<TRibbonGroupRow> groups;
};

const TRibbonTabRow kRibbonTabs[] = {
    {"dxRibbon1TabGeneral", "Toolbars", "General",
     {{"dxBarManagerFileBar", "Toolbars", "File",
       "L:rvActionPPSave1 S:rvActionPPSaveAs1 | L:dxBarButtonPrint S:ActionPrintPreview1 S:ActionPageSetup1"},
      {"dxBarManagerEditBar", "Toolbars", "Edit",
       "L:rvActionPaste1 S:rvActionCut1 S:rvActionCopy1 S:rvActionPasteSpecial1 | S:rvActionUndo1 S:rvActionRedo1 "
       "S:rvActionSelectAll1"},
      {"dxBarManagerFontBar", "Text Editor Toolbars", "Font",
       "W:cxBarEditItemFont,dxBarComboSize "
       "G:rvActionFontBold1,rvActionFontItalic1,rvActionFontUnderline1,rvActionFontStrikeout1 "
       "G:rvActionFontGrowOnePoint1,rvActionFontShrinkOnePoint1,rvActionSuperscript1,rvActionSubscript1 | "
       "C:dxBarButtonFontColor C:dxBarButtonHighlight S:rvActionCharCase1",
       "rvActionFonts1"},
      {"dxBarManagerParagraphBar", "Text Editor Toolbars", "Paragraph",
       "G:rvActionAlignLeft1,rvActionAlignCenter1,rvActionAlignRight1,rvActionAlignJustify1 "
       "G:rvActionParaBullets1,rvActionParaNumbering1 G:rvActionIndentDec1,rvActionIndentInc1 | "
       "M:dxBarSubItemLineSpacing S:rvActionBackground1 S:rvActionShowSpecialCharacters1",
       "rvActionParagraph1"}}},
    {"dxRibbon1TabInsert", "Text Editor Toolbars", "Insert",
     {{"dxBarManagerInsertBar", "Text Editor Toolbars", "Insert",
       "L:rvActionInsertPicture1 L:rvActionInsertHyperlink1 | S:rvActionSymbol1 S:rvActionHorizontalLine1 "
       "S:rvActionCheckBox1 | S:rvActionInsertFile1 S:rvActionInsertDateTime1 S:rvActionInsertDate1 "
       "S:rvActionInsertTime1"},
      {"dxBarManagerPageBreakBar", "Text Editor Toolbars", "Page Break",
       "L:rvActionInsertPageBreak1 L:rvActionRemovePageBreak1"}}},
    {"dxRibbon1TabTable", "Text Editor Toolbars", "Table",
     {{"dxBarManagerTableBar", "Text Editor Toolbars", "Table",
       "L:rvActionInsertTable1 | S:rvActionTableGrid1 S:rvActionTableProperties1"},
      {"dxBarManagerCellsBar", "Text Editor Toolbars", "Cells",
       "M:dxBarSubItemInsertRC M:dxBarSubItemDeleteRC S:rvActionTableMergeCells1 | M:dxBarSubItemSplit "
       "M:dxBarSubItemVerticalAligment M:dxBarSubItemCellBorders | C:dxBarButtonCellColor"}}},
    {"dxRibbon1TabTools", "Toolbars", "Tools",
     {{"dxBarManagerSpellingBar", "Spelling", "Spelling", "L:rvActionSpellChecking1"},
      {"dxBarManagerFindBar", "Toolbars", "Find", "L:rvActionFind1 | S:rvActionFindNext1 S:rvActionReplace1"}}},
};

// The application menu ("|" a separator) and the quick access toolbar.
const char* const kApplicationMenu =
    "rvActionPPSave1 rvActionPPSaveAs1 | ActionPageSetup1 ActionPrintPreview1 dxBarButtonPrint | dxBarButtonClose";
const char* const kQuickAccessItems = "rvActionPPSave1 ActionPageSetup1 ActionPrintPreview1 dxBarButtonPrint";

QStringList tokens(const char* items) { return QString::fromLatin1(items).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

QString captionText(const char* section, const char* key)
{
    if (!LanguageFile()) return QString::fromLatin1(key);
    return TranslateRaw(QLatin1String(section), QLatin1String(key), QLatin1String(key));
}

} // namespace

void TPrintPreviewFrm1::buildRibbon()
{
    // The window's own file commands come first: the module has actions of
    // the same names that act on whichever editor has the focus.
    auto command = [this](const QString& name) -> QAction* {
        if (auto* own = findChild<QAction*>(name)) return own;
        return RichTextActionsDM ? RichTextActionsDM->Action(name) : nullptr;
    };
    auto colorMenu = [this](const QString& name) -> QMenu* {
        auto* button = findChild<QToolButton*>(name);
        return button ? button->menu() : nullptr;
    };

    buildRibbonFontBoxes();
    auto widget = [this](const QString& name) -> QWidget* {
        if (name == QLatin1String("cxBarEditItemFont")) return m_ribbonFont;
        if (name == QLatin1String("dxBarComboSize")) return m_ribbonSize;
        return nullptr;
    };

    ribbon = new TRibbonBar(this);
    ribbon->setObjectName(QStringLiteral("ribbon"));
    ribbon->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const TRibbonTabRow& tabRow : kRibbonTabs) {
        TRibbonTab* tab = ribbon->AddTab(QString::fromLatin1(tabRow.name), QString::fromLatin1(tabRow.caption));
        for (const TRibbonGroupRow& groupRow : tabRow.groups) {
            TRibbonGroup* group =
                tab->AddGroup(QString::fromLatin1(groupRow.name), QString::fromLatin1(groupRow.caption));
            group->AddItems(
                QString::fromLatin1(groupRow.items), command, [&](QChar kind, const QString& name) -> QMenu* {
                    if (kind == QLatin1Char('M')) return menuBar()->findChild<QMenu*>(name);
                    if (kind == QLatin1Char('C')) return colorMenu(name);
                    return nullptr;
                },
                widget);
            if (groupRow.captionCommand) group->SetCaptionButton(command(QString::fromLatin1(groupRow.captionCommand)));
        }
    }
    ribbon->UpdateTabs();
    ribbon->SetActiveTab(0);

    applicationMenu = new QMenu(this);
    applicationMenu->setObjectName(QStringLiteral("dxBarApplicationMenuMain"));
    bool pendingSeparator = false;
    for (const QString& token : tokens(kApplicationMenu)) {
        if (token == QLatin1String("|")) {
            pendingSeparator = !applicationMenu->isEmpty();
        } else if (auto* action = findChild<QAction*>(token)) {
            if (pendingSeparator) applicationMenu->addSeparator();
            pendingSeparator = false;
            applicationMenu->addAction(action);
        }
    }
    ribbon->SetApplicationMenu(applicationMenu);
    for (const QString& token : tokens(kQuickAccessItems))
        if (auto* action = findChild<QAction*>(token)) ribbon->QuickAccessToolbar()->addAction(action);
    ribbon->SetQuickAccessAddRemoveOffered(true);
    connect(ribbon, &TRibbonBar::HelpButtonClicked, this, [] { OpenHelp(13); });

    // The ribbon sits in a fixed bar above the Standard and Format toolbars.
    auto* host = new QToolBar(this);
    host->setObjectName(QStringLiteral("dxRibbon1Host"));
    host->setMovable(false);
    host->setFloatable(false);
    host->setContextMenuPolicy(Qt::PreventContextMenu);
    host->toggleViewAction()->setVisible(false);
    host->layout()->setContentsMargins(0, 0, 0, 0);
    host->addWidget(ribbon);
    insertToolBar(standardBar, host);
    insertToolBarBreak(standardBar);
    m_ribbonHost = host;

    // The ribbon's status bar, with the same panels, under the editor.
    ribbonStatusBar = new QStatusBar(this);
    ribbonStatusBar->setObjectName(QStringLiteral("ribbonStatusBar"));
    ribbonStatusBar->setSizeGripEnabled(false);
    m_ribbonStateLabel = new QLabel(ribbonStatusBar);
    m_ribbonStateLabel->setObjectName(QStringLiteral("ribbonStateLabel"));
    m_ribbonStateLabel->setText(m_stateLabel->text());
    ribbonStatusBar->addWidget(m_ribbonStateLabel, 1);
    auto* keysPanel = new TKeyboardStatePanel(ribbonStatusBar);
    keysPanel->setObjectName(QStringLiteral("ribbonKeysPanel"));
    ribbonStatusBar->addPermanentWidget(keysPanel);
    if (auto* panel = qobject_cast<QVBoxLayout*>(centralWidget() ? centralWidget()->layout() : nullptr))
        panel->addWidget(ribbonStatusBar);
}

// The ribbon's Font group shows the font-name and size boxes of the Format
// bar a second time; both pairs work alike.
void TPrintPreviewFrm1::buildRibbonFontBoxes()
{
    m_ribbonFont = new QFontComboBox(this);
    m_ribbonFont->setObjectName(QStringLiteral("cxBarEditItemFontRibbon"));
    m_ribbonFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_ribbonFont->setMinimumContentsLength(14);
    m_ribbonSize = NewFontSizeBox(QStringLiteral("dxBarComboSizeRibbon"), this);
    m_ribbonSize->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_ribbonSize->setMinimumContentsLength(3);

    connectFontBoxes(m_ribbonFont, m_ribbonSize);
}

void TPrintPreviewFrm1::localizeRibbon()
{
    if (!ribbon) return;
    if (LanguageFile()) {
        // The ribbon's own commands, as the main window's ribbon names them.
        const auto read = [](const char* key) {
            return TranslateRaw(QStringLiteral("Toolbars"), QLatin1String(key), QLatin1String(key));
        };
        TRibbonTexts texts;
        texts.ShowBelow = read("Show Quick Access Toolbar Below the Ribbon");
        texts.ShowAbove = read("Show Quick Access Toolbar Above the Ribbon");
        texts.Minimized = read("Minimized Ribbon");
        texts.Help = read("Help");
        texts.ScrollLeft = read("Scroll Left");
        texts.ScrollRight = read("Scroll Right");
        ribbon->SetTexts(texts);
    }
    m_ribbonFont->setToolTip(fontCombo->toolTip());
    m_ribbonSize->setToolTip(fontSizeCombo->toolTip());
    for (const TRibbonTabRow& tabRow : kRibbonTabs) {
        auto* tab = ribbon->findChild<TRibbonTab*>(QLatin1String(tabRow.name));
        if (!tab) continue;
        ribbon->SetTabCaption(tab, captionText(tabRow.section, tabRow.caption));
        for (const TRibbonGroupRow& groupRow : tabRow.groups)
            if (auto* group = tab->findChild<TRibbonGroup*>(QLatin1String(groupRow.name)))
                group->SetCaption(captionText(groupRow.section, groupRow.caption));
    }
    // The colour drop-downs are named after their commands.
    const std::pair<QToolButton*, const char*> colors[] = {{fontColorButton, "rvActionFontColor1"},
                                                           {highlightButton, "rvActionHighlight1"}};
    for (const auto& [button, name] : colors) {
        QAction* action = RichTextActionsDM ? RichTextActionsDM->Action(QString::fromLatin1(name)) : nullptr;
        if (button && button->menu() && action) button->menu()->setTitle(action->text());
    }
}

void TPrintPreviewFrm1::ApplyLook()
{
    const TPrintWindowLook look = MainWindowLook ? MainWindowLook() : TPrintWindowLook{};
    const bool standard = look.Style == TPrintWindowStyle::Standard;
    const bool ribbonStyle = look.Style == TPrintWindowStyle::Ribbon;

    setUpdatesEnabled(false);
    // The bars follow a change of style only: a new colour scheme leaves a
    // bar the user hid hidden. The bars the user made go with the built-in
    // ones.
    if (!m_appliedStyle || *m_appliedStyle != look.Style) {
        menuBar()->setVisible(standard);
        for (QToolBar* bar : OwnerToolbars(Toolbars())) bar->setVisible(!ribbonStyle);
        m_appliedStyle = look.Style;
    }
    ribbon->CloseDropDown();
    m_ribbonHost->setVisible(!standard);
    // Only the ribbon style shows the groups in place; in the mixed style
    // they drop down on a tab click and cannot be pinned.
    ribbon->SetMinimized(!ribbonStyle);
    ribbon->SetMinimizeOffered(ribbonStyle);
    if (!standard) ribbon->SetColorSchemeName(look.RibbonColorScheme);
    ribbonStatusBar->setVisible(!standard);
    standardStatusBar->setVisible(standard);
    setUpdatesEnabled(true);

    ApplyWindowLook(this);
    if (isVisible()) UpdateColorButtons();
}
