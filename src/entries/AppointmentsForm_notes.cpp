// The entry editor's note: two editors, one on each page, over one
// document; the Description page's formatting bars, the context menu and the
// colour drop-downs, all bound to the shared rich-text actions by name.
#include "entries/AppointmentsForm.h"

#include "app/language/Localization_functions.h"
#include "app/look/PopupPanels.h"
#include "platform/notes/NoteSaves.h"
#include "platform/notes/NoteStream.h"
#include "platform/ui/ColorPopup.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/RichTextActions.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The colours last picked in any note editor window, kept by the rich-text
// module; the next editor starts with them. Without the module (tests of the
// window alone) they are kept here.
TColor g_lastFontColor = clWindowText;
// clNone stands for no colour at all, which colorIcon draws as an empty frame and chooseColor
// turns into a cleared cell background.
TColor g_lastHighlightColor = clNone;
TColor g_lastCellColor = clNone;
// The three accessors return references, so buildNoteBars reads through them and StoreLastColors
// assigns through them. The module is tested on each call, so the colours must be read and stored
// while the same holder is in force, or they end up in the other one.
TColor& lastFontColor() { return RichTextActionsDM ? RichTextActionsDM->LastFontColor : g_lastFontColor; }
TColor& lastHighlightColor()
{
    return RichTextActionsDM ? RichTextActionsDM->LastHighlightColor : g_lastHighlightColor;
}
TColor& lastCellColor() { return RichTextActionsDM ? RichTextActionsDM->LastCellColor : g_lastCellColor; }

const TColorTable& colorTable()
{
    // Built on the first call and then kept, so every colour popup is filled from the same table.
    // The loop runs over the size of TColorTable, so PopupColorTable must have at least that many
    // entries.
    static const TColorTable table = [] {
        TColorTable t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = PopupColorTable[i];
        return t;
    }();
    return table;
}

// A bar or menu layout: action names, "|" a separator, ">Title" opens a
// sub-menu and "<" closes it.
using TLayout = std::initializer_list<const char*>;

// A TLayout does not own its strings; it only refers to an array. For these namespace constants
// the array lives as long as the program, while a braced list passed straight to fill lives only
// until that call ends, so fill and fillMenu must not keep a layout.
const TLayout kStandardBar = {"rvActionCut1", "rvActionCopy1", "rvActionPaste1", "rvActionSelectAll1", "|",
                              "rvActionUndo1", "rvActionRedo1", "|", "rvActionSpellChecking1", "|",
                              "rvActionInsertFile1", "rvActionInsertHyperlink1", "rvActionInsertPicture1",
                              "rvActionSymbol1", "rvActionHorizontalLine1", "rvActionCheckBox1",
                              "rvActionInsertTable1", "|", "rvActionInsertDateTime1", "rvActionInsertDate1",
                              "rvActionInsertTime1", "|", "rvActionFind1", "rvActionFindNext1", "rvActionReplace1",
                              "|", "rvActionBackground1", "rvActionShowSpecialCharacters1", "|",
                              "rvActionPrintDescription1"};

// The Format bar comes in two layouts because buildNoteBars puts the line spacing button, which
// needs a drop-down of its own, between them.
const TLayout kFormatBarAfterColors = {"|", "rvActionAlignLeft1", "rvActionAlignCenter1", "rvActionAlignRight1",
                                       "rvActionAlignJustify1"};
const TLayout kFormatBarEnd = {"|", "rvActionVAlign1", "|", "rvActionParaBullets1", "rvActionParaNumbering1",
                               "rvActionIndentDec1", "rvActionIndentInc1"};

const TLayout kInsertMenu = {"rvActionInsertFile1", "rvActionInsertHyperlink1", "rvActionInsertPicture1",
                             "rvActionSymbol1", "rvActionHorizontalLine1", "rvActionCheckBox1", "|",
                             "rvActionInsertDateTime1", "rvActionInsertDate1", "rvActionInsertTime1"};
const TLayout kFormatMenu = {"rvActionParagraph1", "rvActionVAlign1", "|", "rvActionFonts1",
                             "rvActionFontGrowOnePoint1", "rvActionFontShrinkOnePoint1", "|", "rvActionCharCase1",
                             "|", "rvActionParaBullets1", "rvActionParaNumbering1", "|", "rvActionIndentDec1",
                             "rvActionIndentInc1"};
