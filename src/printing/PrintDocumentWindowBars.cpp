// The print document window's menus, bars, colour and table drop-downs,
// ruler and right-click menu, the bars' own menu and customising, and its
// texts. Every command but the file commands is a shared action of the
// rich-text module, found by name; a name the module lacks is left out.
#include "printing/PrintDocumentWindow.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "app/language/MenuAccelerators.h"
#include "app/look/CommandIcons.h"
#include "app/look/PopupPanels.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/ToolbarCustomizeForm.h"
#include "platform/ui/ToolbarLayout.h"
#include "richtext/NoteEditor.h"
#include "richtext/NoteRuler.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/TableSizePicker.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Null while RichTextActionsDM does not exist. Callers test the result before using it, so without
// the module the menus and bars come out shorter.
QAction* moduleAction(const char* name)
{
    return RichTextActionsDM ? RichTextActionsDM->Action(QString::fromLatin1(name)) : nullptr;
}

// A menu or bar layout: action names, "|" a separator, ">name" opens a
// sub-menu of that object name (its title comes from the texts table) and
// "<" closes it.
using TLayout = std::initializer_list<const char*>;

// These lists sit at namespace scope, so the arrays behind them last as long as the program runs.
// That is why a TLayout can be passed and stored by value: the copy is a view of the array, not of
// the names. This one fills the Edit menu and the Edit category of the customising window; the
// right-click menu spells out its own shorter list.
const TLayout kEditMenu = {"rvActionUndo1",         "rvActionRedo1", "|", "rvActionCut1", "rvActionCopy1",
                           "rvActionPaste1",        "rvActionPasteSpecial1", "|", "rvActionSelectAll1"};
const TLayout kInsertMenu = {"rvActionInsertFile1",     "rvActionInsertHyperlink1", "rvActionInsertPicture1",
                             "rvActionSymbol1",         "rvActionHorizontalLine1",  "|",
                             "rvActionInsertDateTime1", "rvActionInsertDate1",      "rvActionInsertTime1",
                             "|",                       "rvActionInsertPageBreak1", "rvActionRemovePageBreak1"};
// Used three times: for the menu bar, for the right-click menu and for the Format category in
// kCategories. A change here shows in all three. The part between ">" and "<" becomes one
// sub-menu.
const TLayout kFormatMenu = {"rvActionParagraph1",
                             "rvActionVAlign1",
                             "|",
                             "rvActionFonts1",
                             "rvActionFontGrowOnePoint1",
                             "rvActionFontShrinkOnePoint1",
                             "rvActionCharCase1",
                             "rvActionSuperscript1",
                             "rvActionSubscript1",
                             "|",
                             "rvActionParaBullets1",
                             "rvActionParaNumbering1",
                             "rvActionIndentDec1",
                             "rvActionIndentInc1",
                             ">dxBarSubItemLineSpacing",
                             "rvActionLineSpacing100",
                             "rvActionLineSpacing150",
                             "rvActionLineSpacing200",
                             "<",
                             "|",
                             "rvActionBackground1",
                             "rvActionShowSpecialCharacters1"};
// Also shared by the menu bar, the right-click menu and the customising window.
// "rvActionCellColor1" is treated specially: fillMenu puts the colour drop-down in its place, and
// forEachCommand skips it.
const TLayout kTableMenu = {"rvActionInsertTable1", "|", ">dxBarSubItemInsertRC", "rvActionTableInsertRowsBelow1",
                            "rvActionTableInsertColRight1", "<", ">dxBarSubItemDeleteRC", "rvActionTableDeleteRows1",
                            "rvActionTableDeleteCols1", "<", "|", "rvActionTableMergeCells1", ">dxBarSubItemSplit",
                            "rvActionSplitVertically1", "rvActionSplitHorizontally1", "<", "|",
                            ">dxBarSubItemVerticalAligment", "rvActionTableCellVAlignTop1",
                            "rvActionTableCellVAlignMiddle1", "rvActionTableCellVAlignBottom1", "<",
                            ">dxBarSubItemCellBorders", "rvActionTableCellLeftBorder1", "rvActionTableCellTopBorder1",
                            "rvActionTableCellRightBorder1", "rvActionTableCellBottomBorder1",
                            "rvActionTableCellAllBorders1", "rvActionTableCellNoBorders1", "<", "rvActionCellColor1",
                            "|", "rvActionTableGrid1", "|", "rvActionTableProperties1"};
const TLayout kToolsMenu = {"rvActionSpellChecking1", "|", "rvActionFind1", "rvActionFindNext1",
                            "rvActionReplace1"};

// Follows the four file commands that buildMenus puts on the bar first; the leading "|" sets them
// apart. On an empty bar that "|" would add nothing.
const TLayout kStandardBarEdit = {"|", "rvActionCut1", "rvActionCopy1", "rvActionPaste1", "|", "rvActionUndo1",
                                  "rvActionRedo1", "|", "rvActionInsertPicture1", "rvActionInsertHyperlink1",
                                  "rvActionSymbol1", "rvActionHorizontalLine1", "rvActionCheckBox1"};
