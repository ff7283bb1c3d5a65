/*
 * Gives the main window its translated captions from one constant table. Each row says what kind
 * of object gets the text, the object's name, the section and key to look up, the English text and
 * how to finish it. ApplyMainWindowTexts walks the table, has ReadMainWindowText produce each
 * text, and delivers it by the row's target. MainWindowText serves a single name through the same
 * reader, so both routes form a text alike. The ribbon's own texts are gathered during the walk
 * and handed over together at its end.
 */
#include "mainwindow/MainWindowTexts.h"

#include "app/language/LocalizationFunctions.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/RecordsGrid.h"
#include "platform/ui/DateNavigatorAccessible.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/RibbonBar.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

#include <iterator>

namespace {

using T = TMainTextTarget;
using F = TMainTextForm;

// Keys are the English texts without accelerator, ellipsis or colon. The
// commands of the sibling programs keep their product names and are not read.
constexpr TMainWindowText kTexts[] = {
    // Sub-menus.
    {T::Menu, "dxBarSubItemFile", "Toolbars", "File", "File", F::Plain},
    {T::Menu, "dxBarSubItemView", "Toolbars", "View", "View", F::Plain},
    {T::Menu, "dxBarSubItemNavigation", "Toolbars", "Navigation Panel", "Navigation Panel", F::Plain},
    {T::Menu, "dxBarSubItemLanguage", "Toolbars", "Language", "Language", F::Plain},
    {T::Menu, "dxBarSubItemGo", "Toolbars", "Go", "Go", F::Plain},
    {T::Menu, "dxBarSubItemRecords", "Toolbars", "Records", "Records", F::Plain},
    {T::Menu, "dxBarSubItemTools", "Toolbars", "Tools", "Tools", F::Plain},
    {T::Menu, "dxBarSubItemHelp", "Toolbars", "Help", "Help", F::Plain},

    // Commands: one QAction serves the menu item, its bar buttons and its
    // large ribbon twin.
    {T::Action, "dxBarButtonFind", "Toolbars", "Find", "Find", F::Plain},
    {T::Action, "dxBarButtonBackup", "Toolbars", "Backup", "Backup", F::Ellipsis},
    {T::Action, "dxBarButtonRestore", "Toolbars", "Restore", "Restore", F::Ellipsis},
    {T::Action, "dxBarButtonImport", "Toolbars", "Import", "Import", F::Ellipsis},
    {T::Action, "dxBarButtonExport", "Toolbars", "Export", "Export", F::Ellipsis},
    {T::Action, "dxBarButtonPrint", "Toolbars", "Print", "Print", F::Ellipsis},
    {T::Action, "dxBarButtonHide", "Toolbars", "Minimize to system tray", "Minimize to system tray", F::Plain},
    {T::Action, "dxBarButtonExit", "Toolbars", "Exit", "Exit", F::Plain},
    {T::Action, "dxBarButtonStandard", "Toolbars", "Standard Style", "Standard Style", F::Plain},
    {T::Action, "dxBarButtonRibbon", "Toolbars", "Ribbon Style", "Ribbon Style", F::Plain},
    {T::Action, "dxBarButtonMixed", "Toolbars", "Mixed Style", "Mixed Style", F::Plain},
    {T::Action, "dxBarButtonColorScheme", "Toolbars", "Color Scheme", "Color Scheme", F::Ellipsis},
    {T::Action, "dxBarButtonLeftAlign", "Toolbars", "Panel at the Left", "Panel at the Left", F::Plain},
    {T::Action, "dxBarButtonRightAlign", "Toolbars", "Panel at the Right", "Panel at the Right", F::Plain},
    {T::Action, "dxBarButtonFloatingPanel", "Toolbars", "Floating Panel", "Floating Panel", F::Plain},
    {T::Action, "dxBarButtonGoToToday", "Toolbars", "Go To Today", "Go To Today", F::Plain},
    {T::Action, "dxBarButtonGoToDate", "Toolbars", "Go To Date", "Go To Date", F::Ellipsis},
    {T::Action, "dxBarButtonNew", "Toolbars", "New", "New", F::Plain},
    {T::Action, "dxBarButtonEdit", "Toolbars", "Edit", "Edit", F::Plain},
    {T::Action, "dxBarButtonDelete", "Toolbars", "Delete", "Delete", F::Plain},
    {T::Action, "dxBarButtonRCut", "Text Editor Toolbars", "Cut", "Cut", F::Plain},
    {T::Action, "dxBarButtonRCopy", "Text Editor Toolbars", "Copy", "Copy", F::Plain},
    {T::Action, "dxBarButtonRPaste", "Text Editor Toolbars", "Paste", "Paste", F::Plain},
    {T::Action, "dxBarButtonMarkCompleted", "Toolbars", "Mark as Completed", "Mark as Completed", F::Plain},
    {T::Action, "dxBarButtonShowCompleted", "Toolbars", "Show Completed", "Show Completed", F::Plain},
    {T::Action, "dxBarButtonOptions", "Toolbars", "Options", "Options", F::Ellipsis},
    {T::Action, "dxBarButtonAutoSpell", "Spelling", "Automatic spell-checking", "Automatic spell-checking", F::Plain},
    {T::Action, "dxBarButtonSpellingOptions", "Spelling", "Spelling Options", "Spelling Options", F::Ellipsis},
    {T::Action, "dxBarButtonAutoCorrectOptions", "Spelling", "AutoCorrect Options", "AutoCorrect Options",
     F::Ellipsis},
    {T::Action, "dxBarButtonAddDictionary", "Spelling", "Add Dictionary", "Add Dictionary", F::Ellipsis},
    {T::Action, "dxBarButtonContents", "Toolbars", "Contents and Index", "Contents and Index", F::Plain},
    {T::Action, "dxBarButtonTipOfTheDay", "Toolbars", "Tip of the day", "Tip of the day", F::Plain},
    {T::Action, "dxBarButtonCheckUpdates", "Toolbars", "Check for updates", "Check for updates", F::Ellipsis},
    {T::Action, "dxBarButtonUpdates", "Toolbars", "Information about updates", "Information about updates",
     F::Ellipsis},
    {T::Action, "dxBarButtonHomepage", "Toolbars", "Visit Homepage", "Visit %s Homepage", F::ProductName},
    {T::Action, "dxBarButtonAbout", "Toolbars", "About", "About %s", F::ProductName},
    {T::Action, "dxBarLargeButtonMinimizedRibbon", "Toolbars", "Minimized Ribbon", "Minimized Ribbon", F::Plain},
    {T::Action, "dxBarButtonVisible", "Toolbars", "Visible", "Visible", F::Plain},
    {T::Action, "dxBarButtonAboveRibbon", "Toolbars", "Above the Ribbon", "Above the Ribbon", F::Plain},
    {T::Action, "dxBarButtonBelowRibbon", "Toolbars", "Below the Ribbon", "Below the Ribbon", F::Plain},

    // Ribbon tabs and their groups.
    {T::RibbonTab, "dxRibbon1Tab1", "Toolbars", "General", "General", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarFile", "Toolbars", "File", "File", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarEntries", "Toolbars", "Records", "Records", F::Plain},
    {T::RibbonTab, "dxRibbon1Tab2", "Toolbars", "View", "View", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarStyle", "Toolbars", "Style", "Style", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarQuickAccess", "Toolbars", "Quick Access Toolbar", "Quick Access Toolbar",
     F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarNavigation", "Toolbars", "Navigation Panel", "Navigation Panel", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarLanguage", "Toolbars", "Language", "Language", F::Plain},
    {T::RibbonTab, "dxRibbon1Tab3", "Toolbars", "Go", "Go", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarCalendar", "Toolbars", "Calendar", "Calendar", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarAdditional", "Toolbars", "Additional", "Additional", F::Plain},
    {T::RibbonTab, "dxRibbon1Tab4", "Toolbars", "Tools", "Tools", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarSettings", "Toolbars", "Options", "Options", F::Plain},
    {T::RibbonGroup, "dxBarManagerSpellingBar", "Spelling", "Spelling", "Spelling", F::Plain},
    {T::RibbonTab, "dxRibbon1Tab5", "Toolbars", "Help", "Help", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarHelp", "Toolbars", "Help", "Help", F::Plain},
    {T::RibbonGroup, "dxBarManagerMainBarInformation", "Toolbars", "Information", "Information", F::Plain},
    // The ribbon's own texts: its application button, the quick access menu
    // and the help button's hint.
    {T::Window, "RibbonApplicationButton", "Toolbars", "File", "File", F::Plain},
    {T::Window, "RibbonShowBelow", "Toolbars", "Show Quick Access Toolbar Below the Ribbon",
     "Show Quick Access Toolbar Below the Ribbon", F::Plain},
    {T::Window, "RibbonShowAbove", "Toolbars", "Show Quick Access Toolbar Above the Ribbon",
     "Show Quick Access Toolbar Above the Ribbon", F::Plain},
    {T::Window, "RibbonMinimized", "Toolbars", "Minimized Ribbon", "Minimized Ribbon", F::Plain},
    {T::Window, "RibbonHelp", "Toolbars", "Help", "Help", F::Plain},
    // The names a screen reader gives the tab row's scroll arrows.
    {T::Window, "RibbonScrollLeft", "Toolbars", "Scroll Left", "Scroll Left", F::Plain},
    {T::Window, "RibbonScrollRight", "Toolbars", "Scroll Right", "Scroll Right", F::Plain},

    // The tray commands.
    {T::Action, "dxBarButtonOpenCalendar", "Toolbars", "Open Program", "Open %s", F::ProductName},
    {T::Action, "dxBarButtonGoToTodayTray", "Toolbars", "Go To Today", "Go To Today", F::Plain},
    {T::Action, "dxBarButtonGoToDateTray", "Toolbars", "Go To Date", "Go To Date", F::Ellipsis},

    // The side panel, its date and time box and the records grid.
    {T::Window, "PanelTitleText", "Text Editor Toolbars", "Date and Time", "Date and Time", F::Plain},
    {T::Window, "DateLabelText", "Toolbars", "Today", "Today", F::Colon},
    {T::Window, "TimeLabelText", "Text Editor Toolbars", "Time", "Time", F::Colon},
    {T::Window, "dxDockPanel2", "Toolbars", "Calendar", "Calendar", F::Plain},
    {T::GridColumn, "tvAppointmentsTitle", "Toolbars", "Title", "Title", F::Plain},
    {T::GridColumn, "tvAppointmentsBegin", "Common", "Start", "Start", F::Plain},
    {T::GridColumn, "tvAppointmentsEnd", "Common", "End", "End", F::Plain},
    {T::Window, "NewItemRow", "Common", "Click here to add a new Appointment", "Click here to add a new Appointment",
     F::Plain},
    // What a screen reader says of a navigator day that shows bold.
    {T::Window, "NavigatorHasEntries", "Miscellaneous", "Has entries", "Has entries", F::Plain},
};

// For names, sections and keys, which are plain ASCII. The English text is decoded as UTF-8 in
// ReadMainWindowText instead, so it alone could hold other characters.
QString latin1(const char* text) { return QString::fromLatin1(text); }

} // namespace

// The span points at the constant table, which lives as long as the program, so callers may keep
// it. It carries the keys and English texts, not translations; pass a row to ReadMainWindowText
// for those.
std::span<const TMainWindowText> MainWindowTexts() { return kTexts; }

// Looks the row up anew at each call and keeps no result. The finishing touch comes after the
// lookup, so the table holds bare words: the "Backup" row is looked up as "Backup" and its
// translation then goes through EnsureEllipsis.
QString ReadMainWindowText(const TMainWindowText& row)
{
    const QString section = latin1(row.Section), key = latin1(row.Key), english = QString::fromUtf8(row.English);
    switch (row.Form) {
    case F::Ellipsis: return EnsureEllipsis(TranslateRaw(section, key, english));
    // For example, the "TimeLabelText" row looks up "Time" and passes the translation to
    // EnsureColon, so neither the key nor the English text in the table carries the colon.
    case F::Colon: return EnsureColon(TranslateRaw(section, key, english));
    // The key and the English text differ in these rows: "About" is looked up, while "About %s" is
    // the English text with the place for the product name.
    case F::ProductName: {
        QString text = Translate(section, key, english);
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        // In "About %s" the mark is at 6, and the two characters there give way to the product
        // name. Only the first mark is replaced, and one that isn't found (-1) leaves the text as
        // it is. As this is a plain replacement and not a format call, other percent signs in a
        // translation stay literal.
        if (at >= 0) text.replace(at, 2, ProductName);
        return text;
    }
    // There is no default label, so a compiler can warn when a new form has no case. Until it gets
    // one, such a form would fall through to the plain lookup below.
    case F::Plain: break;
    }
    return TranslateRaw(section, key, english);
}

// Searches the table from the top, and the first row with exactly this name wins, case included.
// The name is the row's object name, not its key: "DateLabelText" finds a row, while "Today" finds
// none.
QString MainWindowText(const QString& name)
{
    for (const TMainWindowText& row : kTexts)
        if (name == QLatin1String(row.Name)) return ReadMainWindowText(row);
    // An unknown or misspelt name gives a null string with no message, which a caller can tell by
    // isEmpty().
    return QString();
}

// The objects must already exist and carry the names used in the table, because a row whose
// action, menu or group isn't found is passed over silently. Texts are built from the table and
// not from what the window shows, so a repeated call doesn't add a second ellipsis or lose the
// product name's place.
void ApplyMainWindowTexts(TMainFrm& window)
{
    // These two collect texts from several rows, because the ribbon takes them through its own
    // setters after the loop.
    TRibbonTexts ribbonTexts;
    QString applicationButton;
    for (const TMainWindowText& row : kTexts) {
        const QString name = latin1(row.Name);
        // Translated before the target is looked for, so a row with no object to receive it still
        // costs a lookup.
        const QString text = ReadMainWindowText(row);
        switch (row.Target) {
        case T::Action:
            // findChild searches the whole object tree below the window by type and name, so the
            // action must have the window among its ancestors. It returns null when there is none.
            if (auto* action = window.findChild<QAction*>(name)) action->setText(text);
            break;
        case T::Menu:
            // A menu's title is also the text of the entry that opens it as a sub-menu, so nothing
            // else has to be renamed there.
            if (auto* menu = window.findChild<QMenu*>(name)) menu->setTitle(text);
            break;
        case T::RibbonTab:
            // Tabs are taken from the ribbon's own list and renamed through the ribbon, not
            // through the tab. Without a ribbon the tab rows do nothing.
            if (window.ribbon)
                for (TRibbonTab* tab : window.ribbon->Tabs())
                    if (tab->objectName() == name) window.ribbon->SetTabCaption(tab, text);
            break;
        case T::RibbonGroup:
            // The search is limited to TRibbonGroup, so a group's name needs to be distinct only
            // among groups.
            if (auto* group = window.findChild<TRibbonGroup*>(name)) group->SetCaption(text);
            break;
        case T::GridColumn:
            // ColumnOfName turns the row's name into the model's column, so renaming a column in
            // one place means renaming it in the other.
            if (window.recordsGrid) window.recordsGrid->Model().SetCaption(TRecordsGridModel::ColumnOfName(name), text);
            break;
        case T::Window:
            // The names of these rows are matched by hand and not searched for as objects. A new
            // Window row therefore needs its own branch here; without one its text is looked up
            // and then dropped.
            if (name == QLatin1String("PanelTitleText")) {
                window.PanelTitleText = text;
            } else if (name == QLatin1String("DateLabelText")) {
                // Like the panel title and the time label, this is only stored in a field of the
                // window. Nothing in this function asks for a repaint.
                window.DateLabelText = text;
            } else if (name == QLatin1String("TimeLabelText")) {
                window.TimeLabelText = text;
            } else if (name == QLatin1String("dxDockPanel2")) {
                // The side panel's caption is also the hint of its caption strip.
                if (window.sidePanelDock) window.sidePanelDock->setWindowTitle(text);
                // The dock and the strip are tested separately, so either one gets its text even
                // when the other doesn't exist.
                if (window.captionPaintBox) window.captionPaintBox->SetHint(text);
            } else if (name == QLatin1String("NewItemRow")) {
                // This text belongs to the grid's model, as the column captions do, and needs the
                // grid to exist already.
                if (window.recordsGrid) window.recordsGrid->Model().SetNewItemRowText(text);
            } else if (name == QLatin1String("RibbonApplicationButton")) {
                // Kept apart from ribbonTexts because the button's text has its own setter.
                applicationButton = text;
            } else if (name == QLatin1String("RibbonShowBelow")) {
                ribbonTexts.ShowBelow = text;
            } else if (name == QLatin1String("RibbonShowAbove")) {
                ribbonTexts.ShowAbove = text;
            } else if (name == QLatin1String("RibbonMinimized")) {
                // Same section and key as the "dxBarLargeButtonMinimizedRibbon" action, so the
                // quick access menu and that command share one translation. Changing the key in
                // one row alone would let them drift apart.
                ribbonTexts.Minimized = text;
            } else if (name == QLatin1String("RibbonHelp")) {
                ribbonTexts.Help = text;
            } else if (name == QLatin1String("RibbonScrollLeft")) {
                ribbonTexts.ScrollLeft = text;
            } else if (name == QLatin1String("RibbonScrollRight")) {
                ribbonTexts.ScrollRight = text;
            } else if (name == QLatin1String("NavigatorHasEntries")) {
                // Written to the texts that DateNavigatorTexts() hands out and not to a member of
                // the window, so it takes effect whether or not the ribbon and grid exist.
                DateNavigatorTexts().HasEntries = text;
            }
            break;
        }
    }
    // Done after the loop because SetTexts takes the whole set: called earlier, it would pass on
    // fields still empty. Without a ribbon the collected texts are discarded, so one created later
    // needs another call of this function.
    if (window.ribbon) {
        window.ribbon->SetTexts(ribbonTexts);
        window.ribbon->SetApplicationButtonText(applicationButton);
    }
}