// Only fillMenu understands the ">" and "<" marks; fill would look them up as action names.
// Sub-menus go one level deep, since "<" returns straight to the top menu, and each ">" needs its
// "<", because that is where the sub-menu is attached.
const TLayout kTableMenu = {"rvActionInsertTable1", "|", ">Insert", "rvActionTableInsertRowsBelow1",
                            "rvActionTableInsertColRight1", "<", ">Delete", "rvActionTableDeleteRows1",
                            "rvActionTableDeleteCols1", "<", "|", "rvActionTableMergeCells1", ">Split Cells",
                            "rvActionSplitVertically1", "rvActionSplitHorizontally1", "<", "|",
                            ">Vertical Aligment", "rvActionTableCellVAlignTop1", "rvActionTableCellVAlignMiddle1",
                            "rvActionTableCellVAlignBottom1", "<", ">Cell Borders", "rvActionTableCellLeftBorder1",
                            "rvActionTableCellTopBorder1", "rvActionTableCellRightBorder1",
                            "rvActionTableCellBottomBorder1", "rvActionTableCellAllBorders1",
                            "rvActionTableCellNoBorders1", "<", "rvActionCellColor1", "|", "rvActionTableGrid1", "|",
                            "rvActionTableProperties1"};

QAction* moduleAction(const char* name)
{
    // Null when there is no module. Callers test the result and leave the item out, so the window
    // can be built without the module, just with emptier bars and menus.
    return RichTextActionsDM ? RichTextActionsDM->Action(QString::fromLatin1(name)) : nullptr;
}

// Adds the layout's actions that exist; a separator only between actions.
template <class Target> void fill(Target* target, TLayout layout)
{
    // A separator is only remembered here and is added when the next existing action turns up.
    // With A, "|", a missing action, "|", B the result is A, one separator, B. A "|" at the start
    // or end of a layout adds nothing.
    bool pendingSeparator = false;
    // Counts only what this call has added, not what the target already holds, so a caller that
    // wants a line before a later group adds it itself.
    bool any = false;
    for (const char* item : layout) {
        if (item[0] == '|') {
            pendingSeparator = any;
            continue;
        }
        if (QAction* action = moduleAction(item)) {
            if (pendingSeparator) target->addSeparator();
            pendingSeparator = false;
            target->addAction(action);
            any = true;
        }
    }
}

// A menu with sub-menus; a sub-menu left empty is not added.
void fillMenu(QMenu* menu, TLayout layout)
{
    // The menu now being filled: the top menu, or a sub-menu between ">" and "<". The separator
    // flag concerns the top menu only, so layouts keep "|" outside the sub-menus.
    QMenu* current = menu;
    bool pendingSeparator = false;
    for (const char* item : layout) {
        if (item[0] == '|') {
            pendingSeparator = !current->actions().isEmpty();
        } else if (item[0] == '>') {
            const QString title = QString::fromLatin1(item + 1);
            // "Delete" is one of the general toolbar texts.
            const QString section =
                title == u"Delete" ? QStringLiteral("Toolbars") : QStringLiteral("Text Editor Toolbars");
            // The new menu is a child of the top menu from the start, so one that stays empty and
            // is never attached is still freed with its parent.
            current = new QMenu(Translate(section, title, title), menu);
        } else if (item[0] == '<') {
            // Attaching waits until the sub-menu is complete, because only then is it known
            // whether any of its actions exist. If it is empty the waiting separator stays
            // pending: with "|", an empty Insert and a filled Delete, the line lands before
            // Delete.
            if (!current->actions().isEmpty()) {
                if (pendingSeparator) menu->addSeparator();
                pendingSeparator = false;
                menu->addMenu(current);
            }
            current = menu;
        } else if (QAction* action = moduleAction(item)) {
            // Items inside a sub-menu leave the flag alone, so the line is drawn in the top menu
            // before the sub-menu itself and not lost on its first item.
            if (pendingSeparator && current == menu) menu->addSeparator();
            if (current == menu) pendingSeparator = false;
            current->addAction(action);
        }
    }
}

