/*
 * Holds the program's English interface texts as one constant table and hands it out whole or a
 * single row at a time. A row ties a TText to the section and key that a language file uses for
 * it, and to the English wording. The position of a row is also its index: ProgramText turns the
 * id into a number and reads that element, without any search. Two compile-time checks behind the
 * table guard this link between enum and rows. The table is constant data, so no set-up call has
 * to come first and callers share it without locking.
 */
#include "app/language/Program_texts.h"

#include <cstddef>
#include <iterator>

namespace {

// Rows stand in enum order, not grouped by section: DateAndTimeTitle of "Text Editor Toolbars"
// sits between "Toolbars" rows because TText lists it there. The key is what a language file is
// searched by, so rewording a key cuts off existing translations. It may differ from the English
// text: OpenProgram has the key "Open Program" but the text "Open %s". A %s marks the place of a
// value and has to survive rewording. Long texts are split into adjacent literals that the
// compiler joins, so the blank before a closing quote, as in "Please ", keeps two words apart.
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

    {TText::BackupTitle, "Toolbars", "Backup", "Backup"},
    {TText::RestoreTitle, "Toolbars", "Restore", "Restore"},
    {TText::BackupFileDestination, "Options", "Backup file destination", "Backup file destination"},
    {TText::BackupText, "Backup and Restore", "Backup text",
     "Using this dialog box you can create a backup copy of the databases."},
    {TText::RestoreText, "Backup and Restore", "Restore text",
     "Using this dialog box you can restore the current database from the backup copy."},
    {TText::RestoreFromFile, "Backup and Restore", "Restore from file", "Restore from file"},
    {TText::OperationCompleted, "Messages", "Application message7", "Operation completed successfully."},
    {TText::BackupPathNotFound, "Messages", "Options message3", "Cannot find specified path for Backup."},
    {TText::CannotCreateBackupCopy, "Messages", "Backup message1", "Cannot create a backup copy of %s file."},
    {TText::NotABackupFile, "Messages", "Backup message4", "Selected file is not an Morvanta Backup file."},
    {TText::RestoreFailed, "Messages", "Restore failed",
     "Cannot restore the database from the backup copy. The current database has been kept."},

    {TText::MinimizeToTray, "Toolbars", "Minimize to system tray", "Minimize to system tray"},
    {TText::OpenProgram, "Toolbars", "Open Program", "Open %s"},

