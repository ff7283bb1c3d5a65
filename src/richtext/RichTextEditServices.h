#pragma once
// The formatting services of the note editors: character formatting on the
// selection (or on what is typed next), paragraphs, lists, page breaks,
// tables and their cells, check boxes, date and time, ruler tabs and the
// defaults of a new note. The action module's commands call them on the
// focused editor; the editor windows call them from their font boxes and
// colour buttons.
#include "platform/core/TColor.h"
#include "platform/core/TFont.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTextOption>

class QAction;
class QComboBox;
class QPixmap;
class QTextEdit;
class QTextTable;
struct RtfReadOptions;
struct RtfReadResult;

// --- Characters ------------------------------------------------------------
enum class TCharToggle { Bold, Italic, Underline, StrikeOut, Subscript, Superscript };
// Whether the text at the caret (or the selection's start) has it.
bool CharToggleState(const QTextEdit& editor, TCharToggle what);
// Sets it when the caret's text does not have it, else clears it.
void ToggleChar(QTextEdit* editor, TCharToggle what);
// Every run of the selection one point larger (smaller, never below 1).
void ChangeFontSize(QTextEdit* editor, int delta);
// Lower case becomes upper case, upper case title case, anything else lower case.
void ChangeCharCase(QTextEdit* editor);

void ApplyFontName(QTextEdit* editor, const QString& name);
// A size box's text: a whole number, 10 when it is none.
void ApplyFontSize(QTextEdit* editor, const QString& sizeText);
// clWindowText (clNone for the highlight) means "Automatic": the colour is
// removed, so the text takes the editor's own.
void ApplyFontColor(QTextEdit* editor, TColor color);
void ApplyHighlightColor(QTextEdit* editor, TColor color);
// The options' default font (name, size, style, colour) on the selection, or
// on what is typed next.
void ApplyDefaultFont(QTextEdit* editor, const TFont& font);

// --- Paragraphs ------------------------------------------------------------
// The alignment of the caret's paragraph (left for none given).
Qt::Alignment ParagraphAlignment(const QTextEdit& editor);
void SetParagraphAlignment(QTextEdit* editor, Qt::Alignment alignment);
inline constexpr int kIndentStep = 24; // pixels
inline constexpr int kIndentMax = 200;
void ChangeIndent(QTextEdit* editor, int delta);
// Line spacing in percent (100, 150, 200); 100 for single spacing.
int LineSpacingPercent(const QTextEdit& editor);
void SetLineSpacing(QTextEdit* editor, int percent);
// Bullets (disc) or numbering (decimal): toggles the list on the selected
// paragraphs. State: the caret's paragraph is in such a list.
bool InListOfStyle(const QTextEdit& editor, bool numbered);
void ToggleList(QTextEdit* editor, bool numbered);
void InsertPageBreak(QTextEdit* editor);
bool HasPageBreakAtCaret(const QTextEdit& editor);
void RemovePageBreak(QTextEdit* editor);
void SetShowSpecialCharacters(QTextEdit* editor, bool on);
bool ShowsSpecialCharacters(const QTextEdit& editor);

// --- Insertions ------------------------------------------------------------
// Texts of the date and time commands: the locale's short date, short time,
// and both with a space between.
QString DateText(const QDateTime& now);
QString TimeText(const QDateTime& now);
QString DateTimeText(const QDateTime& now);
void InsertText(QTextEdit* editor, const QString& text);
void InsertCheckBox(QTextEdit* editor);
// Inserts a picture file at the caret, aligned to the base line. False (with
// error) when the file cannot be read or is no picture.
bool InsertPictureFile(QTextEdit* editor, const QString& fileName, QString* error = nullptr);
// Inserts the content of a file at the caret: RTF, HTML (no resource of it is
// ever fetched) or text (UTF-8, UTF-16 with its mark, else the ANSI code page).
// False (with error) when the file cannot be read, or when RTF was refused or
// read only in part (what could be read is inserted).
bool InsertTextFile(QTextEdit* editor, const QString& fileName, QString* error = nullptr);
// How RTF is read into a note: bytes of no named code page are in the
// language's ANSI code page.
RtfReadOptions NoteRtfReadOptions();
// Why an RTF insert was refused or left something out, in the user's language;
// empty when all of it went in.
QString RtfInsertProblem(const RtfReadResult& result);