// A swatch under a colour button's icon.
QIcon colorIcon(const QIcon& base, TColor color)
{
    // The upper 12 rows hold the action's icon and the lower 4 the swatch. The frame for clNone is
    // given as 15 by 3 because drawRect with a one-pixel pen covers one pixel more each way, which
    // makes the same 16 by 4 area.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (!base.isNull()) base.paint(&painter, QRect(0, 0, 16, 12));
    if (color != clNone) painter.fillRect(QRect(0, 12, 16, 4), ToQColor(color));
    else painter.drawRect(QRect(0, 12, 15, 3));
    return QIcon(pixmap);
}

} // namespace

// The document is reached through the first editor; ConnectNoteEditors gives the same one to the
// second, so callers need not care which page is shown.
TNoteDocument* TAppointmentsFrm::Note() const { return cxRichViewEdit1->NoteDocument(); }

TNoteEditor* TAppointmentsFrm::ActiveNoteEditor() const
{
    // Formatting goes to the editor of the page in front, since each editor has its own cursor and
    // selection although the text is shared.
    return cxPageControl1->currentIndex() == 0 ? cxRichViewEdit1 : cxRichViewEdit2;
}

void TAppointmentsFrm::RegisterOpenWindow()
{
    // Both callbacks capture this window, so the registrations are held in its members and not in
    // anything that could outlive it.
    m_localize = std::make_unique<LocalizeRegistration>(TLocalizeSlot::EntryEditor, [this] { Localize(); });
    m_look = std::make_unique<LookRegistration>(TLookSlot::EntryEditor, [this] { ApplyLook(); });
}

