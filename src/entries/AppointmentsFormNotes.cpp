// The entry editor's note: two editors, one on each page, over one
// document; the Description page's formatting bars, the context menu and the
// colour drop-downs, all bound to the shared rich-text actions by name.
#include "app/look/CommandIcons.h"
#include "entries/AppointmentsForm.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/look/PopupPanels.h"
#include "platform/notes/NoteSaves.h"
#include "platform/notes/NoteStream.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/TestMarks.h"
#include "richtext/NoteEditor.h"
#include "richtext/LiveSpelling.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/RichTextActions.h"
#include "richtext/TableSizePicker.h"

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
#include <QVBoxLayout>
#include <QToolButton>
#include <QWidgetAction>

#include <functional>

namespace {

// The colours last picked in any note editor window, kept by the rich-text
// module; the next editor starts with them. Without the module (tests of the
// window alone) they are kept here.
TColor g_lastFontColor = clWindowText;
TColor g_lastHighlightColor = clNone;
TColor g_lastCellColor = clNone;
TColor& lastFontColor() { return RichTextActionsDM ? RichTextActionsDM->LastFontColor : g_lastFontColor; }
TColor& lastHighlightColor()
{
    return RichTextActionsDM ? RichTextActionsDM->LastHighlightColor : g_lastHighlightColor;
}
TColor& lastCellColor() { return RichTextActionsDM ? RichTextActionsDM->LastCellColor : g_lastCellColor; }

// A bar or menu layout: action names, "|" a separator, ">Title" opens a
// sub-menu and "<" closes it.
using TLayout = std::initializer_list<const char*>;

const TLayout kStandardBar = {"rvActionCut1", "rvActionCopy1", "rvActionPaste1", "rvActionSelectAll1", "|",
                              "rvActionUndo1", "rvActionRedo1", "|", "rvActionSpellChecking1", "|",
                              "rvActionInsertFile1", "rvActionInsertHyperlink1", "rvActionInsertPicture1",
                              "rvActionSymbol1", "rvActionHorizontalLine1", "rvActionCheckBox1",
                              "*InsertTable", "|", "rvActionInsertDateTime1", "rvActionInsertDate1",
                              "rvActionInsertTime1", "|", "rvActionFind1", "rvActionFindNext1", "rvActionReplace1",
                              "|", "rvActionBackground1", "rvActionShowSpecialCharacters1", "|",
                              "rvActionPrintDescription1"};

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
const TLayout kTableMenu = {"rvActionInsertTable1", "|", ">Insert", "rvActionTableInsertRowsBelow1",
                            "rvActionTableInsertColRight1", "<", ">Delete", "rvActionTableDeleteRows1",
                            "rvActionTableDeleteCols1", "<", "|", "rvActionTableMergeCells1", ">Split Cells",
                            "rvActionSplitVertically1", "rvActionSplitHorizontally1", "<", "|",
                            ">Vertical Aligment", "rvActionTableCellVAlignTop1", "rvActionTableCellVAlignMiddle1",
                            "rvActionTableCellVAlignBottom1", "<", ">Cell Borders", "rvActionTableCellLeftBorder1",
                            "rvActionTableCellTopBorder1", "rvActionTableCellRightBorder1",
                            "rvActionTableCellBottomBorder1", "rvActionTableCellAllBorders1",
                            "rvActionTableCellNoBorders1", "<", "*CellColor", "|", "rvActionTableGrid1", "|",
                            "rvActionTableProperties1"};

QAction* moduleAction(const char* name)
{
    return RichTextActionsDM ? RichTextActionsDM->Action(QString::fromLatin1(name)) : nullptr;
}

// Adds the layout's actions that exist; a separator only between actions.
// An item starting with "*" is made by `special`, which adds it itself and
// returns it (or null).
template <class Target>
void fill(Target* target, TLayout layout, const std::function<QAction*(const char*)>& special = {})
{
    bool pendingSeparator = false;
    bool any = false;
    for (const char* item : layout) {
        if (item[0] == '|') {
            pendingSeparator = any;
            continue;
        }
        if (item[0] == '*') {
            QAction* made = special ? special(item) : nullptr;
            if (!made) continue;
            if (pendingSeparator) target->insertSeparator(made);
            pendingSeparator = false;
            any = true;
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

// The language file's section and key of a sub-menu's title, kept on the
// menu so that every Localize can read it again.
const char* const kTextSection = "textSection";
const char* const kTextKey = "textKey";
void setMenuText(QMenu* menu, const char* section, const char* key)
{
    menu->setProperty(kTextSection, QString::fromLatin1(section));
    menu->setProperty(kTextKey, QString::fromLatin1(key));
    menu->setTitle(Translate(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(key)));
}

// The names of the Table sub-menu's own sub-menus.
QString subMenuName(const char* title)
{
    static const struct
    {
        const char* title;
        const char* name;
    } names[] = {{"Insert", "dxBarSubItemInsertRC"},
                 {"Delete", "dxBarSubItemDeleteRC"},
                 {"Split Cells", "dxBarSubItemSplit"},
                 {"Vertical Aligment", "dxBarSubItemVerticalAligment"},
                 {"Cell Borders", "dxBarSubItemCellBorders"}};
    for (const auto& n : names)
        if (qstrcmp(n.title, title) == 0) return QString::fromLatin1(n.name);
    return {};
}

// A menu with sub-menus; a sub-menu left empty is not added. "*CellColor"
// stands for the cell colour drop-down.
void fillMenu(QMenu* menu, TLayout layout, QMenu* cellColorMenu)
{
    QMenu* current = menu;
    bool pendingSeparator = false;
    for (const char* item : layout) {
        if (item[0] == '|') {
            pendingSeparator = !current->actions().isEmpty();
        } else if (item[0] == '>') {
            const char* title = item + 1;
            current = new QMenu(menu);
            current->setObjectName(subMenuName(title));
            current->setIcon(CommandIcon(current->objectName()));
            // "Delete" is one of the general toolbar texts.
            setMenuText(current, qstrcmp(title, "Delete") == 0 ? "Toolbars" : "Text Editor Toolbars", title);
        } else if (item[0] == '<') {
            if (!current->actions().isEmpty()) {
                if (pendingSeparator) menu->addSeparator();
                pendingSeparator = false;
                menu->addMenu(current);
            } else {
                delete current;
            }
            current = menu;
        } else {
            QAction* action = qstrcmp(item, "*CellColor") == 0 ? (cellColorMenu ? cellColorMenu->menuAction() : nullptr)
                                                               : moduleAction(item);
            if (!action) continue;
            if (pendingSeparator && current == menu) menu->addSeparator();
            if (current == menu) pendingSeparator = false;
            current->addAction(action);
        }
    }
}

// A widget on a bar; its item is named after it, so that the bar layout
// keeps it.
QAction* addBarWidget(QToolBar* bar, QWidget* widget)
{
    QAction* item = bar->addWidget(widget);
    item->setObjectName(widget->objectName());
    return item;
}

// A swatch under a colour button's icon.
QIcon colorIcon(const QIcon& base, TColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (!base.isNull()) base.paint(&painter, QRect(0, 0, 16, 12));
    if (color != clNone) painter.fillRect(QRect(0, 12, 16, 4), ToQColor(color));
    else painter.drawRect(QRect(0, 12, 15, 3));
    return QIcon(pixmap);
}

} // namespace

TNoteDocument* TAppointmentsFrm::Note() const { return generalNoteEdit->NoteDocument(); }

TNoteEditor* TAppointmentsFrm::ActiveNoteEditor() const
{
    return pageTabs->currentIndex() == 0 ? generalNoteEdit : descriptionNoteEdit;
}

void TAppointmentsFrm::RegisterOpenWindow()
{
    m_localize = std::make_unique<LocalizeRegistration>(TLocalizeSlot::EntryEditor, [this] { Localize(); });
    m_look = std::make_unique<LookRegistration>(TLookSlot::EntryEditor, [this] { ApplyLook(); });
}

void TAppointmentsFrm::buildNoteBars()
{
    m_fontColor = lastFontColor();
    m_highlightColor = lastHighlightColor();
    m_cellColor = lastCellColor();

    // The bars sit one under the other in the dock at the top of the page;
    // they neither float nor move elsewhere.
    barsPanel = new QWidget(descriptionPage);
    auto* dock = new QVBoxLayout(barsPanel);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(0);
    standardBar = newToolbar(QStringLiteral("Standard"), QStringLiteral("dxBarManagerRTFStandardBar"));
    QToolBar* standard = standardBar;
    // The Table command is a button with the table-size drop-down.
    fill(standard, kStandardBar, [&](const char* item) -> QAction* {
        if (qstrcmp(item, "*InsertTable") != 0 || !moduleAction("rvActionInsertTable1")) return nullptr;
        insertTableButton = MakeInsertTableButton(standard);
        return addBarWidget(standard, insertTableButton);
    });

    formatBar = newToolbar(QStringLiteral("Format"), QStringLiteral("dxBarManagerRTFFormatBar"));
    QToolBar* bar = formatBar;
    auto* fontBox = new QFontComboBox(bar);
    fontBox->setObjectName(QStringLiteral("cxBarEditItemFont"));
    fontCombo = fontBox;
    addBarWidget(bar, fontBox);
    fontSizeCombo = NewFontSizeBox(QStringLiteral("dxBarComboSize"), bar);
    addBarWidget(bar, fontSizeCombo);
    fill(bar, {"rvActionFontBold1", "rvActionFontItalic1", "rvActionFontUnderline1", "rvActionFontStrikeout1", "|",
               "rvActionSuperscript1", "rvActionSubscript1"});
    bar->addSeparator();

    // The colour buttons: a click applies the button's colour again, the
    // drop-down picks another.
    auto colorButton = [&](const char* objectName, const char* actionName, TColorKind kind, const TColor* color) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setPopupMode(QToolButton::MenuButtonPopup);
        QAction* action = moduleAction(actionName);
        // Without the command (no rich-text module) no tip: never an inner name.
        button->setToolTip(action ? action->toolTip() : QString());
        button->setMenu(makeColorMenu(kind, button));
        connect(button, &QToolButton::clicked, this, [this, kind, color] { chooseColor(kind, *color); });
        addBarWidget(bar, button);
        return button;
    };
    fontColorButton = colorButton("dxBarButtonFontColor", "rvActionFontColor1", TColorKind::Font, &m_fontColor);
    highlightButton =
        colorButton("dxBarButtonHighlight", "rvActionHighlight1", TColorKind::Highlight, &m_highlightColor);
    fill(bar, kFormatBarAfterColors);
    // Line spacing: a drop-down of the three spacings.
    if (QAction* spacing = moduleAction("rvActionLineSpacing100Main")) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("dxBarButtonLineSpacing"));
        button->setDefaultAction(spacing);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        menu->setObjectName(QStringLiteral("dxBarPopupMenuLineSpacing"));
        fill(menu, {"rvActionLineSpacing100", "rvActionLineSpacing150", "rvActionLineSpacing200"});
        button->setMenu(menu);
        addBarWidget(bar, button);
    }
    fill(bar, kFormatBarEnd);

