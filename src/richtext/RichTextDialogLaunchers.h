#pragma once
// Connects the dialog commands of the rich-text action module to their
// windows: find and replace, paragraph, paste special, hyperlink, symbol,
// insert table, table properties, horizontal line, background and text
// wrapping. Each window opens over the window of the editor it works on.
class TRichTextActionsDM;

void InstallRichTextDialogLaunchers(TRichTextActionsDM& module);