void TAppointmentsFrm::buildNoteBars()
{
    // The window works on its own copies while it is open, and StoreLastColors writes them back.
    // They are set before the buttons are made, since the buttons keep pointers to these members.
    m_fontColor = lastFontColor();
    m_highlightColor = lastHighlightColor();
    m_cellColor = lastCellColor();

    dxBarManagerRTFStandardBar = new QToolBar(QStringLiteral("Standard"), cxTabSheet2);
    dxBarManagerRTFStandardBar->setObjectName(QStringLiteral("dxBarManagerRTFStandardBar"));
    dxBarManagerRTFStandardBar->setIconSize(QSize(16, 16));
    fill(dxBarManagerRTFStandardBar, kStandardBar);

    dxBarManagerRTFFormatBar = new QToolBar(QStringLiteral("Format"), cxTabSheet2);
    dxBarManagerRTFFormatBar->setObjectName(QStringLiteral("dxBarManagerRTFFormatBar"));
    dxBarManagerRTFFormatBar->setIconSize(QSize(16, 16));
    QToolBar* bar = dxBarManagerRTFFormatBar;
    auto* fontBox = new QFontComboBox(bar);
    fontBox->setObjectName(QStringLiteral("cxBarEditItemFont"));
    // ConnectNoteEditors casts this member back to QFontComboBox, so no other kind of box may be
    // put here.
    cxBarEditItemFont = fontBox;
    bar->addWidget(fontBox);
    dxBarComboSize = new QComboBox(bar);
    dxBarComboSize->setObjectName(QStringLiteral("dxBarComboSize"));
    // Editable, so that sizes outside the list can be typed, and so that ConnectNoteEditors can
    // show the size at the cursor even when the list lacks it, such as 13.
    dxBarComboSize->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        dxBarComboSize->addItem(QString::number(size));
    bar->addWidget(dxBarComboSize);
    fill(bar, {"rvActionFontBold1", "rvActionFontItalic1", "rvActionFontUnderline1", "rvActionFontStrikeout1", "|",
               "rvActionSuperscript1", "rvActionSubscript1"});
    bar->addSeparator();

    // The colour buttons: their own colour, a drop-down with the shared colour
    // table, Automatic or None, and More Colors.
    auto colorButton = [&](const char* objectName, const char* actionName, bool automatic, TColor* color) {
        // The handlers below outlive this call, so they capture the button, the menu and the
        // colour pointer by value. The pointer must lead to a member of the window, as all three
        // uses do; a local would be gone by the first click.
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(objectName));
        // Splits the button: the arrow opens the menu, while the main part emits clicked and
        // applies the carried colour again.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        QAction* action = moduleAction(actionName);
        button->setToolTip(action ? action->toolTip() : QString::fromLatin1(objectName));
        auto* menu = new QMenu(button);
        menu->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Menu"));
        auto* popup = new TColorPopup(colorTable(), menu);
        popup->SetNoneOffered(true);
        popup->SetTexts(automatic ? QStringLiteral("Automatic") : QStringLiteral("None"),
                        QStringLiteral("More Colors..."));
        auto* holder = new QWidgetAction(menu);
        // The action takes ownership of the popup, which lets a whole widget sit in the menu as
        // one item.
        holder->setDefaultWidget(popup);
        menu->addAction(holder);
        // Read on every opening, so the popup marks the colour in force now and not the one from
        // when the bar was built.
        connect(menu, &QMenu::aboutToShow, this, [popup, color] { popup->SetSelectedColor(*color); });
        connect(popup, &TColorPopup::ColorPicked, this, [this, button, menu](TColor picked) {
            // A click inside an embedded widget does not close the menu by itself, so each handler
            // closes it, and does so before the colour is applied or the colour dialog opens.
            menu->close();
            chooseColor(button, picked);
        });
        connect(popup, &TColorPopup::NonePicked, this, [this, button, menu, automatic] {
            menu->close();
            // Automatic is not a missing colour: it applies the window text colour, whereas None
            // applies clNone, which takes the colour away.
            chooseColor(button, automatic ? clWindowText : clNone);
        });
        connect(popup, &TColorPopup::MoreColorsClicked, this, [this, button, menu, color] {
            menu->close();
            // The dialog needs a real colour to start from, so clNone is replaced by the window
            // text colour. Cancel gives an invalid colour, and then both the text and the carried
            // colour stay as they were.
            const QColor picked = QColorDialog::getColor(ToQColor(*color == clNone ? clWindowText : *color), this);
            if (picked.isValid()) chooseColor(button, FromQColor(picked));
        });
        // Runs however the menu goes away, also when nothing was picked, so typing continues in
        // the note.
        connect(menu, &QMenu::aboutToHide, this, [this] { ActiveNoteEditor()->setFocus(); });
        button->setMenu(menu);
        // A click on the button itself applies its colour again.
        connect(button, &QToolButton::clicked, this, [this, button, color] { chooseColor(button, *color); });
        bar->addWidget(button);
        return button;
    };
    dxBarButtonFontColor = colorButton("dxBarButtonFontColor", "rvActionFontColor1", true, &m_fontColor);
    dxBarButtonHighlight = colorButton("dxBarButtonHighlight", "rvActionHighlight1", false, &m_highlightColor);
    fill(bar, kFormatBarAfterColors);
    // Line spacing: a drop-down of the three spacings.
    if (QAction* spacing = moduleAction("rvActionLineSpacing100Main")) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("dxBarButtonLineSpacing"));
        // The button borrows the action's icon and text, but with InstantPopup a click opens the
        // menu and does not trigger the action.
        button->setDefaultAction(spacing);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        fill(menu, {"rvActionLineSpacing100", "rvActionLineSpacing150", "rvActionLineSpacing200"});
        button->setMenu(menu);
        bar->addWidget(button);
    }
    fill(bar, kFormatBarEnd);
    // The cell colour lives in the table menu; its button is kept for the
    // colour it carries.
    dxBarButtonCellColor = colorButton("dxBarButtonCellColor", "rvActionCellColor1", false, &m_cellColor);
    dxBarButtonCellColor->setVisible(false);

    // The context menu of both editors.
    dxBarPopupMenuRVF = new QMenu(this);
    dxBarPopupMenuRVF->setObjectName(QStringLiteral("dxBarPopupMenuRVF"));
    fill(dxBarPopupMenuRVF, {"rvActionUndo1", "|", "rvActionCut1", "rvActionCopy1", "rvActionPaste1",
                             "rvActionPasteSpecial1", "rvActionSelectAll1"});
    auto subMenu = [&](const char* title, TLayout layout) {
        auto* menu = new QMenu(Translate(QStringLiteral("Text Editor Toolbars"), QString::fromLatin1(title),
                                         QString::fromLatin1(title)),
                               dxBarPopupMenuRVF);
        fillMenu(menu, layout);
        // A sub-menu without any existing action gets neither an entry nor a separator. Without
        // the module this holds for every group, so the context menu stays empty, which
        // ConnectNoteEditors takes as the sign to show the standard one.
        if (menu->actions().isEmpty()) return;
        dxBarPopupMenuRVF->addSeparator();
        dxBarPopupMenuRVF->addMenu(menu);
    };
    subMenu("Format", kFormatMenu);
    subMenu("Insert", kInsertMenu);
    subMenu("Table", kTableMenu);
    if (QAction* spelling = moduleAction("rvActionSpellChecking1")) {
        dxBarPopupMenuRVF->addSeparator();
        dxBarPopupMenuRVF->addAction(spelling);
    }

    connect(fontBox, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        // ConnectNoteEditors sets this flag while it shows the cursor's font in the box. Without
        // the test, merely moving the cursor would write that font back into the text.
        if (UpdatingFontBoxes || font.family().isEmpty()) return;
        ApplyFontName(ActiveNoteEditor(), font.family());
        // Before the window is shown, a change of the box must not move the focus.
        if (isVisible()) ActiveNoteEditor()->setFocus();
    });
    connect(dxBarComboSize, &QComboBox::textActivated, this, [this](const QString& text) {
        if (UpdatingFontBoxes || text.isEmpty()) return;
        ApplyFontSize(ActiveNoteEditor(), text);
        if (isVisible()) ActiveNoteEditor()->setFocus();
    });
}