const TLayout kStandardBarEnd = {"|", "rvActionFind1", "rvActionSpellChecking1"};
const TLayout kFormatBarChars = {"rvActionFontBold1", "rvActionFontItalic1", "rvActionFontUnderline1",
                                 "rvActionFontStrikeout1"};
const TLayout kFormatBarAlign = {"|", "rvActionAlignLeft1", "rvActionAlignCenter1", "rvActionAlignRight1",
                                 "rvActionAlignJustify1"};
const TLayout kFormatBarLists = {"|", "rvActionParaBullets1", "rvActionParaNumbering1", "rvActionIndentDec1",
                                 "rvActionIndentInc1"};

// Adds the layout's actions that exist to a bar; a separator only between actions.
void fillBar(QToolBar* bar, TLayout layout)
{
    // A "|" is remembered and drawn when the next existing action arrives, so missing commands
    // leave no double or trailing separator. With {"a", "|", "b", "|", "c"} and no "b", the bar
    // gets a, one separator, c.
    bool pendingSeparator = false;
    for (const char* item : layout) {
        if (item[0] == '|') {
            // The bar's earlier content counts too, so a layout that starts with "|" is set off
            // from what a previous call or addBarWidget put there.
            pendingSeparator = !bar->actions().isEmpty();
        } else if (QAction* action = moduleAction(item)) {
            if (pendingSeparator) bar->addSeparator();
            pendingSeparator = false;
            bar->addAction(action);
        }
    }
}

// A widget on a bar; its item is named after it, so that the customising
// window can list it and Reset can find it again.
void addBarWidget(QToolBar* bar, QWidget* widget)
{
    // QToolBar::addWidget wraps the widget in a QWidgetAction, which is the item named here. The
    // widget must therefore have its object name before this call. Afterwards a search for a
    // QAction of that name finds the item, and a search for a QWidget finds the control.
    bar->addWidget(widget)->setObjectName(widget->objectName());
}

// A menu with sub-menus; a sub-menu left empty is not added. Cell Color is
// the cell colour drop-down where the window has one.
void fillMenu(QMenu* menu, TLayout layout, QMenu* cellColorMenu = nullptr)
{
    // Points at the menu itself or at the sub-menu being filled. "<" returns to the outer menu,
    // not to a parent sub-menu, so a layout can nest one level deep.
    QMenu* current = menu;
    bool pendingSeparator = false;
    for (const char* item : layout) {
        if (item[0] == '|') {
            // The separator belongs to the outer menu, even if the "|" were to stand between ">"
            // and "<".
            pendingSeparator = !menu->actions().isEmpty();
        } else if (item[0] == '>') {
            // The sub-menu is created before it is known whether it will hold anything, and joins
            // the menu at "<". A layout that forgets the "<" would leave it out.
            current = new QMenu(menu);
            current->setObjectName(QString::fromLatin1(item + 1));
            current->setIcon(CommandIcon(current->objectName()));
        } else if (item[0] == '<') {
            // An empty sub-menu is deleted without using up the pending separator, which then
            // waits for the next item. In kTableMenu the "|" after Insert Table is drawn here,
            // just before the first sub-menu that has content.
            if (current->actions().isEmpty()) {
                delete current;
            } else {
                if (pendingSeparator) menu->addSeparator();
                pendingSeparator = false;
                menu->addMenu(current);
            }
            // The comparison is made before the "?:" choice. With a colour menu given, its
            // menuAction() goes in, so the entry opens the palette instead of running the module's
            // command. QByteArrayView compares the text; comparing two char pointers would compare
            // addresses.
            current = menu;
        } else if (QAction* action = cellColorMenu && QByteArrayView(item) == "rvActionCellColor1"
                                         ? cellColorMenu->menuAction()
                                         : moduleAction(item)) {
            // An item inside a sub-menu leaves the pending separator alone, since it belongs in
            // front of the whole sub-menu.
            if (current == menu) {
                if (pendingSeparator) menu->addSeparator();
                pendingSeparator = false;
            }
            current->addAction(action);
        }
    }
}

// A swatch of the colour under a colour button's picture; an outline for none.
QIcon colorIcon(const QIcon& base, TColor color)
{
    // The command's picture is squeezed into the upper 12 of the 16 rows, which leaves 4 rows at
    // the bottom for the colour. Without a picture that upper part stays transparent.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    if (!base.isNull()) {
        // The painter lives in its own block so that it has finished with the pixmap before
        // anything else draws on it.
        QPainter painter(&picture);
        base.paint(&painter, QRect(0, 0, 16, 12));
    }
    if (color == clNone) {
        QPainter painter(&picture);
        painter.setPen(Qt::gray);
        // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's size
        // each way: 15 by 3 becomes 16 by 4, which fills columns 0 to 15 and rows 12 to 15.
        painter.drawRect(QRect(0, 12, 15, 3));
        return QIcon(picture);
    }
    return QIcon(PaintColorBar(picture, color));
}