// --- Tables ----------------------------------------------------------------
// The table of the caret, or null.
QTextTable* TableAtCaret(const QTextEdit& editor);
// The selected cells of the caret's table (the caret's cell without a
// selection of cells): first row, rows, first column, columns.
struct TCellRange
{
    int row = 0, rows = 0, column = 0, columns = 0;
};
TCellRange SelectedCells(const QTextEdit& editor);

// A white table of columns x rows as wide as the page, silver borders of 1
// pixel, padding 2 and no spacing; its cells use the options' default font.
QTextTable* InsertTableOfSize(QTextEdit* editor, int columns, int rows, const TFont& defaultFont);
void InsertRowBelow(QTextEdit* editor);
void InsertColumnRight(QTextEdit* editor);
void DeleteSelectedRows(QTextEdit* editor);
void DeleteSelectedColumns(QTextEdit* editor);
bool CanMergeCells(const QTextEdit& editor);
void MergeSelectedCells(QTextEdit* editor);
// Splits every selected cell into two columns (vertically) or two rows.
void SplitSelectedCells(QTextEdit* editor, bool vertically);
// Qt::AlignTop, Qt::AlignVCenter or Qt::AlignBottom for the selected cells.
void SetCellsVerticalAlignment(QTextEdit* editor, Qt::Alignment alignment);
Qt::Alignment CellVerticalAlignment(const QTextEdit& editor);
enum TCellBorder { CellLeft = 1, CellTop = 2, CellRight = 4, CellBottom = 8, CellAllBorders = 15 };
// Whether every selected cell has the border.
bool CellsHaveBorder(const QTextEdit& editor, TCellBorder side);
// Toggles one side; CellAllBorders sets all four; 0 removes them all.
void SetCellsBorder(QTextEdit* editor, int sides);
void ToggleCellsBorder(QTextEdit* editor, TCellBorder side);
// clNone removes the cells' own colour.
void SetSelectedCellsColor(QTextEdit* editor, TColor color);

// --- Ruler tabs ------------------------------------------------------------
// Sets the alignment of tab index of the caret's paragraph; false when there
// is no such tab. RemoveRulerTab removes it.
bool SetRulerTabType(QTextEdit* editor, int index, QTextOption::TabType type);
bool RemoveRulerTab(QTextEdit* editor, int index);

// --- Editor windows --------------------------------------------------------
// The command of a window's bars that a key with modifiers stands for: the
// first action whose shortcut is exactly that key and those modifiers. Ctrl+C,
// Ctrl+V and Ctrl+X are never taken from the editor.
QAction* FindBarButtonByShortCut(const QList<QAction*>& buttons, int key, Qt::KeyboardModifiers modifiers);
// The picture of a colour button with its colour shown as a strip along the
// bottom (4 pixels high, filled and outlined in the colour).
QPixmap PaintColorBar(const QPixmap& picture, TColor color);
// Shows the font name and the whole point size of the caret's text in a
// window's font and size boxes (either may be null).
void UpdateFontControls(const QTextEdit& editor, QComboBox* fontBox, QComboBox* sizeBox);
// A size box of the bars: the usual point sizes to pick from, and any number
// may be typed.
QComboBox* NewFontSizeBox(const QString& objectName, QWidget* parent);

// --- New notes -------------------------------------------------------------
struct TNoteDefaults
{
    TFont TextEditorFont;
    bool AddBackground = false;
    bool AddBackgroundColor = false;
    TColor BackgroundColor = clNone;
    bool AddBackgroundPicture = false;
    QString BackgroundPicture; // a file
    int PicturePosition = 0;   // 0 to 7
    int PTop = 0, PBottom = 0, PLeft = 0, PRight = 0; // margins in pixels
};
// The defaults of the options window (the built-in ones while it does not exist).
TNoteDefaults NoteDefaultsFromOptions();
// Prepares an empty editor: the default font for the text typed first; with
// fixedMargins margins of 5 pixels, else the options' margins and background
// (colour; picture when its file exists). Marks the document unmodified. A
// picture file that cannot be read is reported (standard exception box) and
// left out.
void PrepareEditor(QTextEdit* editor, bool fixedMargins, const TNoteDefaults& defaults);