void TAppointmentsFrm::chooseColor(QToolButton* button, TColor color)
{
    TNoteEditor* editor = ActiveNoteEditor();
    if (button == dxBarButtonFontColor) {
        // The colour is remembered in every branch, even when the cursor is in no table and no
        // cell changes; the button then applies it on the next click.
        m_fontColor = color;
        ApplyFontColor(editor, color);
    } else if (button == dxBarButtonHighlight) {
        m_highlightColor = color;
        ApplyHighlightColor(editor, color);
    } else if (button == dxBarButtonCellColor) {
        m_cellColor = color;
        // textCursor returns a copy, but the copy works on the same document, so the cell format
        // set below takes effect without setting the cursor back.
        QTextCursor cursor = editor->textCursor();
        if (QTextTable* table = cursor.currentTable()) {
            QTextTableCell cell = table->cellAt(cursor);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            // The background property is removed, not set to some white, so the cell shows
            // whatever lies behind it.
            if (color == clNone) cellFormat.clearBackground();
            else cellFormat.setBackground(ToQColor(color));
            cell.setFormat(cellFormat);
        }
    }
    UpdateColorMenus();
}

void TAppointmentsFrm::UpdateColorMenus()
{
    auto paint = [](QToolButton* button, const char* actionName, TColor color) {
        // Lets this be called before buildNoteBars has made the buttons.
        if (!button) return;
        QAction* action = moduleAction(actionName);
        // Always painted from the action's own icon, never from the button's present one, so
        // repeated calls do not draw swatch over swatch.
        button->setIcon(colorIcon(action ? action->icon() : QIcon(), color));
    };
    paint(dxBarButtonFontColor, "rvActionFontColor1", m_fontColor);
    paint(dxBarButtonHighlight, "rvActionHighlight1", m_highlightColor);
    paint(dxBarButtonCellColor, "rvActionCellColor1", m_cellColor);
}

void TAppointmentsFrm::LoadNote(const QByteArray& stream)
{
    // The previous value is put back at the end, not plain false, so a call made while the window
    // is already loading does not end that loading early. NoteStream does the same.
    const bool loading = LoadingEntry;
    LoadingEntry = true;
    TNoteDocument* doc = Note();
    // The document is emptied and refilled, never replaced: both editors and the contentsChanged
    // connection are tied to this one object.
    doc->clear();
    // A stream that cannot be read gives an empty note, not a half-read one.
    if (!ReadNoteStream(stream, *doc)) doc->clear();
    doc->setModified(false);
    LoadingEntry = loading;
}

