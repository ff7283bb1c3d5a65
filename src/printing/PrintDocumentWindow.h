#pragma once
// The print document window: the one window in which every printed document
// (the records list, the find dialog's list, a single note) is shown, edited,
// saved, set up, previewed and printed. At most one exists at a time.
//
// Filling it, for any command that prints:
//   if (RefuseWhilePrintWindowOpen()) return;   // message, window restored
//   auto* w = CreatePrintPreviewWindow();
//   ... put the document into *w->Document() ...
//   w->FinishFilling();                         // not modified, "Ready", shown
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NotePaginator.h"
#include "platform/notes/NoteSaves.h"
#include "platform/core/TColor.h"
#include "richtext/RichTextActions.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFontComboBox;
class QMenu;
class QPrinter;
class QProgressBar;
class QProgressDialog;
class QTimer;
class QLabel;
class QStatusBar;
class QTextDocument;
class QToolBar;
class QToolButton;
class LocalizeRegistration;
class LookRegistration;
class TRibbonBar;
class TColorPopup;
class TNoteEditor;
class TNoteRuler;
class TKeyboardStatePanel;
struct TToolbarOwner;

// What the window follows of the main window: its interface style and the
// colour scheme of its ribbon.
enum class TPrintWindowStyle { Standard, Ribbon, Mixed };
struct TPrintWindowLook
{
    TPrintWindowStyle Style = TPrintWindowStyle::Standard;
    QString RibbonColorScheme;
};

// It registers itself with the rich-text module while it exists, so the
// module's document commands (Save, Print Description) act on it.
class TPrintPreviewFrm1 : public QMainWindow, public IPrintDocumentWindow
{
    Q_OBJECT
public:
    explicit TPrintPreviewFrm1(QWidget* parent = nullptr); // runs FormCreate
    ~TPrintPreviewFrm1() override;

    TNoteEditor* Editor() const { return m_editor; }
    TNoteDocument* Document() const;                   // the editor's document

    // What the rich-text module uses of it. DocumentFileName and
    // DocumentFormat (1 RTF, 2 HTML, 3 text, 4 Unicode text; 0 before the
    // first Save As) are the interface's fields.
    QWidget* DocumentWindow() override { return this; }
    TNoteEditor* DocumentEditor() override { return m_editor; }
    void SetStatusText(const QString& text) override;
    void ShowPrintPreview() override;
    void ShowPageSetup() override;
    void PrintDocument() override { PrintWithDialog(); }

    // Steps 5 to 8 of filling: the document unmodified, "Ready", shown.
    void FinishFilling();

    // The page values of the printout: the program's shared print settings
    // (margins, header, footer) on the printer's paper.
    TNotePageSetup PageSetup() const;
    // Pages of the document as it prints now.
    int PageCount() const;
    // Lays the document out again after the page values changed; the editor
    // then marks where the pages will break until the document changes. A
    // long document is copied and laid out a slice at a time between the
    // program's events (a progress bar in the status bar when it takes a
    // while): Repaginating() meanwhile; a change to the document drops it.
    void Repaginate();
    bool Repaginating() const { return m_repagination != nullptr; }
    QProgressBar* PagesProgress() const { return m_pagesProgress; }
    static int RepaginateWaitMs; // 250: how long Repaginate works before it returns
    static int RepaginateProgressAfterMs; // 700: when the status bar's progress shows
    // A long document goes on being laid out after it is shown, a slice of
    // this many ms at a time (25); the status bar says how far it has come
    // until it is laid out to its end.
    static int LayoutSliceMs;
    bool LayingOut() const { return m_layingOut; }
    int LastPageCount() const { return m_pageCount; }
    // The document positions where a printed page starts (pages 2, 3, ...);
    // empty before a repagination and after any change.
    QList<int> SoftPageBreaks() const { return m_softBreaks; }

    // File commands; each works on this window's document.
    bool Save();                   // writes again in DocumentFormat; Save As when never saved
    bool SaveAs();                 // asks for a file name and format
    bool SaveTo(const QString& fileName, NoteFileFormat format); // the writing step of both
    // Prints through the printer dialog; false when cancelled or failed.
    bool PrintWithDialog();
    // Prints on a printer set up by the caller (no dialog).
    bool PrintOn(QPrinter& printer, QString* error = nullptr);
    // The same between the program's events, a slice at a time: the window
    // takes no input meanwhile, and a progress window with Cancel shows when
    // it takes longer than a moment. False with no error when cancelled (or
    // the window closed); Printing() meanwhile.
    bool PrintAnswering(QPrinter& printer, QString* error = nullptr);
    bool Printing() const { return m_printing; }
    // Hook for tests: called between the slices of PrintAnswering with the
    // progress window (shown or not yet).
    static std::function<void(QProgressDialog&)> PrintSliceHook;

    QString StatusText() const; // panel 0 of the status bar
    // Menu bar, toolbars or ribbon and the matching status bar for the main
    // window's interface style; run at creation and at every change of look.
    void ApplyLook();
    // The main window's look, as the main window reports it; unset (no main
    // window) the window takes the standard style.
    static std::function<TPrintWindowLook()> MainWindowLook;
    // Every text of the window from the language file (English without one);
    // run again at each language change.
    void Localize();