    // The context menu of both editors.
    noteMenu = new QMenu(this);
    noteMenu->setObjectName(QStringLiteral("dxBarPopupMenuRVF"));
    fill(noteMenu, {"rvActionUndo1", "|", "rvActionCut1", "rvActionCopy1", "rvActionPaste1", "rvActionPasteSpecial1",
                    "rvActionSelectAll1"});
    // Cell Color of the Table sub-menu: its own colour drop-down.
    cellColorMenu = makeColorMenu(TColorKind::Cell, noteMenu);
    cellColorAction = cellColorMenu->menuAction();
    cellColorAction->setObjectName(QStringLiteral("dxBarButtonCellColor"));
    if (QAction* cellColor = moduleAction("rvActionCellColor1")) {
        // Offered where the command is: in a table of a writable note.
        cellColorMenu->setTitle(cellColor->text());
        cellColorAction->setEnabled(cellColor->isEnabled());
        connect(cellColor, &QAction::enabledChanged, cellColorAction, &QAction::setEnabled);
    } else {
        cellColorMenu->setTitle(QStringLiteral("Cell Color"));
    }
    auto subMenu = [&](const char* name, const char* title, TLayout layout) {
        auto* menu = new QMenu(noteMenu);
        menu->setObjectName(QString::fromLatin1(name));
        setMenuText(menu, "Text Editor Toolbars", title);
        fillMenu(menu, layout, cellColorMenu);
        if (menu->actions().isEmpty()) return;
        noteMenu->addSeparator();
        noteMenu->addMenu(menu);
    };
    subMenu("dxBarSubItemFormat", "Format", kFormatMenu);
    subMenu("dxBarSubItemInsert", "Insert", kInsertMenu);
    subMenu("dxBarSubItemTable", "Table", kTableMenu);
    if (QAction* spelling = moduleAction("rvActionSpellChecking1")) {
        noteMenu->addSeparator();
        noteMenu->addAction(spelling);
    }
    AssignCommandCategories();

