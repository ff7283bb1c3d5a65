// The Description page of the entry editor: its ruler, the table-size
// drop-down and the cell colour drop-down working on the page's note, the
// bars' layout kept from one editor to the next (and put right when it
// leaves the Standard bar empty), the customising window, and the menus'
// titles following a language change.
#include "app/look/CommandIcons.h"
#include "AppointmentsTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "app/look/PopupMenuControlsForm.h"
#include "app/look/PopupPanels.h"
#include "app/settings/RegistryFunctions.h"
#include "platform/core/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/DrawGrid.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/ToolbarCustomizeForm.h"
#include "platform/ui/ToolbarLayout.h"
#include "richtext/NoteEditor.h"
#include "richtext/NoteRuler.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/TableSizePicker.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

using namespace editortest;

namespace {

void deleteBarLayout()
{
    TRegistry reg;
    const QString key = ProductSubKey(TAppointmentsFrm::ToolbarsKey);
    if (reg.KeyExists(key)) reg.DeleteKey(key);
}

QStringList itemNames(const QToolBar* bar)
{
    QStringList names;
    for (const QAction* action : bar->actions()) names << (action->isSeparator() ? "|" : action->objectName());
    return names;
}

class EditorBars : public EditorTest
{
protected:
    void SetUp() override
    {
        module = std::make_unique<TRichTextActionsDM>();
        panels = std::make_unique<TPopupMenuControlsFrm>();
        deleteBarLayout();
        Start(At(2024, 3, 5));
    }
    void TearDown() override
    {
        for (IOpenEntryEditor* editor : editors.Editors()) delete dynamic_cast<TAppointmentsFrm*>(editor);
        flush();
        deleteBarLayout();
        panels.reset();
        module.reset();
    }
    // A new entry's editor with the Description page shown and its note focused.
    TAppointmentsFrm* OpenDescription()
    {
        TAppointmentsFrm* editor = OpenNew(At(2024, 3, 5));
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
        editor->pageTabs->setCurrentIndex(1);
        editor->descriptionNoteEdit->setFocus();
        QCoreApplication::processEvents();
        return editor;
    }
    void Close(TAppointmentsFrm* editor)
    {
        editor->cancelEditing();
        flush();
    }

    std::unique_ptr<TRichTextActionsDM> module;
    std::unique_ptr<TPopupMenuControlsFrm> panels;
};

TEST_F(EditorBars, TheRulerSitsOverTheDescriptionNoteAndServesItsCommands)
{
    TAppointmentsFrm* editor = OpenDescription();
    TNoteRuler* ruler = editor->noteRuler;
    ASSERT_TRUE(ruler);
    EXPECT_EQ(ruler->Editor(), editor->descriptionNoteEdit);
    EXPECT_EQ(FindRuler(editor), ruler);
    EXPECT_TRUE(ruler->isVisible());
    const QPoint rulerBottom = ruler->mapTo(editor, QPoint(0, ruler->height()));
    EXPECT_LE(rulerBottom.y(), editor->descriptionNoteEdit->mapTo(editor, QPoint(0, 0)).y());

    // A tab set on the ruler, right-clicked and made a right tab.
    QTest::keyClicks(editor->descriptionNoteEdit, "a\tb");
    const QPoint at(ruler->RulerX(120), ruler->height() / 2);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, at);
    QMouseEvent press(QEvent::MouseButtonPress, at, ruler->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(ruler, &press);
    ASSERT_EQ(ruler->TabUnderMouse(), 0);
    module->Action(QStringLiteral("ActionRulerRight1"))->trigger();
    ruler->TabMenu()->close();
    const QList<QTextOption::Tab> tabs = editor->descriptionNoteEdit->textCursor().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].type, QTextOption::RightTab);
    EXPECT_TRUE(editor->applyButton->isEnabled()); // the note changed
}

TEST_F(EditorBars, TheTableDropDownInsertsTheSizeUnderTheMouse)
{
    TAppointmentsFrm* editor = OpenDescription();
    QToolButton* button = editor->insertTableButton;
    ASSERT_TRUE(button);
    EXPECT_TRUE(editor->standardBar->isAncestorOf(button));
    EXPECT_EQ(button->defaultAction(), module->Action(QStringLiteral("rvActionInsertTable1")));

    QMenu* menu = button->menu();
    ASSERT_TRUE(menu);
    auto* picker = menu->findChild<TTableSizePicker*>();
    ASSERT_TRUE(picker && picker->Panel());
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());

    // Three rows of four columns: the heading names the columns first.
    TDrawGrid* grid = picker->Panel()->TableDrawGrid;
    const QPoint cell = grid->mapFrom(picker, picker->CellCenter(3, 4));
    QTest::mouseMove(grid, cell);
    QMouseEvent move(QEvent::MouseMove, cell, grid->mapToGlobal(cell), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &move);
    EXPECT_EQ(picker->Panel()->TableHeaderPB->Hint(), "Table 4x3");
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell);
    QCoreApplication::processEvents();

    EXPECT_FALSE(menu->isVisible());
    QTextTable* table = TableAtCaret(*editor->descriptionNoteEdit);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 4);
    EXPECT_TRUE(editor->applyButton->isEnabled());
    // The heading is back to its word once the menu has closed.
    EXPECT_EQ(picker->Panel()->TableHeaderPB->Hint(), "Insert Table");
}