    // The bars the user may arrange: Standard, Format and the bars made while
    // customising. The commands the customising window offers are the
    // window's file commands and those of its menus and bars, by main menu.
    TToolbarOwner Toolbars();
    QList<QAction*> ToolbarCommands() const;
    // The bars' right-click menu (a new one each time, the caller's): a
    // checked item per bar to show or hide it, then "Customize...".
    QMenu* ToolbarsMenu();
    // Where bars show (not in the ribbon style) a right click on them gives
    // the bars' menu.
    QMenu* createPopupMenu() override;
    // The modal customising window.
    void CustomizeToolbars();

    // The bars, the ruler and the editor's right-click menu.
    QToolBar* standardBar = nullptr;
    QToolBar* formatBar = nullptr;
    QFontComboBox* fontCombo = nullptr;
    QComboBox* fontSizeCombo = nullptr;
    QToolButton* fontColorButton = nullptr;
    QToolButton* highlightButton = nullptr;
    QToolButton* cellColorButton = nullptr;
    QToolButton* insertTableButton = nullptr;
    QMenu* editorMenu = nullptr;
    TNoteRuler* ruler = nullptr;
    TRibbonBar* ribbon = nullptr;
    QMenu* applicationMenu = nullptr;
    QStatusBar* standardStatusBar = nullptr; // the standard style's status bar
    QStatusBar* ribbonStatusBar = nullptr;   // the ribbon's status bar

    // The current colour of a colour button (clNone: no highlight or no cell
    // colour), and its drop-down.
    TColor ButtonColor(const QToolButton* button) const;
    TColorPopup* ColorPopupOf(const QToolButton* button) const;
    // What a pick in a colour drop-down does: the button keeps the colour and
    // the editor's selection takes it.
    void ChooseColor(QToolButton* button, TColor color);
    // "More Colors...": the colour dialog starting from the button's colour.
    void ChooseMoreColors(QToolButton* button);

    // File dialog hook for tests: returns (file name, filter index 1..4), or an
    // empty name for Cancel. Unset: the real dialog.
    static std::function<std::pair<QString, int>(QWidget* owner, const QString& suggested)> SaveDialogHook;

protected:
    void closeEvent(QCloseEvent* event) override; // FormCloseQuery + FormClose
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void buildMenus();
    void buildFormatBar();
    void buildContextMenu();
    void buildRibbon();
    void localizeRibbon();
    void buildRibbonFontBoxes();
    void connectFontBoxes(QFontComboBox* fontBox, QComboBox* sizeBox);
    void setStateText(const QString& text); // panel 0 of both status bars
    QToolButton* makeColorButton(const char* objectName, const char* actionName, bool automatic, TColor* color);
    void UpdateColorButtons();
    void StoreLastColors();
    void updateModifiedState();
    void showLayoutProgress(qreal share);
    bool m_layingOut = false;
    void updateCaption();
    QToolBar* newToolbar(const QString& caption);
    void assignCommandCategories() const;

    TNoteEditor* m_editor = nullptr;
    QLabel* m_stateLabel = nullptr;
    TKeyboardStatePanel* m_keysPanel = nullptr;
    QLabel* m_ribbonStateLabel = nullptr;
    QWidget* m_ribbonHost = nullptr;
    QFontComboBox* m_ribbonFont = nullptr; // the ribbon's font-name and size boxes
    QComboBox* m_ribbonSize = nullptr;
    std::optional<TPrintWindowStyle> m_appliedStyle; // the style the window shows (set by ApplyLook)
    QAction* m_save = nullptr;
    void repaginateSome();
    void endRepagination(bool done);
    int m_pageCount = 0;
    QList<int> m_softBreaks;
    std::unique_ptr<TNotePaginator> m_repagination; // under way
    QTimer* m_repaginating = nullptr;                // its next slice
    qint64 m_repaginationStarted = 0;                // ms on the monotonic clock
    QProgressBar* m_pagesProgress = nullptr;
    bool m_printing = false; // PrintAnswering is at work
    QWidget* m_breakMarks = nullptr; // draws the soft page breaks over the editor
    // The colours of Font Color, Highlight and Cell Color.
    TColor m_fontColor = clWindowText;
    TColor m_highlightColor = clNone;
    TColor m_cellColor = clNone;
    bool UpdatingFontControls = false;
    std::unique_ptr<LocalizeRegistration> m_localize;
    std::unique_ptr<LookRegistration> m_look;
    bool m_quickAccessWasVisible = true; // while the customising window is up
};

extern TPrintPreviewFrm1* PrintPreviewFrm1;

// Step 1 of filling: when the window is open, shows "Please close the print
// preview window.", restores the window and returns true.
bool RefuseWhilePrintWindowOpen();
// Step 2: creates the window (sets PrintPreviewFrm1); its document is empty.
TPrintPreviewFrm1* CreatePrintPreviewWindow();

// Fills the window with a copy of a document (the find dialog's list, a
// note): the whole filling contract. False when refused.
bool ShowDocumentInPrintWindow(const QTextDocument& doc);