// Where each text of the window comes from. Without a language file the
// English text stands (with its accelerator); with one, the key is read from
// the section, raw, and gets "..." when the row asks for it.
struct TTextRow
{
    // The object name that Localize searches for. One row serves every object of that name, such
    // as the Format menu on the menu bar and its twin in the right-click menu.
    const char* object;
    const char* section;
    const char* key;
    const char* english;
    // Applies to texts read from a language file; the English text is written with its dots
    // already.
    bool ellipsis;
};
// Without a language file Localize assigns no accelerators, so the letters marked here are the
// ones in force and must differ within one menu. That is why the menu bar has F, E, I, o, a and T:
// Format and Table give way to File and Tools.
const TTextRow kTexts[] = {
    {"dxBarSubItemFile", "Toolbars", "File", "&File", false},
    {"dxBarSubItemEdit", "Toolbars", "Edit", "&Edit", false},
    {"dxBarSubItemInsert", "Text Editor Toolbars", "Insert", "&Insert", false},
    {"dxBarSubItemFormat", "Text Editor Toolbars", "Format", "F&ormat", false},
    {"dxBarSubItemTable", "Text Editor Toolbars", "Table", "T&able", false},
    {"dxBarSubItemTools", "Toolbars", "Tools", "&Tools", false},
    {"dxBarSubItemInsertRC", "Text Editor Toolbars", "Insert", "&Insert", false},
    {"dxBarSubItemDeleteRC", "Toolbars", "Delete", "&Delete", false},
    {"dxBarSubItemSplit", "Text Editor Toolbars", "Split Cells", "&Split Cells", false},
    {"dxBarSubItemVerticalAligment", "Text Editor Toolbars", "Vertical Aligment",
     "&Vertical Aligment", false},
    {"dxBarSubItemCellBorders", "Text Editor Toolbars", "Cell Borders", "Cell &Borders", false},
    {"dxBarSubItemLineSpacing", "Text Editor Toolbars", "Line Spacing", "Line &Spacing", false},
    {"dxBarPopupMenuCellColor", "Text Editor Toolbars", "Cell Color", "&Cell Color", false},
    {"rvActionPPSave1", "Text Editor Toolbars", "Save", "&Save", false},
    {"rvActionPPSaveAs1", "Text Editor Toolbars", "Save As", "Save &As...", true},
    {"ActionPageSetup1", "Text Editor Toolbars", "Page Setup", "Pa&ge Setup...", true},
    {"ActionPrintPreview1", "Text Editor Toolbars", "Print Preview", "Print Pre&view...", true},
    {"dxBarButtonPrint", "Toolbars", "Print", "&Print...", true},
    {"dxBarButtonClose", "Buttons", "Close", "&Close", false},
    {"cxBarEditItemFont", "Text Editor Toolbars", "Font", "Font", false},
    {"dxBarComboSize", "Text Editor Toolbars", "Size", "Size", false},
};

// For ActionPageSetup1 this gives "Pa&ge Setup..." as it stands when there is no language file.
// With one, the text for "Page Setup" is looked up and EnsureEllipsis is applied to it.
QString rowText(const TTextRow& row)
{
    if (!LanguageFile()) return QString::fromUtf8(row.english);
    const QString text = TranslateRaw(QLatin1String(row.section), QLatin1String(row.key), QLatin1String(row.key));
    return row.ellipsis ? EnsureEllipsis(text) : text;
}

// For texts that have no row in kTexts because they do not belong to one named object: the colour
// popups' entries and the bars' titles.
QString languageText(const char* section, const char* key, bool ellipsis = false)
{
    const QString text = TranslateRaw(QLatin1String(section), QLatin1String(key), QLatin1String(key));
    return ellipsis ? EnsureEllipsis(text) : text;
}

// The customising window lists the commands under the main menus that hold
// them; commands found only on the bars go under the menu of their kind.
// Cell Color is offered as the bar's drop-down button, as the window shows it.
struct TCategoryRow
{
    const char* section; // of the menu's title in the language file
    const char* key;
    // Whole menu and bar layouts are reused here; forEachCommand skips their separators and
    // sub-menu marks.
    std::initializer_list<TLayout> commands;
};
// A command newly put on a bar must also be in one of these lists, or the customising window will
// not offer it. The rvActionCheckBox1 entry is here for that reason, while kFormatBarLists is
// absent because kFormatMenu holds its four commands. The table copies the layouts, so it has to
// be defined below them.
const TCategoryRow kCategories[] = {
    {"Toolbars",
     "File",
     {{"rvActionPPSave1", "rvActionPPSaveAs1", "ActionPageSetup1", "ActionPrintPreview1", "dxBarButtonPrint",
       "dxBarButtonClose"}}},
    {"Toolbars", "Edit", {kEditMenu}},
    {"Text Editor Toolbars", "Insert", {kInsertMenu, {"rvActionCheckBox1"}}},
    {"Text Editor Toolbars",
     "Format",
     {kFormatMenu, {"cxBarEditItemFont", "dxBarComboSize"}, kFormatBarChars,
      {"dxBarButtonFontColor", "dxBarButtonHighlight"}, kFormatBarAlign, {"dxBarButtonLineSpacing"}}},
    {"Text Editor Toolbars", "Table", {kTableMenu, {"dxBarButtonTable", "dxBarButtonCellColor"}}},
    {"Toolbars", "Tools", {kToolsMenu}},
};

