#pragma once
// The windows that take a new language at once. Each window kind has a fixed
// slot; a window registers its Localize in its slot while it exists, and
// LocalizeOpenWindows runs the registered ones in slot order. Windows without a
// registration take their texts when they are next created or shown.
#include "app/frame/WindowRegistry.h"

#include <functional>

enum class TLocalizeSlot : int {
    MainWindow,       // MainFrm
    OptionsWindow,    // OptionsFrm
    PopupPanelWindow, // PopupMenuControlsFrm
    RichTextActions,  // RichTextActionsDM
    EntryEditor,      // every open editor, in the order of OpenEditors
    PrintDocument,    // PrintPreviewFrm1
    FindDialog,       // FindFrm
    TipOfTheDay,      // TipOfTheDayFrm
    DayPopup,         // EntriesListFrm
    UpdateResult,     // UpdateCheckerFrm
};

// A window's place in the list, held as a member for the window's lifetime.
// Within one slot the registrations run in the order they were made, so an
// entry editor registers when it joins OpenEditors.
class LocalizeRegistration : public WindowRegistry::Registration
{
public:
    LocalizeRegistration() = default;
    LocalizeRegistration(TLocalizeSlot slot, std::function<void()> localize);
};

// Runs the Localize of every registered window, slot by slot. A window that
// goes away while another one localizes is skipped.
void LocalizeOpenWindows();
