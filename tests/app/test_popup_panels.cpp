// The shared popup panels: their sizes, the 48 colours, the colour and table
// grids answering clicks and mouse moves, the menu that hosts them closed
// after a choice, and the target editor never touched once its window is gone.
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "app/look/PopupMenuControlsForm.h"
#include "app/look/SkinPalette.h"
#include "platform/ui/ColorPopup.h"
#include "platform/ui/DrawGrid.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/PaintBox.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// qRgb sets full alpha, which is also what QImage::pixel returns for Format_RGB32, so these can be
// compared directly with grabbed pixels.
const QRgb SelectionPen = qRgb(0x37, 0x9B, 0xCD);
const QRgb SelectionFill = qRgb(0xD2, 0xE7, 0xFF);
const QRgb White = qRgb(255, 255, 255), Grey = qRgb(128, 128, 128), Silver = qRgb(192, 192, 192);

// Delivers the move to the widget directly and at once, without a real pointer, so it also works
// on panels that are not shown. No button is held, as in plain hovering.
void moveMouse(QWidget* w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The image starts out black, so a pixel the widget fails to paint cannot pass for the white
// background the tests expect.
QImage grab(QWidget* w)
{
    QImage img(w->size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    w->render(&img);
    return img;
}

// Owns one popup form for each test. Panels can be tested in two ways: the form's own, reached
// through its members, or one made for a menu with addPanel and found again with panelOf.
class PopupPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = LookAndFeelController();
        // Native style keeps the sizes independent of a skin; the separator is then 4 pixels high.
        LookAndFeelController().NativeStyle = true;
        // The form publishes itself in this global pointer, so a form left over from an earlier
        // test must be ruled out before a new one is made.
        ASSERT_EQ(PopupMenuControlsFrm, nullptr);
        form = std::make_unique<TPopupMenuControlsFrm>();
        // The resolution has to be set before sizing, because the panel sizes are worked out from
        // it.
        form->PixelsPerInch = 96;
        form->SizePopupPanels(true, true, true, true);
    }
    void TearDown() override
    {
        // The form goes while the look it was built under is still set. A test may already have
        // reset it, which makes this a harmless repeat.
        form.reset();
        LookAndFeelController() = m_saved;
    }

    // A menu hosting a panel of the kind, as an opener builds it.
    TPopupPanelAction* addPanel(QMenu& menu, TPopupPanelKind kind)
    {
        // The menu is given as the action's parent, and panelOf relies on that to find its way
        // back from the action to the menu.
        TPopupPanelAction* action = form->CreatePanelAction(kind, &menu);
        menu.addAction(action);
        return action;
    }
    // The panel the menu made for the action.
    template <class T>
    static T* panelOf(TPopupPanelAction* action)
    {
        // findChild returns a single match, so a menu used with this helper should host only one
        // panel of a type. The result is null when the action's parent is not a menu.
        auto* menu = qobject_cast<QMenu*>(action->parent());
        return menu ? menu->findChild<T*>() : nullptr;
    }

    std::unique_ptr<TPopupMenuControlsFrm> form;

private:
    TcxLookAndFeelController m_saved;
};

} // namespace

TEST(PopupColorTable, FortyEightDifferentColours)
{
    QSet<TColor> colours;
    // A set drops repeats, so the size of 48 also proves that no colour occurs twice.
    for (TColor c : PopupColorTable) colours.insert(c);
    EXPECT_EQ(colours.size(), 48);
    EXPECT_EQ(PopupColorTable[0], 0x000000);
    // The table is laid out by rows of eight: entry = row * 8 + column. Entry 7 ends the first row
    // and 39 the fifth; 40 to 47 are the separate row of standard colours.
    EXPECT_EQ(PopupColorTable[7], 0x333333);
    EXPECT_EQ(PopupColorTable[39], 0xFFFFFF);
    EXPECT_EQ(PopupColorTable[40], 0x0000C0);
    EXPECT_EQ(PopupColorTable[47], 0xA03070);
}