    {TText::StandardStyle, "Toolbars", "Standard Style", "Standard Style"},
    {TText::RibbonStyle, "Toolbars", "Ribbon Style", "Ribbon Style"},
    {TText::MixedStyle, "Toolbars", "Mixed Style", "Mixed Style"},
    {TText::FloatingPanel, "Toolbars", "Floating Panel", "Floating Panel"},
    {TText::MinimizedRibbon, "Toolbars", "Minimized Ribbon", "Minimized Ribbon"},
    {TText::QATVisible, "Toolbars", "Visible", "Visible"},
    {TText::AboveTheRibbon, "Toolbars", "Above the Ribbon", "Above the Ribbon"},
    {TText::BelowTheRibbon, "Toolbars", "Below the Ribbon", "Below the Ribbon"},
    {TText::ShowQATBelow, "Toolbars", "Show Quick Access Toolbar Below the Ribbon", "Show Quick Access Toolbar Below the Ribbon"},
    {TText::ShowQATAbove, "Toolbars", "Show Quick Access Toolbar Above the Ribbon", "Show Quick Access Toolbar Above the Ribbon"},
    {TText::RibbonGeneral, "Toolbars", "General", "General"},
    {TText::MenuGo, "Toolbars", "Go", "Go"},
    {TText::MenuTools, "Toolbars", "Tools", "Tools"},
    {TText::MenuHelp, "Toolbars", "Help", "Help"},
    {TText::RibbonStyleGroup, "Toolbars", "Style", "Style"},
    {TText::QuickAccessToolbar, "Toolbars", "Quick Access Toolbar", "Quick Access Toolbar"},
    {TText::RibbonAdditional, "Toolbars", "Additional", "Additional"},
    {TText::Options, "Toolbars", "Options", "Options"},
    {TText::RibbonInformation, "Toolbars", "Information", "Information"},
    {TText::RibbonSpelling, "Spelling", "Spelling", "Spelling"},
    {TText::SpellNotInDictionary, "Spelling", "Not in Dictionary", "Not in Dictionary"},
    {TText::SpellRepeatedWord, "Spelling", "Repeated Word", "Repeated Word"},
    {TText::SpellChangeTo, "Spelling", "Change to", "Change to"},
    {TText::SpellSuggestions, "Spelling", "Suggestions", "Suggestions"},
    {TText::SpellIgnore, "Spelling", "Ignore", "Ignore"},
    {TText::SpellChange, "Spelling", "Change", "Change"},
    {TText::SpellChangeAll, "Spelling", "Change All", "Change All"},
    {TText::SpellNoSuggestions, "Spelling", "No Suggestions", "No Suggestions"},
    {TText::SpellingOptionsCaption, "Spelling", "Spelling Options", "Spelling Options"},
    {TText::SpellIgnoreUpperCase, "Spelling", "Ignore words in uppercase", "Ignore words in UPPERCASE"},
    {TText::SpellIgnoreMixedCase, "Spelling", "Ignore words in mixedcase", "Ignore words in MiXeDcASe"},
    {TText::SpellIgnoreNumbers, "Spelling", "Ignore words with numbers", "Ignore words with numbers"},
    {TText::SpellIgnoreRepeated, "Spelling", "Ignore repeated words", "Ignore repeated words"},
    {TText::SpellIgnoreEmails, "Spelling", "Ignore emails", "Ignore emails"},
    {TText::SpellIgnoreUrls, "Spelling", "Ignore web sites", "Ignore web sites"},
    {TText::SpellEditCustomDictionary, "Spelling", "Edit custom dictionary", "Edit custom dictionary"},
    {TText::SpellEditDictionaryText, "Spelling", "Edit dictionary text", "Add, change or remove words from your custom dictionary."},
    {TText::SpellInternationalDictionaries, "Spelling", "International dictionaries", "International dictionaries"},
    {TText::SpellInternationalDictionariesText, "Spelling", "International dictionaries text", "Choose which dictionaries to use when checking your spelling."},
    {TText::SpellCustomDictionary, "Spelling", "Custom Dictionary", "Custom Dictionary"},
    {TText::SpellAutoCorrect, "Spelling", "AutoCorrect", "AutoCorrect"},
    {TText::AutoCorrectOptionsCaption, "Spelling", "AutoCorrect Options", "AutoCorrect Options"},
    {TText::SpellCapitalize, "Spelling", "Capitalize", "Capitalize"},
    {TText::SpellCorrectInitialCaps, "Spelling", "Correct two initial capitals", "Correct TWo INitial CApitals"},
    {TText::SpellCapitalizeSentences, "Spelling", "Capitalize first letter of sentences", "Capitalize first letter of sentences"},
    {TText::SpellCorrectCapsLock, "Spelling", "Correct accidental usage of Caps Lock key", "Correct accidental usage of cAPS LOCK key"},
    {TText::SpellDisableCapsLock, "Spelling", "Disable Caps Lock", "Disable Caps Lock"},
    {TText::SpellExceptions, "Spelling", "Exceptions", "Exceptions"},
    {TText::SpellReplaceAsYouType, "Spelling", "Replace text as you type", "Replace text as you type"},
    {TText::SpellWith, "Spelling", "With", "With"},
    {TText::SpellUseSuggestions, "Spelling", "Automatically use suggestions", "Automatically use suggestions from the spelling checker"},
    {TText::SpellAbbreviations, "Spelling", "Abbreviations", "Abbreviations (no subsequent capital)"},
    {TText::SpellTwoInitialCaps, "Spelling", "Words with two initial capitals", "Words with TWo INitial CApitals"},
    {TText::SpellDeleteAll, "Spelling", "Delete All", "Delete All"},
    {TText::SpellCheckComplete, "Spelling", "Spelling message1", "The spelling check is complete."},
    {TText::SpellNoDictionaries, "Spelling", "Spelling message2", "Dictionaries are not available."},
    {TText::SpellUseUnknownWord, "Spelling", "Spelling message4", "You have chosen a word that is not found in the main or custom dictionaries. Do you want to use this word and continue checking?"},
    {TText::SpellContinueRemainder, "Spelling", "Spelling message5", "Selection check is finished. Do you want to continue checking the remainder of the document?"},
    {TText::SpellRedefineAutoCorrect, "Spelling", "Spelling message6", "An AutoCorrect entry for %s already exists. Do you want to redefine it?"},
    {TText::SpellIgnoreAll, "Text Editor Toolbars", "Ignore All", "Ignore All"},
    {TText::SpellReplace, "Text Editor Toolbars", "Replace", "Replace"},
    {TText::ButtonAdd, "Buttons", "Add", "Add"},
    {TText::ButtonClose, "Buttons", "Close", "Close"},
    {TText::SpellEdit, "Toolbars", "Edit", "Edit"},
    {TText::SpellDelete, "Toolbars", "Delete", "Delete"},
    {TText::SpellActive, "Databases", "Active", "Active"},
};