    connect(fontBox, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (UpdatingFontBoxes || font.family().isEmpty()) return;
        ApplyFontName(ActiveNoteEditor(), font.family());
        if (isVisible()) ActiveNoteEditor()->setFocus();
    });
    connect(fontSizeCombo, &QComboBox::textActivated, this, [this](const QString& text) {
        if (UpdatingFontBoxes || text.isEmpty()) return;
        ApplyFontSize(ActiveNoteEditor(), text);
        if (isVisible()) ActiveNoteEditor()->setFocus();
    });
}

// A colour drop-down: the shared colour table, Automatic (text colour) or
// None, and More Colors.
QMenu* TAppointmentsFrm::makeColorMenu(TColorKind kind, QWidget* parent)
{
    static const char* const names[] = {"dxBarPopupMenuFontColor", "dxBarPopupMenuHighlightColor",
                                        "dxBarPopupMenuCellColor"};
    const bool automatic = kind == TColorKind::Font;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(names[int(kind)]));
    auto* popup = new TColorPopup(PopupColorTable, menu);
    popup->setProperty("automatic", automatic);
    popup->SetNoneOffered(true);
    popup->SetTexts(automatic ? QStringLiteral("Automatic") : QStringLiteral("None"), QStringLiteral("More Colors..."));
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(popup);
    menu->addAction(holder);
    connect(menu, &QMenu::aboutToShow, this, [this, popup, kind] { popup->SetSelectedColor(colorOf(kind)); });
    // The context menu's Cell Color closes with the menu it belongs to.
    auto closeAll = [menu] {
        for (QWidget* w = menu; w; w = w->parentWidget())
            if (auto* m = qobject_cast<QMenu*>(w)) m->close();
    };
    connect(popup, &TColorPopup::ColorPicked, this, [this, kind, closeAll](TColor picked) {
        closeAll();
        chooseColor(kind, picked);
    });
    connect(popup, &TColorPopup::NonePicked, this, [this, kind, closeAll, automatic] {
        closeAll();
        chooseColor(kind, automatic ? clWindowText : clNone);
    });
    connect(popup, &TColorPopup::MoreColorsClicked, this, [this, kind, closeAll] {
        closeAll();
        const TColor current = colorOf(kind);
        std::optional<TColor> picked;
        {
            GuardedModal modal;
            if (TColorBox::MoreColorsDialog()) {
                picked = TColorBox::MoreColorsDialog()(this, current);
            } else {
                const QColor c = QColorDialog::getColor(ToQColor(current == clNone ? clWindowText : current), this);
                if (c.isValid()) picked = FromQColor(c);
            }
        }
        if (picked) chooseColor(kind, *picked);
    });
    connect(menu, &QMenu::aboutToHide, this, [this] { ActiveNoteEditor()->setFocus(); });
    return menu;
}