TEST_F(PopupPanelsTest, TheWindowKeepsItsCaptionAndGlobalPointer)
{
    EXPECT_EQ(PopupMenuControlsFrm, form.get());
    EXPECT_EQ(form->windowTitle(), "PopupMenuControlsFrm (Morvanta)");
    EXPECT_FALSE(form->isVisible());
    // The destructor clears the global pointer, so code that tests it for null can tell that the
    // form is gone.
    form.reset();
    EXPECT_EQ(PopupMenuControlsFrm, nullptr);
}

TEST_F(PopupPanelsTest, EnglishTextsWithoutALanguageFile)
{
    EXPECT_EQ(form->InsertTableText, "Insert Table");
    EXPECT_EQ(form->TableSizeText, "Table");
    // The header boxes carry their caption in the hint, which is why the texts are checked there.
    // The category panel shares the word "Colors" with the colour panel.
    EXPECT_EQ(form->ColorsPopupPanel->ColorsHeaderPB->Hint(), "Colors");
    EXPECT_EQ(form->ColorsPopupPanel->StandardColorsHeaderPB->Hint(), "Standard Colors");
    EXPECT_EQ(form->TablePopupPanel->TableHeaderPB->Hint(), "Insert Table");
    EXPECT_EQ(form->FolderPopupPanel->HeaderPB->Hint(), "Folder Pictures");
    EXPECT_EQ(form->CategoryPopupPanel->HeaderPB->Hint(), "Colors");
}

TEST_F(PopupPanelsTest, SizesAtTwoResolutions)
{
    TColorsPopupPanel* colors = form->ColorsPopupPanel;
    // Eight cells of 17 make the width of 136. The height is the sum of the stacked parts: 22 + 85
    // + 24 + 17 + 4 = 152, where 85 is five rows of 17.
    EXPECT_EQ(colors->size(), QSize(136, 152));
    EXPECT_EQ(colors->ColorsHeaderPB->geometry(), QRect(0, 0, 136, 22));
    EXPECT_EQ(colors->ColorsDrawGrid->geometry(), QRect(0, 22, 136, 85));
    EXPECT_EQ(colors->StandardColorsHeaderPB->geometry(), QRect(0, 107, 136, 24));
    EXPECT_EQ(colors->StandardColorsDrawGrid->geometry(), QRect(0, 131, 136, 17));
    EXPECT_EQ(colors->SeparatorPB->geometry(), QRect(0, 148, 136, 4));
    // Ten columns of 18 give 180, and the header plus eight rows give 22 + 144 = 166; this panel
    // has no separator at its foot.
    EXPECT_EQ(form->TablePopupPanel->size(), QSize(180, 166));
    EXPECT_EQ(form->FolderPopupPanel->size(), QSize(168, 22 + 144 + 4));
    EXPECT_EQ(form->CategoryPopupPanel->size(), QSize(120, 22 + 100 + 4));

    // In skin mode the separator follows the skin's element.
    LookAndFeelController().NativeStyle = false;
    LookAndFeelController().SkinName = "Blue";
    // The four flags choose which panels are sized: colours, table, folder, category. Here only
    // the colour panel takes up the new look.
    form->SizePopupPanels(true, false, false, false);
    const int separator = GetSkinElement("Blue", "Bars", "PopupMenuSeparator")->Size().height() + 2;
    EXPECT_EQ(colors->SeparatorPB->height(), separator);

    // 120 dots per inch scale by 1.25 and fractions are dropped: 22 becomes 27.5 and so 27, 18
    // becomes 22.5 and so 22. The totals follow from the scaled cells, 8 * 21 = 168 and 10 * 22 =
    // 220, not from scaling the old width.
    form->PixelsPerInch = 120;
    form->SizePopupPanels(true, true, false, false);
    EXPECT_EQ(colors->ColorsDrawGrid->DefaultColWidth, 21);
    EXPECT_EQ(colors->ColorsDrawGrid->DefaultRowHeight, 21);
    EXPECT_EQ(colors->ColorsHeaderPB->height(), 27);
    EXPECT_EQ(colors->StandardColorsHeaderPB->height(), 30);
    EXPECT_EQ(colors->width(), 168);
    EXPECT_EQ(form->TablePopupPanel->TableDrawGrid->DefaultColWidth, 22);
    EXPECT_EQ(form->TablePopupPanel->size(), QSize(220, 27 + 176));
    // Only the chosen panels were resized.
    EXPECT_EQ(form->FolderPopupPanel->size(), QSize(168, 170));
}