// The bar buttons with a drop-down are listed by the command they carry.
const std::pair<const char*, const char*> kBarWidgetCommands[] = {
    {"dxBarButtonTable", "rvActionInsertTable1"},       {"dxBarButtonCellColor", "rvActionCellColor1"},
    {"dxBarButtonFontColor", "rvActionFontColor1"},     {"dxBarButtonHighlight", "rvActionHighlight1"},
    {"dxBarButtonLineSpacing", "rvActionLineSpacing100Main"},
};

// Calls visit(category, command) for each command the window shows, in the
// categories' order; a command only once.
template <class Visit> void forEachCommand(const QObject* window, Visit visit)
{
    // Guards against a command that occurs in more than one layout: the first category that has it
    // wins, which makes the order of kCategories significant.
    QList<QAction*> seen;
    for (const TCategoryRow& row : kCategories) {
        for (TLayout layout : row.commands) {
            for (const char* item : layout) {
                if (item[0] == '|' || item[0] == '<' || item[0] == '>') continue;
                if (QByteArrayView(item) == "rvActionCellColor1") continue; // the drop-down button stands for it
                // The window's own commands first: the module has file
                // commands of the same names that act on the focused editor.
                QAction* action = window->findChild<QAction*>(QLatin1String(item));
                // The search above covers the window's children at any depth and asks for a
                // QAction, so the name of a bar widget yields the item made by addBarWidget.
                // Shared commands are not found that way and come from the module.
                if (!action) action = moduleAction(item);
                if (!action || seen.contains(action)) continue;
                seen.append(action);
                visit(row, action);
            }
        }
    }
}

} // namespace

// Builds the window's controls in an order that matters: the cell colour button comes before the
// menus that borrow its drop-down, both bars come before the right-click menu, and the language
// registration comes last because Localize reaches into all of them. Menus and file commands start
// without text; their object names tie them to kTexts and kCategories.
void TPrintPreviewFrm1::buildMenus()
{
    // The window works on its own copies of the last used colours, and StoreLastColors hands them
    // back. Without the module it starts with automatic text colour, no highlight and no cell
    // colour.
    m_fontColor = RichTextActionsDM ? RichTextActionsDM->LastFontColor : clWindowText;
    m_highlightColor = RichTextActionsDM ? RichTextActionsDM->LastHighlightColor : clNone;
    m_cellColor = RichTextActionsDM ? RichTextActionsDM->LastCellColor : clNone;

    auto* file = menuBar()->addMenu(QString());
    file->setObjectName(QStringLiteral("dxBarSubItemFile"));
    m_save = file->addAction(QString());
    m_save->setObjectName(QStringLiteral("rvActionPPSave1"));
    m_save->setShortcut(QKeySequence::Save);
    auto* saveAs = file->addAction(QString());
    saveAs->setObjectName(QStringLiteral("rvActionPPSaveAs1"));
    file->addSeparator();
    auto* pageSetup = file->addAction(QString());
    pageSetup->setObjectName(QStringLiteral("ActionPageSetup1"));
    auto* preview = file->addAction(QString());
    preview->setObjectName(QStringLiteral("ActionPrintPreview1"));
    auto* print = file->addAction(QString());
    print->setObjectName(QStringLiteral("dxBarButtonPrint"));
    print->setShortcut(QKeySequence::Print);
    file->addSeparator();
    auto* close = file->addAction(QString());
    close->setObjectName(QStringLiteral("dxBarButtonClose"));
    // The file commands are the window's own, made after start-up gave the
    // program's commands their pictures: they take theirs here.
    SetCommandIcons(file);

    OnCommand(m_save, this, [this] { Save(); });
    OnCommand(saveAs, this, [this] { SaveAs(); });
    OnCommand(pageSetup, this, [this] { ShowPageSetup(); });
    OnCommand(preview, this, [this] { ShowPrintPreview(); });
    OnCommand(print, this, [this] { PrintWithDialog(); });
    // The local action named close hides the member function of that name here, so the call has to
    // be qualified.
    OnCommand(close, this, [this] { QWidget::close(); });

    // The cell colour drop-down is also the Table menus' Cell Color.
    cellColorButton = makeColorButton("dxBarButtonCellColor", "rvActionCellColor1", false, &m_cellColor);
    // This one menu serves the bar button, the Table menu and the Table part of the right-click
    // menu. It belongs to the button, so the button has to live as long as those menus do.
    QMenu* cellColorMenu = cellColorButton->menu();
    cellColorMenu->setObjectName(QStringLiteral("dxBarPopupMenuCellColor"));

    const std::pair<const char*, TLayout> menus[] = {{"dxBarSubItemEdit", kEditMenu},
                                                     {"dxBarSubItemInsert", kInsertMenu},
                                                     {"dxBarSubItemFormat", kFormatMenu},
                                                     {"dxBarSubItemTable", kTableMenu},
                                                     {"dxBarSubItemTools", kToolsMenu}};
    for (const auto& [name, layout] : menus) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(QString::fromLatin1(name));
        fillMenu(menu, layout, cellColorMenu);
        // The menu stays in place but hidden, so that no empty title shows on the menu bar.
        if (menu->isEmpty()) menu->menuAction()->setVisible(false);
    }

    standardBar = addToolBar(QStringLiteral("Standard"));
    standardBar->setObjectName(QStringLiteral("dxBarManagerRTFStandardBar"));
    standardBar->setIconSize(QSize(16, 16));
    // The same action objects as in the File menu, so a change of state, such as disabling Save,
    // shows in both places.
    standardBar->addActions({m_save, pageSetup, preview, print});
    fillBar(standardBar, kStandardBarEdit);
    // The table button: its drop-down grid inserts a table of the chosen size.
    insertTableButton = MakeInsertTableButton(standardBar);
    // Has to come before addBarWidget, which copies the name to the bar's item; Localize and
    // kCategories look the item up by it.
    insertTableButton->setObjectName(QStringLiteral("dxBarButtonTable"));
    addBarWidget(standardBar, insertTableButton);
    // The button was created as a child of the window; adding it moves it onto the bar.
    addBarWidget(standardBar, cellColorButton);
    fillBar(standardBar, kStandardBarEnd);

    // Puts the format bar on a second row.
    addToolBarBreak();
    buildFormatBar();
    for (QToolBar* bar : {standardBar, formatBar}) ApplyToolbarOptions(bar);
    buildContextMenu();

    // The ruler above the editor.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("editorPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ruler = new TNoteRuler(panel);
    ruler->setObjectName(QStringLiteral("ruler"));
    layout->addWidget(ruler);
    // The stretch of 1 gives the editor the spare height, while the ruler keeps its own.
    layout->addWidget(m_editor, 1);
    setCentralWidget(panel);
    ruler->SetEditor(m_editor);

    // The callback captures this window, so the registration is held by the window and goes away
    // with it.
    m_localize = std::make_unique<LocalizeRegistration>(TLocalizeSlot::PrintDocument, [this] { Localize(); });
}