// One row per TText, in its order: ProgramText indexes the table directly.
constexpr bool rowsInOrder()
{
    // Compares the numeric value of each row's id with the row's index, which works because TText
    // starts at 0 and gives no enumerator a value of its own. ButtonOK is 0 and ButtonCancel is 1,
    // so they must be rows 0 and 1. If the two were swapped, i = 0 would find id 1 and the result
    // would be false. The loop runs over the rows that exist, not up to TText::Count, so it stays
    // within the table even when the two numbers differ.
    for (std::size_t i = 0; i < std::size(Table); ++i)
        if (static_cast<std::size_t>(Table[i].id) != i) return false;
    // Reached only when every row sits at its own index, which also rules out duplicates and gaps
    // in the middle. Without the row of PasswordProtectedText (2), EnterPassword (3) would move up
    // to index 2 and fail. A second ButtonCancel row at index 2 would still carry id 1 and fail
    // too.
    return true;
}
// Count must stay the last enumerator, since its value is then the number of texts before it. This
// check finds what the order check cannot: an enumerator added just before Count without a row
// raises Count by one, while the rows already there still match their indexes and rowsInOrder
// returns true. The reverse case, a surplus row at the end, is stopped here as well. A failure
// ends the build, so the table and the enum have to be edited together.
static_assert(std::size(Table) == static_cast<std::size_t>(TText::Count), "a TText has no row, or a row no TText");
// The function is constexpr and the table is too, so the whole comparison happens while compiling
// and costs nothing at run time. Equal numbers alone would not be enough: two swapped rows leave
// the count right, yet ProgramText would return the wrong text for both ids. When this fails, move
// the row to the place its enumerator has in TText; the section comments in the enum show where
// that is.
static_assert(rowsInOrder(), "the rows must follow the order of TText");

} // namespace

// The array converts to a span that carries its address and its number of rows, so nothing is
// copied and a loop over the result meets the rows in TText order. The table and its string
// literals live as long as the program, so the span, and pointers taken from its rows, may be
// kept. The rows are const: a translation cannot be stored in them and has to be held elsewhere.
std::span<const TProgramText> ProgramTexts() { return Table; }

// Constant-time lookup with no range check, so the id must be one of the real texts. TText::Count
// is not one: it equals the number of rows and would index one past the end, as would a larger
// number cast to TText. For example, EnterPassword has the value 3 and yields the fourth row, with
// section "Passwords". The reference points into the constant table and stays valid for the whole
// run, so callers need not copy the row.
const TProgramText& ProgramText(TText id) { return Table[static_cast<std::size_t>(id)]; }