TEST_F(PopupPanelsTest, ColourGridsAnswerClicksAtTheirCorners)
{
    QMenu menu;
    TPopupPanelAction* action = addPanel(menu, TPopupPanelKind::Colors);
    // The menu gets a panel of its own, separate from form->ColorsPopupPanel, so clicks must go to
    // this one for the action to report them.
    auto* panel = panelOf<TColorsPopupPanel>(action);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(136, 152));
    QSignalSpy chosen(action, &TPopupPanelAction::ColorSelected);

    // (QTest takes the point (0, 0) for "the middle"; (0, 1) stands for the corner.)
    struct Case
    {
        bool standard;
        QPoint pos;
        int entry; // -1: no colour
    };
    // The cell is the position divided by 17: (135, 84) lies in column 7, row 4, entry 4 * 8 + 7 =
    // 39. The pair (16, 16) and (17, 17) straddles a cell border and gives 0 and 9. The last four
    // points lie one pixel outside a grid.
    const Case cases[] = {
        {false, {0, 1}, 0},       {false, {135, 0}, 7},      {false, {0, 84}, 32},  {false, {135, 84}, 39},
        {false, {16, 16}, 0},     {false, {17, 17}, 9},      {true, {0, 1}, 40},    {true, {135, 16}, 47},
        {false, {136, 10}, -1},   {false, {10, 85}, -1},     {false, {-1, 5}, -1},  {true, {5, 17}, -1},
    };
    for (const Case& c : cases) {
        chosen.clear();
        // Each click closes the menu, so it has to be opened again in every round.
        menu.popup(QPoint(0, 0));
        // Tells the form which menu the next click is to close; clNone means that no colour is
        // marked as selected.
        form->PrepareColorsPopup(&menu, clNone);
        TDrawGrid* grid = c.standard ? panel->StandardColorsDrawGrid : panel->ColorsDrawGrid;
        QTest::mouseClick(grid, Qt::LeftButton, {}, c.pos);
        // Checked for hits and misses alike: a click beyond the cells still closes the menu, but
        // sends no colour.
        EXPECT_FALSE(menu.isVisible()) << c.pos.x() << "," << c.pos.y();
        if (c.entry < 0) {
            EXPECT_EQ(chosen.count(), 0) << c.pos.x() << "," << c.pos.y();
        } else {
            ASSERT_EQ(chosen.count(), 1) << c.pos.x() << "," << c.pos.y();
            EXPECT_EQ(chosen.at(0).at(0).value<TColor>(), PopupColorTable[c.entry]);
        }
    }
}