TColor TAppointmentsFrm::colorOf(TColorKind kind) const
{
    switch (kind) {
    case TColorKind::Font: return m_fontColor;
    case TColorKind::Highlight: return m_highlightColor;
    case TColorKind::Cell: break;
    }
    return m_cellColor;
}

void TAppointmentsFrm::chooseColor(TColorKind kind, TColor color)
{
    TNoteEditor* editor = ActiveNoteEditor();
    switch (kind) {
    case TColorKind::Font:
        m_fontColor = color;
        ApplyFontColor(editor, color);
        break;
    case TColorKind::Highlight:
        m_highlightColor = color;
        ApplyHighlightColor(editor, color);
        break;
    case TColorKind::Cell:
        m_cellColor = color;
        SetSelectedCellsColor(editor, color);
        break;
    }
    UpdateColorMenus();
}

void TAppointmentsFrm::UpdateColorMenus()
{
    auto icon = [](const char* actionName, TColor color) {
        QAction* action = moduleAction(actionName);
        return colorIcon(action ? action->icon() : QIcon(), color);
    };
    if (fontColorButton) fontColorButton->setIcon(icon("rvActionFontColor1", m_fontColor));
    if (highlightButton) highlightButton->setIcon(icon("rvActionHighlight1", m_highlightColor));
    if (cellColorAction) cellColorAction->setIcon(icon("rvActionCellColor1", m_cellColor));
}

