#pragma once
// What a command of a window runs first: the text being typed into the
// window's focused editor becomes the editor's value, as leaving the editor
// would make it. A command given without the focus leaving the editor (a
// default button's Enter, a mnemonic, an accessibility action, a choice made
// through the accessibility bus) then acts on what the user typed, not on
// the value from before.
class QWidget;

// False when the focused editor is a date box whose text is no date: the
// text stays, marked, with the focus in it (a command that takes the value,
// such as OK, stops then). True otherwise, also when no editor has the focus.
bool CommitPendingEdit(QWidget* window);
