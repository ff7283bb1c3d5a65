#pragma once
// The look of the dialogs, entry editors and popup windows: the ApplyLook
// steps they share, and the list of open windows that ApplySkinToOpenForms
// runs through when the skin, the native colours or the interface style
// change.
//
//   class TFindFrm : public QDialog {
//       void ApplyLook() { ApplyWindowLook(this); ... }
//       LookRegistration m_look{TLookSlot::FindFrm, [this] { ApplyLook(); }};
//   };
#include "app/frame/WindowRegistry.h"

#include <functional>

class QWidget;

// The windows in the order ApplySkinToOpenForms visits them. The main window
// is not in the list: its own colour and style commands set its look.
enum class TLookSlot : int {
    EntryEditor, // every open editor, in the order of OpenEditors
    OptionsFrm,
    EntriesListFrm, // the day popup
    BackgroundFrm,
    HorizontalLineFrm,
    HyperlinkFrm,
    InsertTableFrm,
    PageSetupFrm,
    ParagraphFrm,
    PasteSpecialFrm,
    PrintPreviewFrm1,
    PrintPreviewFrm2,
    RVFindFrm,
    SymbolFrm,
    TablePropertiesFrm,
    DeleteConfirmationFrm,
    GoToDateFrm,
    PasswordFrm,
    FindFrm,
    CalendarPrintFrm2,
    BackupFrm,
    RestoreFrm,
    ExportFrm,
    ImportFrm,
    TipOfTheDayFrm,
    NewsletterFrm,
    AboutFrm,
    ProgramFrm,
    RecurrenceFrm,
    RecurrenceSelectionFrm,
    TextWrappingFrm,
    UpdateCheckerFrm,
    ColorSchemeFrm,
};

// A window's place in the list, held as a member for the window's lifetime
// (declare it last, so it goes first). Within one slot the registrations run
// in the order they were made, so an entry editor registers when it joins
// OpenEditors.
class LookRegistration : public WindowRegistry::Registration
{
public:
    LookRegistration() = default;
    LookRegistration(TLookSlot slot, std::function<void()> applyLook);
};

// Runs the ApplyLook of every registered window, slot by slot; windows that do
// not exist are not registered and so skipped, and a window that goes away
// while another one applies its look is skipped too.
void ApplySkinToOpenForms();

// The shared part of a window's ApplyLook:
// 1. the window's ribbon strip (when it has one) is hidden: on this platform
//    dialogs never show it. The first time, while the window has not been
//    shown yet, the window gives up the strip's height;
// 2. the window's colour becomes PaletteFormColor; its panels inherit it;
// 3. its frame shapes (plain QFrame boxes and lines) are drawn in one plain
//    line of PaletteFrameColor;
// 4. its drawing panels (TMyDrawPanel) take the window colour.
// Children that are windows of their own are left to their own ApplyLook.
void ApplyWindowLook(QWidget* window, QWidget* ribbonStrip = nullptr);