// Every item of the note's Table sub-menu shows a picture, its own sub-menus
// (Insert, Delete, Split Cells, Vertical Alignment, Cell Borders) included,
// with the commands' pictures as the program sets them at start.
TEST_F(EditorBars, TheTableMenuItemsHavePictures)
{
    UseProgramIconTheme();
    SetCommandIcons(module.get());
    TAppointmentsFrm* editor = OpenDescription();
    auto* tableMenu = editor->noteMenu->findChild<QMenu*>("dxBarSubItemTable");
    ASSERT_TRUE(tableMenu);
    QStringList bare;
    const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* item : menu->actions()) {
            // Separators and the colour panel (a widget) show no picture.
            if (item->isSeparator() || qobject_cast<QWidgetAction*>(item)) continue;
            if (item->icon().isNull()) bare << (item->menu() ? item->menu()->objectName() : item->objectName());
            if (item->menu()) walk(item->menu());
        }
    };
    walk(tableMenu);
    EXPECT_TRUE(bare.isEmpty()) << bare.join(", ").toStdString();
}

TEST_F(EditorBars, CellColorOfTheTableMenuColoursTheSelectedCells)
{
    TAppointmentsFrm* editor = OpenDescription();
    ASSERT_TRUE(editor->cellColorAction && editor->cellColorMenu);
    // It is an item of the context menu's Table sub-menu, with its drop-down.
    auto* tableMenu = editor->noteMenu->findChild<QMenu*>("dxBarSubItemTable");
    ASSERT_TRUE(tableMenu);
    EXPECT_TRUE(tableMenu->actions().contains(editor->cellColorAction));
    EXPECT_EQ(editor->cellColorAction->menu(), editor->cellColorMenu);
    EXPECT_FALSE(tableMenu->actions().contains(module->Action(QStringLiteral("rvActionCellColor1"))));

    // Offered only inside a table.
    module->UpdateActions();
    EXPECT_FALSE(editor->cellColorAction->isEnabled());
    InsertTableOfSize(editor->descriptionNoteEdit, 2, 2, TFont());
    module->UpdateActions();
    EXPECT_TRUE(editor->cellColorAction->isEnabled());
    auto* popup = editor->cellColorMenu->findChild<TColorPopup*>();
    ASSERT_TRUE(popup);
    const TColor green = RGBColor(0, 160, 0);
    struct Case
    {
        const char* name;
        std::function<void()> pick;
        TColor expected; // clNone: the cell has no colour of its own
    } cases[] = {
        {"a colour of the table", [&] { Q_EMIT popup->ColorPicked(green); }, green},
        {"None", [&] { Q_EMIT popup->NonePicked(); }, clNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pick();
        QTextTable* table = TableAtCaret(*editor->descriptionNoteEdit);
        ASSERT_TRUE(table);
        const QTextTableCellFormat format = table->cellAt(0, 0).format().toTableCellFormat();
        if (c.expected == clNone) EXPECT_FALSE(format.hasProperty(QTextFormat::BackgroundBrush));
        else EXPECT_EQ(format.background().color(), ToQColor(c.expected));
        EXPECT_EQ(table->cellAt(1, 1).format().hasProperty(QTextFormat::BackgroundBrush), false);
    }
    // The colour goes on to the next editor.
    Q_EMIT popup->ColorPicked(green);
    Close(editor);
    EXPECT_EQ(module->LastCellColor, green);
}

// One change the user may make to the bars, and how the next editor must show it.
struct TLayoutCase
{
    const char* name;
    std::function<void(TAppointmentsFrm*)> change;
    std::function<void(TAppointmentsFrm*)> check;
};

TEST_F(EditorBars, TheBarLayoutIsThereInTheNextEditor)
{
    const TLayoutCase cases[] = {
        {"a bar hidden through the bars' menu",
         [](TAppointmentsFrm* e) {
             QMenu* menu = e->ToolbarsMenu();
             for (QAction* item : menu->actions())
                 if (item->text() == e->formatBar->windowTitle()) item->trigger();
             ASSERT_TRUE(e->formatBar->isHidden());
         },
         [](TAppointmentsFrm* e) {
             EXPECT_TRUE(e->formatBar->isHidden());
             EXPECT_FALSE(e->standardBar->isHidden());
         }},
        {"a command taken off, the font boxes kept",
         [](TAppointmentsFrm* e) {
             QStringList items = ToolbarItems(e->standardBar);
             items.removeAll("rvActionFind1");
             SetToolbarItems(e->standardBar, items, e->ToolbarCommands());
         },
         [](TAppointmentsFrm* e) {
             const QStringList items = itemNames(e->standardBar);
             EXPECT_FALSE(items.contains("rvActionFind1"));
             EXPECT_TRUE(items.contains("rvActionFindNext1"));
             EXPECT_TRUE(items.contains("dxBarButtonInsertTable"));
             EXPECT_TRUE(itemNames(e->formatBar).contains("cxBarEditItemFont"));
             // Shown on their bars again (wide enough for every item).
             e->resize(1600, e->height());
             QCoreApplication::processEvents();
             EXPECT_TRUE(e->fontCombo->isVisible());
             EXPECT_TRUE(e->insertTableButton->isVisible());
         }},
        {"a bar of the user's",
         [](TAppointmentsFrm* e) {
             QToolBar* mine = AddUserToolbar(e->Toolbars(), "Mine");
             ASSERT_TRUE(mine);
             mine->addAction(RichTextActionsDM->Action("rvActionFontBold1"));
         },
         [](TAppointmentsFrm* e) {
             QList<QToolBar*> bars = OwnerToolbars(e->Toolbars());
             ASSERT_EQ(bars.size(), 3);
             EXPECT_EQ(bars[2]->windowTitle(), "Mine");
             EXPECT_EQ(itemNames(bars[2]), QStringList{"rvActionFontBold1"});
             EXPECT_TRUE(e->barsPanel->isAncestorOf(bars[2]));
         }},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        deleteBarLayout();
        TAppointmentsFrm* first = OpenDescription();
        c.change(first);
        Close(first);
        TAppointmentsFrm* second = OpenDescription();
        c.check(second);
        Close(second);
    }
}

TEST_F(EditorBars, AnEmptyStandardBarBringsEveryBarBackAsBuilt)
{
    TAppointmentsFrm* first = OpenDescription();
    const QStringList standard = itemNames(first->standardBar);
    SetToolbarItems(first->standardBar, {}, {});
    first->formatBar->hide();
    QStringList format = ToolbarItems(first->formatBar);
    format.removeAll("rvActionFontBold1");
    SetToolbarItems(first->formatBar, format, first->ToolbarCommands());
    Close(first);

    TAppointmentsFrm* second = OpenDescription();
    EXPECT_EQ(itemNames(second->standardBar), standard);
    EXPECT_FALSE(second->formatBar->isHidden());
    EXPECT_TRUE(itemNames(second->formatBar).contains("rvActionFontBold1"));
}

TEST_F(EditorBars, CustomizeOpensTheCustomisingWindowWithModalActive)
{
    TAppointmentsFrm* editor = OpenDescription();
    QAction* customize = nullptr;
    for (QAction* item : editor->ToolbarsMenu()->actions())
        if (item->objectName() == "dxBarManagerRTFCustomize") customize = item;
    ASSERT_TRUE(customize);
    EXPECT_EQ(customize->text(), "Customize...");

    bool sawWindow = false, modalWhileShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TToolbarCustomizeForm*>(QApplication::activeModalWidget());
        if (!form) return;
        watch.stop();
        sawWindow = true;
        modalWhileShown = ModalActive();
        form->reject();
    });
    watch.start(10);
    customize->trigger(); // queued: the menu closes first
    QTRY_VERIFY_WITH_TIMEOUT(sawWindow, 5000);
    EXPECT_TRUE(modalWhileShown);
    EXPECT_FALSE(ModalActive());
    // The commands are listed under the bars' categories.
    EXPECT_EQ(CommandCategory(module->Action("rvActionCut1")), "Edit");
    EXPECT_EQ(CommandCategory(module->Action("rvActionTableMergeCells1")), "Table");
    EXPECT_EQ(CommandCategory(editor->barsPanel->findChild<QWidgetAction*>("cxBarEditItemFont")), "Format");
}