TEST_F(PopupPanelsTest, EachMenuHearsOnlyItsOwnPanel)
{
    QMenu fontMenu, highlightMenu;
    TPopupPanelAction* font = addPanel(fontMenu, TPopupPanelKind::Colors);
    TPopupPanelAction* highlight = addPanel(highlightMenu, TPopupPanelKind::Colors);
    QSignalSpy fontSpy(font, &TPopupPanelAction::ColorSelected);
    QSignalSpy highlightSpy(highlight, &TPopupPanelAction::ColorSelected);
    // Only the highlight menu is made the active one, with entry 3 selected.
    form->PrepareColorsPopup(&highlightMenu, PopupColorTable[3]);
    // (20, 40) is column 1, row 2, so entry 17 is expected, which differs from the colour that was
    // selected beforehand.
    QTest::mouseClick(panelOf<TColorsPopupPanel>(highlight)->ColorsDrawGrid, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(fontSpy.count(), 0);
    ASSERT_EQ(highlightSpy.count(), 1);
    EXPECT_EQ(highlightSpy.at(0).at(0).value<TColor>(), PopupColorTable[2 * 8 + 1]);
}

TEST_F(PopupPanelsTest, SelectedColourKeepsItsFrameAndNeverGetsTheHoverFrame)
{
    TColorsPopupPanel* panel = form->ColorsPopupPanel;
    TDrawGrid* grid = panel->ColorsDrawGrid;
    // No menu is needed for painting alone. Entry 10 is in the main grid, so its cell can be
    // marked there.
    form->PrepareColorsPopup(nullptr, PopupColorTable[1 * 8 + 2]); // cell (2, 1)

    // Samples one 17-pixel cell from the outside in: the frame at the corner, the ring inside it,
    // the swatch's border two pixels in, and the frame again at the opposite corner.
    auto cellPixels = [](const QImage& img, int col, int row) {
        const int x = col * 17, y = row * 17;
        return std::array<QRgb, 4>{img.pixel(x, y), img.pixel(x + 1, y + 1), img.pixel(x + 2, y + 2),
                                   img.pixel(x + 16, y + 16)};
    };
    const QRgb swatch = ToQColor(PopupColorTable[10]).rgb();
    QImage img = grab(grid);
    EXPECT_EQ(cellPixels(img, 2, 1), (std::array<QRgb, 4>{SelectionPen, SelectionFill, Grey, SelectionPen}));
    // The middle of the cell, where the colour itself shows.
    EXPECT_EQ(img.pixel(2 * 17 + 8, 17 + 8), swatch);
    EXPECT_EQ(cellPixels(img, 0, 0), (std::array<QRgb, 4>{White, White, Grey, White}));
    EXPECT_EQ(cellPixels(img, 7, 4), (std::array<QRgb, 4>{White, White, Grey, White}));
    EXPECT_EQ(img.pixel(7 * 17 + 14, 4 * 17 + 14), Grey); // the swatch's own border, inset by 2

    // Hovering another cell frames it in silver; the selection stays.
    moveMouse(grid, QPoint(5 * 17 + 3, 3 * 17 + 3));
    img = grab(grid);
    // The hover frame changes only the outline: the ring inside it stays white, while a selected
    // cell has it filled.
    EXPECT_EQ(cellPixels(img, 5, 3), (std::array<QRgb, 4>{Silver, White, Grey, Silver}));
    EXPECT_EQ(cellPixels(img, 2, 1)[0], SelectionPen);

    // Hovering the selected cell: no silver anywhere, the blue frame stays.
    moveMouse(grid, QPoint(2 * 17 + 5, 17 + 5));
    img = grab(grid);
    // The silver frame has moved off the old cell, yet the selected one keeps its own pen:
    // selection takes precedence over hovering.
    EXPECT_EQ(cellPixels(img, 5, 3)[0], White);
    EXPECT_EQ(cellPixels(img, 2, 1)[0], SelectionPen);

    // Leaving the grid clears the hover frame.
    moveMouse(grid, QPoint(3, 3));
    // The move before it frames cell (0, 0). Without a real pointer no Leave event would follow,
    // so it is sent by hand.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(grid, &leave);
    EXPECT_EQ(grab(grid).pixel(0, 0), White);

    // A colour that is not in the table frames no cell of either grid.
    form->PrepareColorsPopup(nullptr, 0x010203);
    // Both grids are searched, since the previous selection must be forgotten in the one and
    // nothing may be marked in the other.
    for (TDrawGrid* g : {panel->ColorsDrawGrid, panel->StandardColorsDrawGrid}) {
        const QImage i = grab(g);
        for (int row = 0; row < g->RowCount; ++row)
            for (int col = 0; col < g->ColCount; ++col) EXPECT_EQ(i.pixel(col * 17, row * 17), White);
    }
}

TEST_F(PopupPanelsTest, TableGridSweepsOutTheSize)
{
    TTablePopupPanel* panel = form->TablePopupPanel;
    TDrawGrid* grid = panel->TableDrawGrid;
    // Table cells are 18 pixels wide. The outline lies one pixel inside the cell and the fill two,
    // so these helpers sample the upper left corner of each.
    auto outline = [](const QImage& img, int col, int row) { return img.pixel(col * 18 + 1, row * 18 + 1); };
    auto fill = [](const QImage& img, int col, int row) { return img.pixel(col * 18 + 2, row * 18 + 2); };

    EXPECT_EQ(panel->TableHeaderPB->Hint(), "Insert Table");
    // x = 40 is column 2 and y = 22 is row 1, both counted from 0. The header shows the counts,
    // one higher, with columns first: 3x2.
    moveMouse(grid, QPoint(2 * 18 + 4, 18 + 4)); // three columns, two rows
    EXPECT_EQ(panel->TableHeaderPB->Hint(), "Table 3x2");
    QImage img = grab(grid);
    EXPECT_EQ(outline(img, 2, 1), SelectionPen);
    EXPECT_EQ(fill(img, 2, 1), SelectionFill);
    // The whole block from the first cell to the one under the mouse is marked, not just that
    // cell.
    EXPECT_EQ(outline(img, 0, 0), SelectionPen);
    EXPECT_EQ(outline(img, 3, 1), Grey);
    EXPECT_EQ(outline(img, 2, 2), Grey);
    EXPECT_EQ(img.pixel(2 * 18, 18), White); // the cell's own edge stays white
    // Indexed by column first and then row, from 0, so [2][1] is the third column in the second
    // row.
    EXPECT_TRUE(form->TableSelectionFlags[2][1]);
    EXPECT_FALSE(form->TableSelectionFlags[3][0]);

    moveMouse(grid, QPoint(18 + 4, 18 + 4)); // back to two columns
    EXPECT_EQ(panel->TableHeaderPB->Hint(), "Table 2x2");
    img = grab(grid);
    // When the mouse moves back, cells outside the smaller block must lose both outline and fill.
    EXPECT_EQ(outline(img, 2, 1), Grey);
    EXPECT_EQ(fill(img, 2, 1), White);
    EXPECT_EQ(outline(img, 1, 1), SelectionPen);

    // The close-up reset.
    form->TableHeaderPBMouseEnter();
    EXPECT_EQ(panel->TableHeaderPB->Hint(), "Insert Table");
    img = grab(grid);
    EXPECT_EQ(outline(img, 0, 0), Grey);
    for (const auto& column : form->TableSelectionFlags)
        for (bool flag : column) EXPECT_FALSE(flag);

    // The mouse entering the header resets too.
    moveMouse(grid, QPoint(9 * 18 + 1, 7 * 18 + 1));
    // 9 * 18 + 1 and 7 * 18 + 1 are just inside the last column and the last row, so this is the
    // largest size the grid offers.
    EXPECT_EQ(panel->TableHeaderPB->Hint(), "Table 10x8");
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    // This goes through the header's own event instead of calling the form's method, and so checks
    // that the two are connected.
    QCoreApplication::sendEvent(panel->TableHeaderPB, &enter);
    EXPECT_EQ(panel->TableHeaderPB->Hint(), "Insert Table");
}

TEST_F(PopupPanelsTest, TableGridAnswersClicksAtItsCorners)
{
    QMenu menu;
    TPopupPanelAction* action = addPanel(menu, TPopupPanelKind::Table);
    auto* panel = panelOf<TTablePopupPanel>(action);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(180, 166));
    QWidget window;
    // The editor is only handed through: the grid reports the size, and the form's signal names
    // the editor that is to receive the table.
    auto* editor = new QTextEdit(&window);
    // One choice sends two signals: the action's carries columns and rows, the form's carries the
    // target editor before them.
    QSignalSpy chosen(action, &TPopupPanelAction::TableSelected);
    QSignalSpy inserted(form.get(), &TPopupMenuControlsFrm::InsertTableRequested);

    struct Case
    {
        QPoint pos;
        int columns, rows; // 0: nothing
    };
    // Columns are x / 18 + 1 and rows y / 18 + 1: (179, 143) gives 10 and 8. The first pixels
    // beyond the grid, x = 180 and y = 144, already count as a miss.
    const Case cases[] = {
        {{0, 1}, 1, 1},   {{179, 0}, 10, 1},  {{0, 143}, 1, 8},  {{179, 143}, 10, 8},
        {{180, 5}, 0, 0}, {{5, 144}, 0, 0},   {{-3, -3}, 0, 0},
    };
    for (const Case& c : cases) {
        chosen.clear();
        inserted.clear();
        menu.popup(QPoint(0, 0));
        form->PrepareTablePopup(&menu, editor);
        QTest::mouseClick(panel->TableDrawGrid, Qt::LeftButton, {}, c.pos);
        EXPECT_FALSE(menu.isVisible());
        if (c.columns == 0) {
            EXPECT_EQ(chosen.count(), 0);
            EXPECT_EQ(inserted.count(), 0);
            // After a miss there is no signal to read, so the argument checks below are passed
            // over.
            continue;
        }
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.at(0).at(0).toInt(), c.columns);
        EXPECT_EQ(chosen.at(0).at(1).toInt(), c.rows);
        ASSERT_EQ(inserted.count(), 1);
        EXPECT_EQ(inserted.at(0).at(0).value<QTextEdit*>(), editor);
        EXPECT_EQ(inserted.at(0).at(1).toInt(), c.columns);
        EXPECT_EQ(inserted.at(0).at(2).toInt(), c.rows);
    }
}