// Items appear on the bar in the order of these calls. Needs m_editor to exist, since
// connectFontBoxes reads its font at the end.
void TPrintPreviewFrm1::buildFormatBar()
{
    formatBar = addToolBar(QStringLiteral("Format"));
    formatBar->setObjectName(QStringLiteral("dxBarManagerRTFFormatBar"));
    formatBar->setIconSize(QSize(16, 16));
    QToolBar* bar = formatBar;
    fontCombo = new QFontComboBox(bar);
    fontCombo->setObjectName(QStringLiteral("cxBarEditItemFont"));
    addBarWidget(bar, fontCombo);
    fontSizeCombo = NewFontSizeBox(QStringLiteral("dxBarComboSize"), bar);
    addBarWidget(bar, fontSizeCombo);
    fillBar(bar, kFormatBarChars);
    // Added directly, because fillBar draws a separator when an action follows in the same layout,
    // and here a widget comes next.
    bar->addSeparator();
    fontColorButton = makeColorButton("dxBarButtonFontColor", "rvActionFontColor1", true, &m_fontColor);
    addBarWidget(bar, fontColorButton);
    highlightButton = makeColorButton("dxBarButtonHighlight", "rvActionHighlight1", false, &m_highlightColor);
    addBarWidget(bar, highlightButton);
    fillBar(bar, kFormatBarAlign);
    if (QAction* spacing = moduleAction("rvActionLineSpacing100Main")) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("dxBarButtonLineSpacing"));
        button->setDefaultAction(spacing);
        // A click anywhere on the button opens the menu. The default action lends the button its
        // picture and text but is not run by the click.
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        for (const char* name : {"rvActionLineSpacing100", "rvActionLineSpacing150", "rvActionLineSpacing200"})
            if (QAction* action = moduleAction(name)) menu->addAction(action);
        button->setMenu(menu);
        addBarWidget(bar, button);
    }
    fillBar(bar, kFormatBarLists);

    connectFontBoxes(fontCombo, fontSizeCombo);
}

