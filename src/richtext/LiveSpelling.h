#pragma once
// Live spelling: misspelt words of a note editor are underlined with a red
// wavy line while the user types, through the program's spell checker (the
// rich-text module's checker). The marks live in the text layout only, never in
// the document: they add no undo step, leave the modified flag alone and are
// not printed or saved. Only the paragraphs an edit touches are checked again;
// a long note is checked once in small slices from the event loop.
//
// The program's "Automatic spell-checking" switch is the checker's
// check-as-you-type option. An editor that follows it starts live spelling
// when it gets the focus while the switch is on and clears its marks when it
// loses the focus; turning the switch on or off starts or clears live spelling
// at once in every following editor.
#include <functional>

class QMenu;
class QPoint;
class TNoteEditor;

// Starts live spelling in an editor (on) or stops it and clears its marks (off).
void SetLiveSpellChecking(TNoteEditor* editor, bool on);
bool IsLiveSpellChecking(const TNoteEditor* editor);

// Makes an editor follow the "Automatic spell-checking" switch (see above),
// starting live spelling at once when it has the focus and the switch is on.
void FollowAutomaticSpellChecking(TNoteEditor* editor);

// Whether the switch is on: the rich-text module exists and its checker
// checks as the user types.
bool AutomaticSpellCheckingOn();

// After the switch was flipped: starts (on) or clears (off) live spelling in
// every editor that follows it.
void ApplyAutomaticSpellChecking();

// The menu over a misspelt word (the editor's ShowMisspeltWordMenu): up to
// five suggestions ("(No Suggestions)" when there are none), then "Ignore
// All", "Add", the "AutoCorrect" sub-menu (the suggestions again; one chosen
// also becomes an auto-correct entry for the word) and "Spelling...". A
// suggestion replaces the word as one undo step; Ignore All and Add take the
// word's marks away in every editor. Ignored words stay ignored while the
// spell checker's module lives. False when live spelling is off or no mark
// covers the document position.
bool ShowMisspeltWordMenuAt(TNoteEditor* editor, int position, const QPoint& globalPos);

// Test hook: while set, the menu is handed to it instead of being shown; the
// hook may trigger one of its actions. An empty function clears it.
void SetMisspeltWordMenuHook(std::function<void(QMenu&)> hook);