TEST_F(PopupPanelsTest, AClosedWindowIsNeverTouched)
{
    auto menu = std::make_unique<QMenu>();
    TPopupPanelAction* action = addPanel(*menu, TPopupPanelKind::Table);
    auto* panel = panelOf<TTablePopupPanel>(action);
    auto window = std::make_unique<QWidget>();
    // The editor belongs to the window, so destroying the window destroys it as well.
    form->PrepareTablePopup(menu.get(), new QTextEdit(window.get()));
    // Proves that the editor was taken over; otherwise the null check below would pass without the
    // form ever having held it.
    ASSERT_NE(form->TargetEditor, nullptr);

    window.reset();
    EXPECT_EQ(form->TargetEditor, nullptr);
    QSignalSpy inserted(form.get(), &TPopupMenuControlsFrm::InsertTableRequested);
    // The menu and its panel are still alive, so the click lands on a real cell. Only the target
    // is gone, and without one no request is sent.
    QTest::mouseClick(panel->TableDrawGrid, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(inserted.count(), 0);

    // The menu itself gone: the next choice closes nothing and fails nothing.
    QMenu other;
    TPopupPanelAction* colours = addPanel(other, TPopupPanelKind::Colors);
    // Names the first menu although the panel belongs to the other, so that the form holds a menu
    // that is about to be destroyed.
    form->PrepareColorsPopup(menu.get(), clNone);
    menu.reset();
    EXPECT_EQ(form->ActivePopupMenu, nullptr);
    QSignalSpy chosen(colours, &TPopupPanelAction::ColorSelected);
    QTest::mouseClick(panelOf<TColorsPopupPanel>(colours)->ColorsDrawGrid, Qt::LeftButton, {}, QPoint(1, 1));
    // Losing the menu only takes away the closing: the colour is still reported, by the action the
    // clicked panel belongs to.
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(PopupPanelsTest, HeadersAndSeparatorPaintTheirBands)
{
    TColorsPopupPanel* panel = form->ColorsPopupPanel;
    const TColor savedDisabled = PaletteDisabledColor;
    // Only the green byte is set, so the expected pixel is the same whichever way a TColor orders
    // red and blue.
    PaletteDisabledColor = 0x00C000;
    const QRgb band = qRgb(0, 0xC0, 0);

    QImage colors = grab(panel->ColorsHeaderPB); // 22 high
    // Rows 0 to 19 carry the band and the last two stay white. The taller header below has the
    // same 20 rows of band, shifted down by two.
    EXPECT_EQ(colors.pixel(5, 0), band);
    EXPECT_EQ(colors.pixel(5, 19), band);
    EXPECT_EQ(colors.pixel(5, 20), White);
    EXPECT_EQ(colors.pixel(5, 21), White);

    QImage standard = grab(panel->StandardColorsHeaderPB); // 24 high: bands above and below
    EXPECT_EQ(standard.pixel(5, 0), White);
    EXPECT_EQ(standard.pixel(5, 1), White);
    EXPECT_EQ(standard.pixel(5, 2), band);
    EXPECT_EQ(standard.pixel(5, 21), band);
    EXPECT_EQ(standard.pixel(5, 22), White);

    QImage separator = grab(panel->SeparatorPB);
    EXPECT_EQ(separator.pixel(5, 0), White);
    EXPECT_EQ(separator.pixel(5, 1), White);
    // The separator is 4 pixels high here, and its line is on the third row, with white above and
    // below.
    EXPECT_NE(separator.pixel(5, 2), White);
    EXPECT_EQ(separator.pixel(5, 3), White);
    PaletteDisabledColor = savedDisabled;
}

TEST_F(PopupPanelsTest, TextsFromTheLanguageFile)
{
    QMenu menu;
    // Made before the language changes, so the checks below show that a panel already in a menu is
    // translated too, not only the form's own.
    auto* table = panelOf<TTablePopupPanel>(addPanel(menu, TPopupPanelKind::Table));
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes("[Text Editor Toolbars]\n"
                                                                   "Insert Table=Tabelle einfuegen\n"
                                                                   "Table=Tabelle\n"
                                                                   "Colors=Farben\n"
                                                                   "Standard Colors=Standardfarben\n")));
    LocalizeOpenWindows(); // the window is registered for a new language
    EXPECT_EQ(form->InsertTableText, "Tabelle einfuegen");
    EXPECT_EQ(form->TableSizeText, "Tabelle");
    EXPECT_EQ(form->ColorsPopupPanel->ColorsHeaderPB->Hint(), "Farben");
    EXPECT_EQ(form->ColorsPopupPanel->StandardColorsHeaderPB->Hint(), "Standardfarben");
    EXPECT_EQ(form->CategoryPopupPanel->HeaderPB->Hint(), "Farben");
    EXPECT_EQ(table->TableHeaderPB->Hint(), "Tabelle einfuegen");
    // (20, 2) is column 1, row 0, which gives 2x1. The size text is put together with the new word
    // when the mouse moves.
    moveMouse(table->TableDrawGrid, QPoint(20, 2));
    EXPECT_EQ(table->TableHeaderPB->Hint(), "Tabelle 2x1");

    // A panel made later takes the translated texts as well.
    QMenu later;
    auto* colors = panelOf<TColorsPopupPanel>(addPanel(later, TPopupPanelKind::Colors));
    EXPECT_EQ(colors->StandardColorsHeaderPB->Hint(), "Standardfarben");

    // The colour boxes' popups head their grids with the same words.
    TColorPopup popup(PopupColorTable);
    // The popup is built after the language change and takes its headings from texts shared by all
    // such popups.
    popup.show();
    EXPECT_EQ(popup.ColorsHeading->text(), "Farben");
    EXPECT_EQ(popup.StandardColorsHeading->text(), "Standardfarben");
    popup.hide();

    // Without a language file the English words come back; the hints stay.
    SetLanguageFile(nullptr);
    form->Localize();
    EXPECT_EQ(form->InsertTableText, "Insert Table");
    // Localize resets the form's own words but does not touch hints already set.
    EXPECT_EQ(form->ColorsPopupPanel->ColorsHeaderPB->Hint(), "Farben");
    // The shared heading texts outlive this test, so the English words are put back for later ones
    // that open a colour popup.
    TColorPopup::SetHeadingTexts(QStringLiteral("Colors"), QStringLiteral("Standard Colors"));
}

