#pragma once
// The shared rich-text action module: the one set of formatting, table,
// picture and saving commands that every rich-text editor of the program uses.
// Created once at start-up, after the main window, and kept until exit. It
// owns the spell checker that every editor checks with.
//
// Every command is a QAction child of the module, found by its name with
// Action(). A command works on the focused note editor: the editor that has
// the keyboard focus, or the one that had it last in the active window (a
// click on a bar button does not take it away). The enabled and checked
// states follow that editor's caret, selection and undo stack.
//
// Commands that open a dialog run the launcher set for them with
// SetDialogLauncher; a command without one stays disabled.
#include "app/frame/GlobalPointer.h"
#include "app/settings/DialogSettings.h"
#include "platform/core/TColor.h"
#include "platform/notes/NotePaginator.h"
#include "platform/spell/SpellChecker.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QTextDocument;
class QTextEdit;
class QWidget;
class TNoteEditor;
class LocalizeRegistration;

// What the module needs of the print document window (the one top-level
// window that holds a document to print, preview and save). The window
// registers itself with SetPrintDocumentWindow while it exists and clears
// the registration first thing in its destructor.
class IPrintDocumentWindow
{
public:
    virtual ~IPrintDocumentWindow() = default;
    virtual QWidget* DocumentWindow() = 0;
    virtual TNoteEditor* DocumentEditor() = 0;
    // The first panel of the window's status bar.
    virtual void SetStatusText(const QString& text) = 0;
    // The page preview, the page setup dialog and printing (with the printer
    // dialog) of the window's document.
    virtual void ShowPrintPreview() = 0;
    virtual void ShowPageSetup() = 0;
    virtual void PrintDocument() = 0;

    // The file the document was last saved as, and its format (the save
    // dialog's filter index: 1 RTF, 2 HTML, 3 text, 4 Unicode text; 0 before
    // the first Save As).
    QString DocumentFileName;
    int DocumentFormat = 0;
};

class TRichTextActionsDM : public QObject
{
    Q_OBJECT
public:
    explicit TRichTextActionsDM(QObject* parent = nullptr); // runs DataModuleCreate
    ~TRichTextActionsDM() override;                        // runs DataModuleDestroy

    TSpellChecker spellChecker;
    bool AutomaticSpellChecking = false;
    // The find history and options shared by the find dialog and the note
    // editors' find and replace; saved by each search.
    TSearchSettings SearchSettings;
    // Header, footer and margins of printed notes (changed and saved by the
    // page setup dialog).
    TPrintSettings PrintSettings;
    // The colour dialog's custom colours as "name=value" lines.
    QStringList CustomColors;

    // The last colours of the editor windows' Font Color, Highlight and Cell
    // Color buttons (the windows read them when they open and write them back
    // when they close); the colour commands apply them.
    TColor LastFontColor = clWindowText;
    TColor LastHighlightColor = 0xFF6633;
    TColor LastCellColor = 0xFF6633;

    // Texts other windows show (from the language file).
    QString UntitledText, ReadyText, ModifiedText, PrintPreviewText, LinkHintText;

    // The editor found by the last FindFocusedEditor.
    QPointer<TNoteEditor> CurrentEditor;
    // The picture under the last right click in a viewer (null image: none),
    // with its original bytes and format name ("gif", "png", ...).
    QImage PictureUnderMouse;
    QByteArray PictureUnderMouseBytes;
    QString PictureUnderMouseFormat;

    // The action named name (its objectName), or null when there is none.
    QAction* Action(const QString& name) const;
    // Every action of the module, in the order of its tables.
    QList<QAction*> Actions() const;
    // Sets what a dialog action opens for the focused editor; an action
    // without one stays disabled. An empty function clears it.
    void SetDialogLauncher(const QString& name, std::function<void(TNoteEditor*)> launcher);
    bool HasDialogLauncher(const QString& name) const;

    // The editor the commands work on, or null.
    TNoteEditor* FocusedEditor() const;
    // Sets CurrentEditor to the focused editor and returns it.
    TNoteEditor* FindFocusedEditor();
    // An editor going away (its destructor calls it before the widget goes).
    void ForgetEditor(TNoteEditor* editor);
    // Brings every action's enabled and checked state up to date.
    void UpdateActions();

    // Captions, hints and the module's texts from the language file.
    void Localize();

    // The print document window, while one exists.
    void SetPrintDocumentWindow(IPrintDocumentWindow* window);
    IPrintDocumentWindow* PrintDocumentWindow() const { return m_printWindow; }
    // Creates the print document window for Print Description.
    void SetPrintDocumentWindowFactory(std::function<IPrintDocumentWindow*()> create);
    // The page set-up of printed notes: margins, header and footer.
    TNotePageSetup NotePageSetup() const;
    // Prints a note on a printer with that set-up, as the job "Morvanta".
    // False (with error) when the printer cannot be painted on.
    bool PrintNote(const QTextDocument& doc, QPrinter& printer, QString* error = nullptr) const;

    // Search forward from the caret of editor for text with the module's
    // options; selects the match. Shows "The search text was not found." when
    // there is none (the search does not wrap). True when found.
    bool SearchNext(QTextEdit* editor, const QString& text);

    // Save and Save As of the print document window. False when nothing was
    // saved (cancelled or failed; a failure is reported and the document stays
    // modified).
    bool SaveDocument();
    bool SaveDocumentAs();

    // Applies the colour of the Font Color, Highlight or Cell Color button to
    // the focused editor (the colour given, or the last one of the button).
    void ApplyFontColor(TColor color);
    void ApplyHighlightColor(TColor color);
    void ApplyCellColor(TColor color);

signals:
    // The print document window's document was saved or changed state.
    void DocumentSaveStateChanged();

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    void CreateActions();
    void Connect(const char* name, std::function<void()> handler);
    void ConnectEditor(TNoteEditor* editor);
    void OnFocusChanged(QWidget* old, QWidget* now);
    // Undo and Redo alone: safe while the document is in the middle of a change.
    void UpdateUndoRedoActions();
    void RunLauncher(const QString& name);
    void UpdatePrintDocumentState();

    TGlobalPointer<TRichTextActionsDM> m_global;
    QHash<QString, std::function<void(TNoteEditor*)>> m_launchers;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_order;
    QPointer<TNoteEditor> m_lastEditor; // the last editor that had the focus
    QPointer<TNoteEditor> m_connected;  // the editor whose signals update the states
    IPrintDocumentWindow* m_printWindow = nullptr;
    std::function<IPrintDocumentWindow*()> m_printWindowFactory;
    std::unique_ptr<LocalizeRegistration> m_localize;
    QList<QMetaObject::Connection> m_editorConnections;
    QMetaObject::Connection m_printDocumentConnection;
};

extern TRichTextActionsDM* RichTextActionsDM;

// The file name with the expected extension (".rtf") in place of any other
// (letter case counts), or added where it has none.
QString WithExtension(const QString& fileName, const QString& extension);