// The sub-menu titles and the colour drop-downs' words, again at every
// language change.
void TAppointmentsFrm::localizeNoteMenus()
{
    for (QMenu* menu : noteMenu->findChildren<QMenu*>()) {
        const QString key = menu->property(kTextKey).toString();
        if (!key.isEmpty())
            menu->setTitle(Translate(menu->property(kTextSection).toString(), key, key));
    }
    if (QAction* cellColor = moduleAction("rvActionCellColor1")) cellColorMenu->setTitle(cellColor->text());
    const QString automatic = Translate(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Automatic"),
                                        QStringLiteral("Automatic"));
    const QString none = Translate(QStringLiteral("Buttons"), QStringLiteral("None"), QStringLiteral("None"));
    const QString more = EnsureEllipsis(Translate(QStringLiteral("Text Editor Toolbars"), QStringLiteral("More Colors"),
                                                  QStringLiteral("More Colors")));
    for (TColorPopup* popup : findChildren<TColorPopup*>())
        popup->SetTexts(popup->property("automatic").toBool() ? automatic : none, more);
}

void TAppointmentsFrm::LoadNote(const QByteArray& stream)
{
    const bool loading = LoadingEntry;
    LoadingEntry = true;
    TNoteDocument* doc = Note();
    doc->clear();
    // Not laid out before the window shows: the editors lay the note out at
    // their own width then, and a long one once instead of twice.
    if (!isVisible()) {
        ensurePolished(); // a font settled later would lay it out again
        doc->setPageSize(QSizeF(0, 0));
    }
    if (!ReadNoteStream(stream, *doc)) doc->clear();
    // Both editors open at the note's start: the reading left their carets
    // at its end, where their first showing would scroll to.
    for (TNoteEditor* editor : {generalNoteEdit, descriptionNoteEdit})
        if (editor) editor->setTextCursor(QTextCursor(doc));
    doc->setModified(false);
    LoadingEntry = loading;
    if (generalNoteEdit) testmarks::AfterNextPaint(generalNoteEdit->viewport(), "entry editor note painted");
}

std::optional<QByteArray> TAppointmentsFrm::NoteStream()
{
    TNoteDocument* doc = Note();
    if (!HasContent(*doc)) return std::nullopt;
    {
        // Pictures other than JPEG, GIF and PNG are stored as JPEG.
        const bool loading = LoadingEntry;
        LoadingEntry = true;
        ConvertPicturesToJpeg(*doc);
        LoadingEntry = loading;
    }
    return WriteNoteStream(*doc);
}

void TAppointmentsFrm::pageChanged(int index)
{
    // One document, two views: the page shown lays it out at its own width.
    TNoteEditor* shown = index == 0 ? generalNoteEdit : descriptionNoteEdit;
    shown->setLineWrapColumnOrWidth(shown->lineWrapColumnOrWidth());
}

// Keys of a note editor, after the window's own keys.
bool TAppointmentsFrm::noteEditorKeyDown(TNoteEditor* editor, QKeyEvent* event)
{
    // The General page shows no bars, yet their shortcuts work there too.
    if (editor == generalNoteEdit && RichTextActionsDM) {
        const bool functionKey = event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12;
        const bool modified = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (functionKey || modified) {
            const QKeySequence pressed(event->keyCombination());
            for (QToolBar* bar : {standardBar, formatBar}) {
                for (QAction* action : bar->actions()) {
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
    descriptionNoteEdit->setDocument(Note());
    for (TNoteEditor* editor : {generalNoteEdit, descriptionNoteEdit}) {
        FollowAutomaticSpellChecking(editor);
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](QPoint pos) {
            if (editor->ShowMisspeltWordMenu(pos)) return;
            if (noteMenu->actions().isEmpty()) {
                std::unique_ptr<QMenu> standard(editor->createStandardContextMenu(pos));
                standard->exec(editor->viewport()->mapToGlobal(pos));
                return;
            }
            noteMenu->exec(editor->viewport()->mapToGlobal(pos));
        });
        connect(editor, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& format) {
            UpdatingFontBoxes = true;
            const QStringList families = format.fontFamilies().toStringList();
            if (!families.isEmpty())
                static_cast<QFontComboBox*>(fontCombo)->setCurrentFont(QFont(families.first()));
            if (format.fontPointSize() > 0) fontSizeCombo->setEditText(QString::number(format.fontPointSize()));
            UpdatingFontBoxes = false;
        });
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    Note()->setDefaultFont(font);
    connect(Note(), &QTextDocument::contentsChanged, this, [this] { markChanged(Note()); });
}

void TAppointmentsFrm::StoreLastColors()
{
    lastFontColor() = m_fontColor;
    lastHighlightColor() = m_highlightColor;
    lastCellColor() = m_cellColor;
}