// A colour box's popup: "Colors" over the five rows, "Standard Colors" over
// the one row, each heading whole above its grid.
TEST(ColorBoxPopup, HeadingsStandOverTheirGrids)
{
    TColorPopup popup(PopupColorTable);
    popup.show();
    // The positions are only settled once the popup is laid out and on screen, so the geometry
    // must not be read earlier.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    EXPECT_EQ(popup.ColorsHeading->text(), "Colors");
    EXPECT_EQ(popup.StandardColorsHeading->text(), "Standard Colors");
    // QRect::bottom is the last row inside the rectangle (top + height - 1), so widgets that touch
    // pass and an overlap of a single row fails.
    const auto below = [](QWidget* upper, QWidget* lower) { return upper->geometry().bottom() < lower->geometry().top(); };
    EXPECT_TRUE(below(popup.ColorsHeading, popup.ColorsDrawGrid));
    EXPECT_TRUE(below(popup.ColorsDrawGrid, popup.StandardColorsHeading));
    EXPECT_TRUE(below(popup.StandardColorsHeading, popup.StandardColorsDrawGrid));
    // The label must be at least as wide as its text drawn in its own font, or the heading would
    // be cut off.
    for (QLabel* heading : {popup.ColorsHeading, popup.StandardColorsHeading})
        EXPECT_GE(heading->width(), heading->fontMetrics().horizontalAdvance(heading->text())) << qPrintable(heading->text());
}
