#include "app/language/Program_texts.h"

#include <cstddef>
#include <iterator>

namespace {

constexpr TProgramText Table[] = {
    {TText::ButtonOK, "Buttons", "OK", "OK"},
    {TText::ButtonCancel, "Buttons", "Cancel", "Cancel"},

    {TText::PasswordProtectedText, "Passwords", "Password protected text", "Database is password protected."},
    {TText::EnterPassword, "Passwords", "Enter password", "Enter password"},

    {TText::FileNotFound, "Messages", "Application message2", "File not found."},
    {TText::CannotOpenHelpFile, "Messages", "Application message11", "Cannot open Help file."},
    {TText::CannotMonitorMouse, "Messages", "Calendar message1",
     "Unable to monitor mouse activity. The Calendar on your desktop won't respond to mouse clicks. Please "
     "configure your antivirus software."},
    {TText::EndDateBeforeStartDate, "Messages", "Controls message2",
     "The end date you entered occurs before the start date."},
    {TText::DatabaseNotFound, "Messages", "Database message1", "Database not found."},
    {TText::CannotSaveEntryBlocked, "Messages", "Database message3",
     "Cannot save entry. Database has been blocked by another user. Please retry this operation in few seconds."},
    {TText::CannotDeleteEntryBlocked, "Messages", "Database message4",
     "Cannot delete entry. Database has been blocked by another user. Please retry this operation in few seconds."},
    {TText::DatabaseInUseOnlyOneUser, "Messages", "Database message10",
     "Database is already opened by another user. Only one user can access the local database at a time."},
    {TText::CannotPackInUse, "Messages", "Database message11",
     "Cannot pack database because it is opened by another user."},
    {TText::CannotPack, "Messages", "Database message12", "Error. Cannot pack database."},
    {TText::DatabaseInUse, "Messages", "Database message13", "Database is already opened by another user."},
    {TText::RecordDeleted, "Messages", "Records message1", "This record has been deleted by another user."},
    {TText::RecordNotFound, "Messages", "Records message4", "Record not found."},
    {TText::PasswordIncorrect, "Messages", "Passwords message1", "The password is incorrect. Access denied."},
    {TText::PasswordEmpty, "Messages", "Passwords message2", "Password box cannot be empty."},
    {TText::HotKeyTaken, "Messages", "Hotkey message1",
     "The hot key %s is used by another program. Please choose another hot key."},
    {TText::EntryRowsSkipped, "Messages", "Database skipped rows",
     "Some entries in the calendar database could not be read and are not shown. They are left unchanged in the "
     "file. Row IDs: %s"},
    {TText::DatabaseReadOnly, "Messages", "Database read-only",
     "The calendar database is read-only. Changes cannot be saved."},

    {TText::InsertTable, "Text Editor Toolbars", "Insert Table", "Insert Table"},
    {TText::Table, "Text Editor Toolbars", "Table", "Table"},
    {TText::Colors, "Text Editor Toolbars", "Colors", "Colors"},
    {TText::StandardColors, "Text Editor Toolbars", "Standard Colors", "Standard Colors"},

    // The ruler's keys are their English texts.
    {TText::RulerResizeTableColumn, "Text Editor Ruler", "Resize table column", "Resize table column"},
    {TText::RulerFirstIndent, "Text Editor Ruler", "First Indent", "First Indent"},
    {TText::RulerLeftIndent, "Text Editor Ruler", "Left Indent", "Left Indent"},
    {TText::RulerHangingIndent, "Text Editor Ruler", "Hanging Indent", "Hanging Indent"},
    {TText::RulerRightIndent, "Text Editor Ruler", "Right Indent", "Right Indent"},
    {TText::RulerDecreaseLevel, "Text Editor Ruler", "Decrease level", "Decrease level"},
    {TText::RulerIncreaseLevel, "Text Editor Ruler", "Increase level", "Increase level"},
    {TText::RulerLeftMargin, "Text Editor Ruler", "Left margin", "Left margin"},
    {TText::RulerRightMargin, "Text Editor Ruler", "Right margin", "Right margin"},
    {TText::RulerCenterAlignedTab, "Text Editor Ruler", "Center aligned tab", "Center aligned tab"},
    {TText::RulerDecimalAlignedTab, "Text Editor Ruler", "Decimal aligned tab", "Decimal aligned tab"},
    {TText::RulerLeftAlignedTab, "Text Editor Ruler", "Left aligned tab", "Left aligned tab"},
    {TText::RulerRightAlignedTab, "Text Editor Ruler", "Right aligned tab", "Right aligned tab"},
    {TText::RulerWordBarAlignedTab, "Text Editor Ruler", "Word Bar aligned tab", "Word Bar aligned tab"},

    {TText::MenuFile, "Toolbars", "File", "File"},
    {TText::MenuView, "Toolbars", "View", "View"},
    {TText::MenuRecords, "Toolbars", "Records", "Records"},
    {TText::MenuLanguage, "Toolbars", "Language", "Language"},
    {TText::NavigationPanel, "Toolbars", "Navigation Panel", "Navigation Panel"},
    {TText::PanelAtTheLeft, "Toolbars", "Panel at the Left", "Panel at the Left"},
    {TText::PanelAtTheRight, "Toolbars", "Panel at the Right", "Panel at the Right"},
    {TText::ShowCompleted, "Toolbars", "Show Completed", "Show Completed"},
    {TText::ExitProgram, "Toolbars", "Exit", "Exit"},
    {TText::GoToToday, "Toolbars", "Go To Today", "Go To Today"},
    {TText::SidePanelCaption, "Toolbars", "Calendar", "Calendar"},
    {TText::TodayLabel, "Toolbars", "Today", "Today"},
    {TText::DateAndTimeTitle, "Text Editor Toolbars", "Date and Time", "Date and Time"},
    {TText::TimeLabel, "Text Editor Toolbars", "Time", "Time"},
};

// One row per TText, in its order: ProgramText indexes the table directly.
constexpr bool rowsInOrder()
{
    for (std::size_t i = 0; i < std::size(Table); ++i)
        if (static_cast<std::size_t>(Table[i].id) != i) return false;
    return true;
}
static_assert(std::size(Table) == static_cast<std::size_t>(TText::Count), "a TText has no row, or a row no TText");
static_assert(rowsInOrder(), "the rows must follow the order of TText");

} // namespace

std::span<const TProgramText> ProgramTexts() { return Table; }

const TProgramText& ProgramText(TText id) { return Table[static_cast<std::size_t>(id)]; }
