#pragma once
// Settings of the program's dialogs kept between runs: the search options and
// the find and replace histories, the header, footer and margins of printed
// notes, the folder of the last backup, the tip-of-the-day state, the interface
// language and the custom colours of the colour dialog.
//
// Each routine opens its own registry object, opens its key under
// "\Software\Velmora\Morvanta" (creating it), reads or writes and lets it go.
// A value is read only when it exists, else its default holds. Nothing here
// shows a message; a registry failure (a history or colour value that is not a
// string, a write that cannot be saved) throws ERegistryException to the caller.
#include "platform/core/TFont.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The search state the rich-text module holds for every window.
struct TSearchSettings
{
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool SearchDescription = true; // read at start and written back unchanged
    QStringList SearchStrings;     // find history, newest first
    QStringList ReplaceStrings;    // replace history, newest first
    QString LastFindText;
    QString LastReplaceText;
};

// The most texts a history keeps.
constexpr int kHistorySize = 10;

// Puts a text at the top of a history (looked up without regard to case): a
// new text is inserted first and the history keeps its ten newest texts; a
// text further down trades places with the first one (taking the spelling
// given); the first text itself changes nothing. True when the list changed.
bool AddToHistory(QStringList& history, const QString& text);

// Empties both histories, reads key "Search" and its two history subkeys (every
// value in the registry's order, whatever its name) and empties the last texts.
void LoadSearchSettings(TSearchSettings& settings);
// Writes the three options, then rewrites each history subkey as values
// "String0", "String1" ... in list order.
void SaveSearchSettings(const TSearchSettings& settings);

// Header, footer and margins of printed notes (key "Print").
struct TPrintSettings
{
    int TopMarginMM = 20; // whole millimetres
    int BottomMarginMM = 20;
    int LeftMarginMM = 20;
    int RightMarginMM = 20;
    TFont HeaderFont;
    TFont FooterFont;
    QString HeaderAlignment = QStringLiteral("Center"); // "Left", "Center" or "Right"
    QString HeaderText = QStringLiteral("- &p -");
    bool PrintHeader = true; // the header is printed on the first page too
    QString FooterAlignment = QStringLiteral("Right");
    QString FooterText = QStringLiteral("&d");
    bool PrintFooter = true; // the footer is printed on the first page too
};

// The current margins of settings are the defaults of the margins; both fonts
// start as the main window's font and the texts, alignments and flags as the
// defaults above; then every stored value replaces its default.
void LoadPrintSettings(TPrintSettings& settings, const TFont& mainWindowFont);
void SavePrintSettings(const TPrintSettings& settings);

// The place-holders of header and footer texts: every "&p" becomes the page
// number, then every "&P" the page count, every "&d" the date (short format)
// and every "&t" the time (long format) of now.
QString ExpandPrintMacros(const QString& text, int page, int pageCount, const QDateTime& now);

// The folder typed in the backup dialog at its last run; empty when missing.
QString LoadBackupPath();
void SaveBackupPath(const QString& path);

// The tip window's state: its "Show tips at startup" check box and the number
// of the tip it shows next (0 to 8).
struct TTipSettings
{
    bool ShowTips = true;
    int TipNumber = 0;
};
constexpr int kTipCount = 9;

// Both do nothing while the tip window does not exist (null). A stored tip
// number outside 0 to 8 loads as 0. The saver also copies the check box into
// the options' cached ShowTips flag when one is given.
void LoadTipSettings(TTipSettings* tipWindow);
void SaveTipSettings(const TTipSettings* tipWindow, bool* cachedShowTips);

// The chosen interface language ("Options", value "Language"); empty means
// the built-in English. The saver tells a failed save itself and never throws.
QString LoadLanguageName();
void SaveLanguageName(const QString& name);

// The colour dialog's custom colours as lines "name=value" (key
// "Options\CustomColors", one string value per line). Lines without "=" or
// with an empty name or value are neither stored nor loaded.
void LoadCustomColors(QStringList& lines);
void SaveCustomColors(const QStringList& lines);

// The sixteen custom colours of the platform's colour dialog in that line form:
// "ColorA" to "ColorP", each with six hexadecimal digits $BBGGRR.
QStringList CustomColorLinesFromDialog();
// Sets the dialog's custom colours from such lines; other lines are ignored.
void ApplyCustomColorLinesToDialog(const QStringList& lines);