// A font-name and a size box show the caret's font; only the user's changes
// are applied, to the selection.
void TPrintPreviewFrm1::connectFontBoxes(QFontComboBox* fontBox, QComboBox* sizeBox)
{
    // Filling the boxes makes the font box emit currentFontChanged, just as a choice by the user
    // does. The flag tells the handlers below to ignore that; without it, moving the caret could
    // change the font of the text. The previous value is put back instead of false, so a caller
    // that had already set the flag keeps it set.
    auto showCaretFont = [this, fontBox, sizeBox] {
        const bool wasUpdating = UpdatingFontControls;
        UpdatingFontControls = true;
        UpdateFontControls(*m_editor, fontBox, sizeBox);
        UpdatingFontControls = wasUpdating;
    };
    // The signal reports changes, so the font at start-up has to be shown by a direct call.
    showCaretFont();
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, showCaretFont);
    connect(fontBox, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (UpdatingFontControls || font.family().isEmpty()) return;
        ApplyFontName(m_editor, font.family());
        // Returns the keyboard to the text, so that typing goes on there. Skipped while the window
        // is hidden.
        if (isVisible()) m_editor->setFocus();
    });
    // textActivated comes from the user's choice, not from a change made by code. The text may
    // have been typed by hand, so blank input is turned away.
    connect(sizeBox, &QComboBox::textActivated, this, [this](const QString& text) {
        if (UpdatingFontControls || text.trimmed().isEmpty()) return;
        ApplyFontSize(m_editor, text);
        if (isVisible()) m_editor->setFocus();
    });
}

// The button keeps a pointer to the window's colour instead of a copy, so popup and click see the
// value current at that moment. The pointer must stay valid as long as the button, which holds for
// the window members passed in. The popup's signals and the click lead to ChooseColor, directly or
// through ChooseMoreColors; automatic tells the font colour from the other two.
QToolButton* TPrintPreviewFrm1::makeColorButton(const char* objectName, const char* actionName, bool automatic,
                                                TColor* color)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    // Splits the button: the arrow opens the palette, the rest of it emits clicked.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    if (QAction* action = moduleAction(actionName)) button->setToolTip(action->toolTip());
    auto* menu = new QMenu(button);
    auto* popup = new TColorPopup(PopupColorTable, menu);
    popup->SetNoneOffered(true);
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(popup);
    menu->addAction(holder);
    // "Automatic" of the font colour is down for the window's text colour,
    // "None" of the others for no colour.
    connect(menu, &QMenu::aboutToShow, this, [popup, color, automatic] {
        // The popup has a single entry for "no particular colour", selected by clNone. For the
        // font colour that entry stands for clWindowText, so it is translated here and back again
        // in the NonePicked handler. A highlight colour is passed on unchanged.
        popup->SetSelectedColor(automatic && *color == clWindowText ? clNone : *color);
    });
    connect(popup, &TColorPopup::ColorPicked, this, [this, button, menu](TColor picked) {
        // A widget inside a menu does not close the menu when it is clicked, so each handler does
        // so itself.
        menu->close();
        ChooseColor(button, picked);
    });
    connect(popup, &TColorPopup::NonePicked, this, [this, button, menu, automatic] {
        menu->close();
        ChooseColor(button, automatic ? clWindowText : clNone);
    });
    connect(popup, &TColorPopup::MoreColorsClicked, this, [this, button, menu] {
        // Closed first, because an open menu holds the mouse and keyboard that the dialog needs.
        menu->close();
        ChooseMoreColors(button);
    });
    // Also runs when the palette is dismissed without a choice, so the keyboard returns to the
    // text either way.
    connect(menu, &QMenu::aboutToHide, this, [this] { m_editor->setFocus(); });
    button->setMenu(menu);
    // A click on the button itself applies its colour again.
    connect(button, &QToolButton::clicked, this, [this, button, color] {
        // The colour is read at the time of the click, so this applies the last one chosen.
        // ChooseColor runs when RefuseBlockedCommand returns false.
        if (!RefuseBlockedCommand(this, nullptr, false)) ChooseColor(button, *color);
    });
    return button;
}

// Needs cellColorButton, whose drop-down also goes into the Table sub-menu here.
void TPrintPreviewFrm1::buildContextMenu()
{
    editorMenu = new QMenu(this);
    editorMenu->setObjectName(QStringLiteral("dxBarPopupMenuRVF"));
    fillMenu(editorMenu, {"rvActionUndo1", "|", "rvActionCut1", "rvActionCopy1", "rvActionPaste1",
                          "rvActionPasteSpecial1", "rvActionSelectAll1"});
    // The same object names as on the menu bar, so one row of kTexts gives both menus their title.
    const std::pair<const char*, TLayout> subMenus[] = {
        {"dxBarSubItemFormat", kFormatMenu}, {"dxBarSubItemInsert", kInsertMenu}, {"dxBarSubItemTable", kTableMenu}};
    for (const auto& [name, layout] : subMenus) {
        auto* menu = new QMenu(editorMenu);
        menu->setObjectName(QString::fromLatin1(name));
        fillMenu(menu, layout, cellColorButton->menu());
        // Checked before the menu is added, so an empty one leaves neither an entry nor a
        // separator behind.
        if (menu->isEmpty()) {
            delete menu;
            continue;
        }
        editorMenu->addSeparator();
        editorMenu->addMenu(menu);
    }
    if (QAction* spelling = moduleAction("rvActionSpellChecking1")) {
        editorMenu->addSeparator();
        editorMenu->addAction(spelling);
    }
    if (editorMenu->isEmpty()) return; // without the module: the editor's own menu
    // With this policy the editor emits the signal below instead of opening its standard menu.
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this,
            [this](QPoint pos) {
                // The menu for a misspelt word takes precedence; the general menu opens when that
                // call reports it showed none. For a scroll area such as a text edit, the signal
                // gives the position relative to the viewport, hence the mapping through it.
                if (m_editor->ShowMisspeltWordMenu(pos)) return;
                editorMenu->popup(m_editor->viewport()->mapToGlobal(pos)); });
}

