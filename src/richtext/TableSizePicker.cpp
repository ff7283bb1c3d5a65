/*
 * Builds a tool button whose drop-down is a grid for choosing the size of a new table. The picker
 * wraps a panel made by PopupMenuControlsFrm and passes its choice on as SizeChosen. The editor is
 * picked when the menu opens, not when a cell is clicked, and is kept in a shared guarded pointer
 * that the menu's and the picker's handlers all capture. The insertion and the return of the focus
 * both go to that editor.
 */
#include "richtext/TableSizePicker.h"

#include "app/look/PopupMenuControlsForm.h"
#include "app/look/PopupPanels.h"
#include "platform/ui/DrawGrid.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "richtext/RichTextEditServices.h"

#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

TTableSizePicker::TTableSizePicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TableSizePicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!PopupMenuControlsFrm) return;
    m_panel = qobject_cast<TTablePopupPanel*>(PopupMenuControlsFrm->CreatePanel(TPopupPanelKind::Table, this));
    if (!m_panel) return;
    layout->addWidget(m_panel);
    setFixedSize(m_panel->size());
    // The panel reports columns first and SizeChosen carries rows first, so 3 columns by 2 rows
    // arrives as (3, 2) and leaves as (2, 3).
    connect(m_panel, &TTablePopupPanel::TableSelected, this,
            [this](int columns, int rows) { Q_EMIT SizeChosen(rows, columns); });
}

TTablePopupPanel* TTableSizePicker::Panel() const { return m_panel; }

QPoint TTableSizePicker::CellCenter(int rows, int columns) const
{
    if (!m_panel || rows < 1 || columns < 1) return {};
    TDrawGrid* grid = m_panel->TableDrawGrid;
    if (rows > grid->RowCount || columns > grid->ColCount) return {};
    // Sizes count from 1 and cells from 0, with the column first: 2 rows by 3 columns is
    // CellRect(2, 1).
    return grid->mapTo(this, grid->CellRect(columns - 1, rows - 1).center());
}

QToolButton* MakeInsertTableButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("dxBarButtonInsertTable"));
    if (RichTextActionsDM)
        if (QAction* command = RichTextActionsDM->Action(QStringLiteral("rvActionInsertTable1")))
            button->setDefaultAction(command);
    button->setPopupMode(QToolButton::MenuButtonPopup);

    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("dxBarPopupMenuTable"));
    auto* picker = new TTableSizePicker(menu);
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(picker);
    menu->addAction(holder);
    button->setMenu(menu);

    // The editor that receives the table: the one focused when the drop-down
    // opens (the module's focused editor, else the window's focus).
    auto target = std::make_shared<QPointer<TNoteEditor>>();
    QObject::connect(menu, &QMenu::aboutToShow, button, [button, menu, target] {
        TNoteEditor* editor = RichTextActionsDM ? RichTextActionsDM->FocusedEditor() : nullptr;
        // When the focus is on something other than a note editor the cast gives null, and a
        // chosen size then inserts nothing.
        if (!editor) editor = qobject_cast<TNoteEditor*>(button->window()->focusWidget());
        *target = editor;
        if (PopupMenuControlsFrm) {
            // The panel closes this menu after a choice; the button inserts
            // the table itself, so the shared target stays unset.
            PopupMenuControlsFrm->SizePopupPanels(false, true, false, false);
            PopupMenuControlsFrm->ActivePopupMenu = menu;
            PopupMenuControlsFrm->TargetEditor = nullptr;
        }
    });
    QObject::connect(menu, &QMenu::aboutToHide, button, [target] {
        if (PopupMenuControlsFrm) PopupMenuControlsFrm->TableHeaderPBMouseEnter();
        if (*target) (*target)->setFocus();
    });
    QObject::connect(picker, &TTableSizePicker::SizeChosen, button, [target](int rows, int columns) {
        TNoteEditor* editor = *target;
        // The pointer is null as well when the editor was destroyed while the menu was open.
        if (!editor || editor->isReadOnly()) return;
        InsertTableOfSize(editor, columns, rows, NoteDefaultsFromOptions().TextEditorFont);
        editor->setFocus();
    });
    return button;
}