TEST_F(EditorBars, ALanguageChangeRetitlesTheNoteMenus)
{
    TAppointmentsFrm* editor = OpenDescription();
    editor->RegisterOpenWindow();
    struct Case
    {
        const char* menu;
        const char* english;
        const char* german;
    } cases[] = {
        {"dxBarSubItemTable", "Table", "Tabelle"},
        {"dxBarSubItemSplit", "Split Cells", "Zellen teilen"},
        {"dxBarSubItemDeleteRC", "Delete", "L\xC3\xB6schen"},
    };
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(
        "[Text Editor Toolbars]\r\nTable=Tabelle\r\nSplit Cells=Zellen teilen\r\nMore Colors=Weitere Farben\r\n"
        "[Toolbars]\r\nDelete=L\xC3\xB6schen\r\n[Buttons]\r\nNone=Keine\r\n")));
    LocalizeOpenWindows();
    for (const Case& c : cases) {
        auto* menu = editor->noteMenu->findChild<QMenu*>(c.menu);
        ASSERT_TRUE(menu) << c.menu;
        EXPECT_EQ(menu->title(), QString::fromUtf8(c.german)) << c.menu;
    }
    auto* popup = editor->cellColorMenu->findChild<TColorPopup*>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->ColorNoneButton->text(), "Keine");
    EXPECT_EQ(popup->MoreColorsButton->text(), "Weitere Farben...");

    // And back again with a file that lacks them.
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(QByteArray())));
    LocalizeOpenWindows();
    for (const Case& c : cases)
        EXPECT_EQ(editor->noteMenu->findChild<QMenu*>(c.menu)->title(), c.english) << c.menu;
    SetLanguageFile(nullptr);
}

} // namespace