// The starting colour for the "More Colors" dialog; a button that is none of the three gives
// clNone.
TColor TPrintPreviewFrm1::ButtonColor(const QToolButton* button) const
{
    if (button == fontColorButton) return m_fontColor;
    if (button == highlightButton) return m_highlightColor;
    if (button == cellColorButton) return m_cellColor;
    return clNone;
}

// Looks the popup up by type under the button's menu, so no separate pointer has to be kept. Null
// for a null button, or one without a menu or a colour popup.
TColorPopup* TPrintPreviewFrm1::ColorPopupOf(const QToolButton* button) const
{
    return button && button->menu() ? button->menu()->findChild<TColorPopup*>() : nullptr;
}

// The common end of a palette pick, the "None" or "Automatic" entry, the dialog and a plain click.
// It remembers the colour for the next click, applies it in the editor and repaints the buttons;
// an unknown button changes nothing.
void TPrintPreviewFrm1::ChooseColor(QToolButton* button, TColor color)
{
    if (button == fontColorButton) {
        m_fontColor = color;
        ApplyFontColor(m_editor, color);
    } else if (button == highlightButton) {
        m_highlightColor = color;
        ApplyHighlightColor(m_editor, color);
    } else if (button == cellColorButton) {
        m_cellColor = color;
        SetSelectedCellsColor(m_editor, color);
    } else {
        return;
    }
    UpdateColorButtons();
}

void TPrintPreviewFrm1::ChooseMoreColors(QToolButton* button)
{
    std::optional<TColor> chosen;
    {
        // Lives in an inner block, so the modal state is over before the chosen colour is applied.
        PlainModal modal;
        chosen = TColorBox::MoreColorsDialog()(this, ButtonColor(button));
    }
    // An empty result leaves both the remembered colour and the text as they were.
    if (chosen) ChooseColor(button, *chosen);
}

// Needs all three colour buttons and their menus to exist. A command missing from the module gives
// a button that shows just the swatch.
void TPrintPreviewFrm1::UpdateColorButtons()
{
    auto paint = [](QToolButton* button, const char* actionName, TColor color) {
        QAction* action = moduleAction(actionName);
        button->setIcon(colorIcon(action ? action->icon() : QIcon(), color));
        // The cell colour menu's icon is also that of its entry in the Table menus, so they show
        // the current colour as well.
        button->menu()->setIcon(button->icon()); // the ribbon's drop-down of the same colour
    };
    paint(fontColorButton, "rvActionFontColor1", m_fontColor);
    paint(highlightButton, "rvActionHighlight1", m_highlightColor);
    paint(cellColorButton, "rvActionCellColor1", m_cellColor);
}

// The counterpart of the first lines of buildMenus: the module keeps the colours, and the next
// window built starts with them.
void TPrintPreviewFrm1::StoreLastColors()
{
    if (!RichTextActionsDM) return;
    RichTextActionsDM->LastFontColor = m_fontColor;
    RichTextActionsDM->LastHighlightColor = m_highlightColor;
    RichTextActionsDM->LastCellColor = m_cellColor;
}

