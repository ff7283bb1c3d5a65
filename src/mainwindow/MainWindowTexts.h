#pragma once
// The main window's texts as one table: every caption, hint, menu and ribbon
// title, grid column title and label of the window, each with the language
// file's section and key, its English text and how the read text is finished.
// The main window's Localize applies the whole table at creation and after
// every language load; nothing else in the window sets a translated text.
#include <QString>
#include <span>

class TMainFrm;

// What a row's text is set on.
enum class TMainTextTarget {
    Action,      // a QAction of the window, by object name: its text
    Menu,        // a QMenu of the window, by object name: its title
    RibbonTab,   // a ribbon tab, by object name: its caption in the tab bar
    RibbonGroup, // a ribbon group, by object name: its caption
    GridColumn,  // a column of the records grid, by component name: its header
    Window,      // a text of the window's own (the names in MainWindowTexts.cpp)
};

// How the read text is finished.
enum class TMainTextForm {
    Plain,       // as the file holds it
    Ellipsis,    // "..." appended unless it ends with it
    Colon,       // ":" appended unless it ends with one
    ProductName, // line breaks converted, the first "%s" replaced by the product name
};

struct TMainWindowText
{
    TMainTextTarget Target;
    const char* Name;    // object or component name, or the window text's name
    const char* Section; // ASCII
    const char* Key;     // ASCII
    const char* English; // the text while the key is missing
    TMainTextForm Form;
};

// Every row, in the order Localize applies them.
std::span<const TMainWindowText> MainWindowTexts();

// A row's text as the current language file gives it.
QString ReadMainWindowText(const TMainWindowText& row);
// The text of the first row for a target name; empty when no row has it.
QString MainWindowText(const QString& name);

// Sets every row's text on its target; targets not made yet are passed over.
void ApplyMainWindowTexts(TMainFrm& window);