std::optional<QByteArray> TAppointmentsFrm::NoteStream()
{
    TNoteDocument* doc = Note();
    // No value means a note without content, which is kept apart from a stream; acceptEntry passes
    // the result on as the entry's description.
    if (!HasContent(*doc)) return std::nullopt;
    {
        // Pictures other than JPEG, GIF and PNG are stored as JPEG.
        const bool loading = LoadingEntry;
        // The conversion works on the live document, so it raises change signals like an edit
        // would; the flag marks them as not coming from the user.
        LoadingEntry = true;
        ConvertPicturesToJpeg(*doc);
        LoadingEntry = loading;
    }
    return WriteNoteStream(*doc);
}

void TAppointmentsFrm::pageChanged(int index)
{
    // One document, two views: the page shown lays it out at its own width.
    TNoteEditor* shown = index == 0 ? cxRichViewEdit1 : cxRichViewEdit2;
    // Setting the same value looks idle, but QTextEdit lays the document out again on this call.
    // Without it the page would show the line breaks made for the other editor's width.
    shown->setLineWrapColumnOrWidth(shown->lineWrapColumnOrWidth());
}

// Keys of a note editor, after the window's own keys.
bool TAppointmentsFrm::noteEditorKeyDown(TNoteEditor* editor, QKeyEvent* event)
{
    // The General page shows no bars, yet their shortcuts work there too.
    if (editor == cxRichViewEdit1 && RichTextActionsDM) {
        // Function keys count on their own, other keys only with Ctrl or Shift, so ordinary typing
        // skips the search. Ctrl+B, for example, is compared with every action on both bars,
        // whereas a plain b goes straight to the end.
        const bool functionKey = event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12;
        const bool modified = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (functionKey || modified) {
            const QKeySequence pressed(event->keyCombination());
            for (QToolBar* bar : {dxBarManagerRTFStandardBar, dxBarManagerRTFFormatBar}) {
                for (QAction* action : bar->actions()) {
                    // Separators and the actions behind embedded widgets have no shortcut and are
                    // passed over. The first enabled match wins, the Standard bar before the
                    // Format bar, and true tells the caller that the key is used up.
                    if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled()) {
                        action->trigger();
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// The context menu, and the note's changes marking the entry as changed.
void TAppointmentsFrm::ConnectNoteEditors()
{
    // From here on both editors show the same text, so an edit on one page is at once on the other
    // and nothing has to be copied when the page changes.
    cxRichViewEdit2->setDocument(Note());
    for (TNoteEditor* editor : {cxRichViewEdit1, cxRichViewEdit2}) {
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](QPoint pos) {
            if (dxBarPopupMenuRVF->actions().isEmpty()) {
                // The caller owns the menu Qt makes here, so the pointer frees it once exec
                // returns.
                std::unique_ptr<QMenu> standard(editor->createStandardContextMenu(pos));
                // A text editor reports the position relative to its viewport, hence the mapping
                // through the viewport and not through the editor.
                standard->exec(editor->viewport()->mapToGlobal(pos));
                return;
            }
            dxBarPopupMenuRVF->exec(editor->viewport()->mapToGlobal(pos));
        });
        connect(editor, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& format) {
            // Raised only while the boxes follow the cursor, so that their change handlers do not
            // format the text.
            UpdatingFontBoxes = true;
            const QStringList families = format.fontFamilies().toStringList();
            if (!families.isEmpty())
                static_cast<QFontComboBox*>(cxBarEditItemFont)->setCurrentFont(QFont(families.first()));
            // The size is 0 where the text has none of its own, as with the default font below,
            // which is set in pixels; the box then keeps what it showed last.
            if (format.fontPointSize() > 0) dxBarComboSize->setEditText(QString::number(format.fontPointSize()));
            UpdatingFontBoxes = false;
        });
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    Note()->setDefaultFont(font);
    // One connection is enough, as edits on either page change the same document.
    connect(Note(), &QTextDocument::contentsChanged, this, [this] { cxTextEdit1PropertiesChange(Note()); });
}

void TAppointmentsFrm::StoreLastColors()
{
    // Counterpart of the reads at the start of buildNoteBars. When several editors store their
    // colours, the last one to do so decides what the next editor starts with.
    lastFontColor() = m_fontColor;
    lastHighlightColor() = m_highlightColor;
    lastCellColor() = m_cellColor;
}