// Can be run again after a language change, as it finds its objects by name and sets their texts
// anew. Accelerators are assigned at the end, once the menu titles and texts they are chosen from
// are in place.
void TPrintPreviewFrm1::Localize()
{
    updateCaption();
    for (const TTextRow& row : kTexts) {
        const QString text = rowText(row);
        for (QObject* object : findChildren<QObject*>(QLatin1String(row.object))) {
            // QMenu has to be tested before QWidget, which it derives from; otherwise a menu would
            // get a tooltip instead of a title. A name such as cxBarEditItemFont matches twice:
            // the bar's item gets the text, the box itself the tooltip.
            if (auto* menu = qobject_cast<QMenu*>(object)) menu->setTitle(text);
            else if (auto* action = qobject_cast<QAction*>(object)) action->setText(text);
            else if (auto* widget = qobject_cast<QWidget*>(object)) widget->setToolTip(text);
        }
    }
    const QString automatic = languageText("Text Editor Toolbars", "Automatic");
    const QString none = languageText("Buttons", "None");
    const QString more = languageText("Text Editor Toolbars", "More Colors", true);
    for (QToolButton* button : {fontColorButton, highlightButton, cellColorButton})
        if (TColorPopup* popup = ColorPopupOf(button))
            popup->SetTexts(button == fontColorButton ? automatic : none, more);
    for (const auto& [widget, command] : kBarWidgetCommands) {
        // Asking for a QWidgetAction finds the bar's item and passes over the button of the same
        // name. A button that was not built, as when the module has no line spacing command, is
        // skipped.
        auto* item = findChild<QWidgetAction*>(QLatin1String(widget));
        const QAction* action = moduleAction(command);
        if (!item || !action) continue;
        item->setText(action->text());
        item->setIcon(action->icon());
    }
    UpdateColorButtons();
    if (LanguageFile()) {
        standardBar->setWindowTitle(languageText("Toolbars", "Standard"));
        formatBar->setWindowTitle(languageText("Text Editor Toolbars", "Format"));
    }
    ruler->ApplyTexts();
    localizeRibbon();
    updateModifiedState(); // "Ready" or "Modified" in the new language
    // Translations carry no accelerators of their own.
    if (LanguageFile()) AssignAccelerators(menuBar());
}

// Describes the window's bars to the shared toolbar code. The AddBar callback captures this
// window, so the result must not be used after the window is gone.
TToolbarOwner TPrintPreviewFrm1::Toolbars()
{
    TToolbarOwner owner;
    owner.Window = this;
    owner.Bars = {standardBar, formatBar};
    owner.AddBar = [this](const QString& caption) { return newToolbar(caption); };
    return owner;
}

QToolBar* TPrintPreviewFrm1::newToolbar(const QString& caption)
{
    // A bar the user makes is docked on a row of its own under the others,
    // which it fills; it does not float.
    auto* bar = new QToolBar(caption, this);
    bar->setIconSize(standardBar->iconSize());
    bar->setFloatable(false);
    // The break has to come before the bar is added, since it applies to the bar that follows it.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// The commands the customising window offers, in the order of kCategories and without duplicates.
QList<QAction*> TPrintPreviewFrm1::ToolbarCommands() const
{
    QList<QAction*> commands;
    forEachCommand(this, [&](const TCategoryRow&, QAction* action) { commands.append(action); });
    return commands;
}

void TPrintPreviewFrm1::assignCommandCategories() const
{
    // The module's commands are shared with the entry editors, which list
    // some of them elsewhere: the categories are set again for each run.
    forEachCommand(this, [](const TCategoryRow& row, QAction* action) {
        SetCommandCategory(action, Translate(QLatin1String(row.section), QLatin1String(row.key),
                                             QLatin1String(row.key)));
    });
}

// Builds a new menu on each call, so the toggles and texts match the present bars and language.
QMenu* TPrintPreviewFrm1::ToolbarsMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("dxBarManagerRTFToolbarsMenu"));
    AddToolbarToggles(menu, Toolbars());
    menu->addSeparator();
    QAction* customize = menu->addAction(
        EnsureEllipsis(Translate(QStringLiteral("Buttons"), QStringLiteral("Customize"), QStringLiteral("Customize"))));
    customize->setObjectName(QStringLiteral("dxBarManagerRTFCustomize"));
    // Queued: the menu closes before the modal window opens.
    OnCommand(customize, this, [this] { CustomizeToolbars(); }, Qt::QueuedConnection);
    return menu;
}

// QMainWindow calls this for a right-click on its bars; a null result means no menu opens.
QMenu* TPrintPreviewFrm1::createPopupMenu()
{
    // The ribbon style shows no bars; the ribbon has its own menu.
    if (m_appliedStyle == TPrintWindowStyle::Ribbon) return nullptr;
    return ToolbarsMenu();
}

void TPrintPreviewFrm1::CustomizeToolbars()
{
    // Has to come before RunToolbarCustomizing, so that the commands carry this window's
    // categories when they are listed.
    assignCommandCategories();
    // Captured by value in both hooks, so Shown and Hidden take the same branch.
    const bool mixed = m_appliedStyle == TPrintWindowStyle::Mixed;
    // In the mixed style the quick access toolbar shows among the bars but is
    // not one the window lets the user arrange: it is hidden while they are
    // arranged and then shown as it was.
    TToolbarCustomizingHooks hooks;
    hooks.Shown = [this, mixed] {
        SetModalActive(true);
        if (!mixed) return;
        // Kept in a member because the two hooks are separate calls: Hidden puts back what Shown
        // found, so a quick access toolbar that was already hidden stays hidden.
        m_quickAccessWasVisible = ribbon->QuickAccessVisible();
        ribbon->SetQuickAccessVisible(false);
    };
    hooks.Hidden = [this, mixed] {
        SetModalActive(false);
        if (mixed) ribbon->SetQuickAccessVisible(m_quickAccessWasVisible);
    };
    RunToolbarCustomizing(Toolbars(), ToolbarCommands(), this, hooks);
}
