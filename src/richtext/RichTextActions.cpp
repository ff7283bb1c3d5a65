#include "richtext/RichTextActions.h"

#include "app/frame/ModalActive.h"
#include "app/frame/StandardException.h"
#include "platform/ui/CommandGuard.h"
#include "richtext/FormattingIcons.h"
#include "app/language/LanguageCodePage.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/LocalizeWindows.h"
#include "app/settings/RegistryFunctions.h"
#include "app/settings/SpellCheckSettings.h"
#include "platform/notes/NoteSaves.h"
#include "platform/notes/NoteStream.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/NoteRuler.h"
#include "richtext/RichTextEditServices.h"
#include "richtext/SpellingDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontDialog>
#include <QMimeData>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>

#include <stdexcept>

TRichTextActionsDM* RichTextActionsDM = nullptr;

namespace {

enum ActionFlag : unsigned {
    NoHint = 1,
    Checkable = 2,
    Checked = 4,
    Disabled = 8,
};

struct TActionRow
{
    const char* name;
    const char* caption;
    const char* shortcut; // QKeySequence text; empty: none
    unsigned flags;
};

// Every action, in the order of the module's tables.
const TActionRow kActions[] = {
    // Editing, text, paragraphs and lists.
    {"rvActionCut1", "Cu&t", "Ctrl+X", 0},
    {"rvActionCopy1", "&Copy", "Ctrl+C", 0},
    {"rvActionPaste1", "&Paste", "Ctrl+V", 0},
    {"rvActionSelectAll1", "Select &All", "Ctrl+A", 0},
    {"rvActionUndo1", "&Undo", "Ctrl+Z", Disabled},
    {"rvActionRedo1", "&Redo", "Ctrl+Y", Disabled},
    {"rvActionCharCase1", "C&haracter Case", "Shift+F3", 0},
    {"rvActionFontBold1", "&Bold", "Ctrl+B", Checkable},
    {"rvActionFontItalic1", "&Italic", "Ctrl+I", Checkable},
    {"rvActionFontUnderline1", "&Underline", "Ctrl+U", Checkable},
    {"rvActionFontStrikeout1", "&Strike out", "", Checkable},
    {"rvActionSubscript1", "Subscript", "Ctrl+Shift+=", Checkable},
    {"rvActionSuperscript1", "S&uperscript", "Ctrl+=", Checkable},
    {"rvActionFontGrowOnePoint1", "G&row Font", "", 0},
    {"rvActionFontShrinkOnePoint1", "Shri&nk Font", "", 0},
    {"rvActionAlignLeft1", "Align &Left", "Ctrl+L", Checkable | Checked},
    {"rvActionAlignRight1", "Align &Right", "Ctrl+R", Checkable},
    {"rvActionAlignCenter1", "Align &Center", "Ctrl+E", Checkable},
    {"rvActionAlignJustify1", "&Justify", "Ctrl+J", Checkable},
    {"rvActionIndentInc1", "&Increase Indent", "Ctrl+Alt+I", 0},
    {"rvActionIndentDec1", "&Decrease Indent", "Ctrl+Alt+D", 0},
    {"rvActionLineSpacing100Main", "Line &Spacing", "", Checkable | Checked},
    {"rvActionLineSpacing100", "1.0", "", Checkable | Checked},
    {"rvActionLineSpacing150", "1.5", "", Checkable},
    {"rvActionLineSpacing200", "2.0", "", Checkable},
    {"rvActionParaBullets1", "&Bullets", "Ctrl+Shift+B", Checkable},
    {"rvActionParaNumbering1", "&Numbering", "Ctrl+Shift+N", Checkable},
    // Insert, table, miscellaneous and file.
    {"rvActionInsertDateTime1", "&Date and Time", "Ctrl+Shift+D", 0},
    {"rvActionInsertDate1", "D&ate", "Ctrl+D", 0},
    {"rvActionInsertTime1", "&Time", "Ctrl+T", 0},
    {"rvActionInsertPicture1", "&Picture...", "Ctrl+Shift+I", 0},
    {"rvActionInsertFile1", "Text from &File...", "Ctrl+Shift+F", 0},
    {"rvActionInsertHyperlink2", "Hypertext &Link...", "", NoHint},
    {"rvActionTableInsertRowsBelow1", "Insert &Row", "", 0},
    {"rvActionTableInsertColRight1", "Insert &Column", "", 0},
    {"rvActionTableDeleteRows1", "Delete R&ows", "", 0},
    {"rvActionTableDeleteCols1", "Delete &Columns", "", 0},
    {"rvActionTableMergeCells1", "&Merge Cells", "", Disabled},
    {"rvActionTableCellVAlignTop1", " Align &Top", "", Disabled | Checkable},
    {"rvActionTableCellVAlignMiddle1", "Align &Middle", "", Disabled | Checkable},
    {"rvActionTableCellVAlignBottom1", "Align &Bottom", "", Disabled | Checkable},
    {"rvActionTableCellLeftBorder1", "&Left Border", "", Disabled | Checkable},
    {"rvActionTableCellTopBorder1", "&Top Border", "", Disabled | Checkable},
    {"rvActionTableCellRightBorder1", "&Right Border", "", Disabled | Checkable},
    {"rvActionTableCellBottomBorder1", "&Bottom Border", "", Disabled | Checkable},
    {"rvActionTableCellAllBorders1", "&All Borders", "", Disabled},
    {"rvActionTableCellNoBorders1", "&No Borders", "", Disabled},
    {"rvActionTableGrid1", "Show &Grid Lines", "", Checkable | Checked},
    {"rvActionInsertPageBreak1", "&Insert Page Break", "Ctrl+Return", 0},
    {"rvActionRemovePageBreak1", "&Remove Page Break", "", Disabled},
    {"rvActionShowSpecialCharacters1", "&Non-printing Characters", "", Checkable},
    {"rvActionVAlign1", "Text Wrapping...", "", Disabled},
    {"rvActionFonts1", "&Font...", "Ctrl+Alt+F", 0},
    {"rvActionPrint1", "&Print...", "Ctrl+P", NoHint},
    // The module's own commands.
    {"rvActionInsertHyperlink1", "&Hyperlink...", "Ctrl+Shift+H", 0},
    {"rvActionHorizontalLine1", "Horizontal &Line...", "Ctrl+Shift+L", 0},
    {"rvActionParagraph1", "&Paragraph...", "", 0},
    {"rvActionInsertTable1", "Insert &Table...", "Ctrl+Shift+T", 0},
    {"rvActionTableProperties1", "Table &Properties...", "", 0},
    {"rvActionSplitVertically1", "Split &Vertically", "", 0},
    {"rvActionSplitHorizontally1", "Split &Horizontally", "", 0},
    {"rvActionSymbol1", "S&ymbol...", "", 0},
    {"rvActionBackground1", "Back&ground...", "", 0},
    {"rvActionFind1", "&Find...", "Ctrl+F", 0},
    {"rvActionReplace1", "&Replace...", "Ctrl+H", 0},
    {"rvActionFindNext1", "Find &Next", "F3", 0},
    {"rvActionPasteSpecial1", "Paste &Special...", "Ctrl+Alt+V", 0},
    {"rvActionSpellChecking1", "&Spell Checking...", "F7", 0},
    {"rvActionAddDictionary1", "Add Dictionary...", "", 0},
    {"rvActionPrintDescription1", "&Print Description...", "Ctrl+P", 0},
    {"rvActionFontColor1", "Font Color", "", 0},
    {"rvActionHighlight1", "Highlight", "", 0},
    {"rvActionCellColor1", "&Cell Color", "", 0},
    {"rvActionPPSave1", "&Save", "Ctrl+S", 0},
    {"rvActionPPSaveAs1", "Save &As...", "", 0},
    {"rvActionEventToGetRVE1", "rvActionEventToGetRVE1", "", NoHint},
    {"rvActionCheckBox1", "CheckBox", "", NoHint},
    // Plain actions.
    {"ActionRulerLeft1", "Left align", "", NoHint},
    {"ActionRulerCenter1", "Center align", "", NoHint},
    {"ActionRulerRight1", "Right align", "", NoHint},
    {"ActionRulerDecimal1", "Decimal align", "", NoHint},
    {"ActionRulerWordBar1", "Word Bar align", "", NoHint},
    {"ActionRulerDelete1", "Delete", "", NoHint},
    {"ActionPageSetup1", "Pa&ge Setup...", "", 0},
    {"ActionPrintPreview1", "Print Pre&view...", "", 0},
};

// The commands that open a dialog through a launcher.
const char* const kLauncherActions[] = {
    "rvActionInsertHyperlink1", "rvActionHorizontalLine1", "rvActionParagraph1", "rvActionInsertTable1",
    "rvActionTableProperties1", "rvActionSymbol1", "rvActionBackground1", "rvActionPasteSpecial1",
    "rvActionFind1", "rvActionReplace1", "rvActionVAlign1",
};

// The hint of a caption: without "&", a final "..." and leading blanks.
QString HintOf(QString caption)
{
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1String("..."))) caption.chop(3);
    while (caption.startsWith(QLatin1Char(' '))) caption.remove(0, 1);
    return caption;
}

enum class TextMode { Plain, Ellipsis, CaptionOnly };
struct TTextRow
{
    const char* section;
    const char* key;
    const char* action;
    TextMode mode;
};

const TTextRow kActionTexts[] = {
    {"Toolbars", "Print", "rvActionPrint1", TextMode::Ellipsis},
    {"Toolbars", "Find", "rvActionFind1", TextMode::Ellipsis},
    {"Toolbars", "Delete", "ActionRulerDelete1", TextMode::CaptionOnly},
    {"Spelling", "Spell Checking", "rvActionSpellChecking1", TextMode::Ellipsis},
    {"Text Editor Ruler", "Left align", "ActionRulerLeft1", TextMode::CaptionOnly},
    {"Text Editor Ruler", "Center align", "ActionRulerCenter1", TextMode::CaptionOnly},
    {"Text Editor Ruler", "Right align", "ActionRulerRight1", TextMode::CaptionOnly},
    {"Text Editor Ruler", "Decimal align", "ActionRulerDecimal1", TextMode::CaptionOnly},
    {"Text Editor Ruler", "Word Bar align", "ActionRulerWordBar1", TextMode::CaptionOnly},
    {"Text Editor Toolbars", "Save", "rvActionPPSave1", TextMode::Plain},
    {"Text Editor Toolbars", "Save As", "rvActionPPSaveAs1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Page Setup", "ActionPageSetup1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Print Preview", "ActionPrintPreview1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Cut", "rvActionCut1", TextMode::Plain},
    {"Text Editor Toolbars", "Copy", "rvActionCopy1", TextMode::Plain},
    {"Text Editor Toolbars", "Paste", "rvActionPaste1", TextMode::Plain},
    {"Text Editor Toolbars", "Paste Special", "rvActionPasteSpecial1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Select All", "rvActionSelectAll1", TextMode::Plain},
    {"Text Editor Toolbars", "Undo", "rvActionUndo1", TextMode::Plain},
    {"Text Editor Toolbars", "Redo", "rvActionRedo1", TextMode::Plain},
    {"Text Editor Toolbars", "Text from File", "rvActionInsertFile1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Hyperlink", "rvActionInsertHyperlink1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Picture", "rvActionInsertPicture1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Symbol", "rvActionSymbol1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Horizontal Line", "rvActionHorizontalLine1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Checkbox", "rvActionCheckBox1", TextMode::Plain},
    {"Text Editor Toolbars", "Date and Time", "rvActionInsertDateTime1", TextMode::Plain},
    {"Text Editor Toolbars", "Date", "rvActionInsertDate1", TextMode::Plain},
    {"Text Editor Toolbars", "Time", "rvActionInsertTime1", TextMode::Plain},
    {"Text Editor Toolbars", "Insert Page Break", "rvActionInsertPageBreak1", TextMode::Plain},
    {"Text Editor Toolbars", "Remove Page Break", "rvActionRemovePageBreak1", TextMode::Plain},
    {"Text Editor Toolbars", "Paragraph", "rvActionParagraph1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Text Wrapping", "rvActionVAlign1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Font", "rvActionFonts1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Grow Font", "rvActionFontGrowOnePoint1", TextMode::Plain},
    {"Text Editor Toolbars", "Shrink Font", "rvActionFontShrinkOnePoint1", TextMode::Plain},
    {"Text Editor Toolbars", "Character Case", "rvActionCharCase1", TextMode::Plain},
    {"Text Editor Toolbars", "Superscript", "rvActionSuperscript1", TextMode::Plain},
    {"Text Editor Toolbars", "Subscript", "rvActionSubscript1", TextMode::Plain},
    {"Text Editor Toolbars", "Bullets", "rvActionParaBullets1", TextMode::Plain},
    {"Text Editor Toolbars", "Numbering", "rvActionParaNumbering1", TextMode::Plain},
    {"Text Editor Toolbars", "Decrease Indent", "rvActionIndentDec1", TextMode::Plain},
    {"Text Editor Toolbars", "Increase Indent", "rvActionIndentInc1", TextMode::Plain},
    {"Text Editor Toolbars", "Line Spacing", "rvActionLineSpacing100Main", TextMode::Plain},
    {"Text Editor Toolbars", "Background", "rvActionBackground1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Non-printing Characters", "rvActionShowSpecialCharacters1", TextMode::Plain},
    {"Text Editor Toolbars", "Bold", "rvActionFontBold1", TextMode::Plain},
    {"Text Editor Toolbars", "Italic", "rvActionFontItalic1", TextMode::Plain},
    {"Text Editor Toolbars", "Underline", "rvActionFontUnderline1", TextMode::Plain},
    {"Text Editor Toolbars", "Strike out", "rvActionFontStrikeout1", TextMode::Plain},
    {"Text Editor Toolbars", "Font Color", "rvActionFontColor1", TextMode::Plain},
    {"Text Editor Toolbars", "Highlight", "rvActionHighlight1", TextMode::Plain},
    {"Text Editor Toolbars", "Align Left", "rvActionAlignLeft1", TextMode::Plain},
    {"Text Editor Toolbars", "Align Center", "rvActionAlignCenter1", TextMode::Plain},
    {"Text Editor Toolbars", "Align Right", "rvActionAlignRight1", TextMode::Plain},
    {"Text Editor Toolbars", "Justify", "rvActionAlignJustify1", TextMode::Plain},
    {"Text Editor Toolbars", "Insert Table", "rvActionInsertTable1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Insert Row", "rvActionTableInsertRowsBelow1", TextMode::Plain},
    {"Text Editor Toolbars", "Insert Column", "rvActionTableInsertColRight1", TextMode::Plain},
    {"Text Editor Toolbars", "Delete Rows", "rvActionTableDeleteRows1", TextMode::Plain},
    {"Text Editor Toolbars", "Delete Columns", "rvActionTableDeleteCols1", TextMode::Plain},
    {"Text Editor Toolbars", "Merge Cells", "rvActionTableMergeCells1", TextMode::Plain},
    {"Text Editor Toolbars", "Split Vertically", "rvActionSplitVertically1", TextMode::Plain},
    {"Text Editor Toolbars", "Split Horizontally", "rvActionSplitHorizontally1", TextMode::Plain},
    {"Text Editor Toolbars", "Align Top", "rvActionTableCellVAlignTop1", TextMode::Plain},
    {"Text Editor Toolbars", "Align Middle", "rvActionTableCellVAlignMiddle1", TextMode::Plain},
    {"Text Editor Toolbars", "Align Bottom", "rvActionTableCellVAlignBottom1", TextMode::Plain},
    {"Text Editor Toolbars", "Left Border", "rvActionTableCellLeftBorder1", TextMode::Plain},
    {"Text Editor Toolbars", "Top Border", "rvActionTableCellTopBorder1", TextMode::Plain},
    {"Text Editor Toolbars", "Right Border", "rvActionTableCellRightBorder1", TextMode::Plain},
    {"Text Editor Toolbars", "Bottom Border", "rvActionTableCellBottomBorder1", TextMode::Plain},
    {"Text Editor Toolbars", "All Borders", "rvActionTableCellAllBorders1", TextMode::Plain},
    {"Text Editor Toolbars", "No Borders", "rvActionTableCellNoBorders1", TextMode::Plain},
    {"Text Editor Toolbars", "Cell Color", "rvActionCellColor1", TextMode::Plain},
    {"Text Editor Toolbars", "Show Grid Lines", "rvActionTableGrid1", TextMode::Plain},
    {"Text Editor Toolbars", "Table Properties", "rvActionTableProperties1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Find Next", "rvActionFindNext1", TextMode::Plain},
    {"Text Editor Toolbars", "Replace", "rvActionReplace1", TextMode::Ellipsis},
    {"Text Editor Toolbars", "Print Description", "rvActionPrintDescription1", TextMode::Ellipsis},
};

TNoteEditor* EditorOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* editor = qobject_cast<TNoteEditor*>(w)) return editor;
    return nullptr;
}

// True when the selection (or the character at the caret) is one picture or object.
bool SingleObjectAtCaret(const QTextEdit& editor)
{
    QTextCursor c = editor.textCursor();
    int at = -1;
    if (c.hasSelection()) {
        if (c.selectionEnd() - c.selectionStart() != 1) return false;
        at = c.selectionStart();
    } else {
        at = c.position();
        if (editor.document()->characterAt(at) != QChar::ObjectReplacementCharacter) at = c.position() - 1;
    }
    if (at < 0 || editor.document()->characterAt(at) != QChar::ObjectReplacementCharacter) return false;
    QTextCursor o(editor.document());
    o.setPosition(at);
    o.setPosition(at + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat f = o.charFormat();
    return f.isImageFormat() || f.objectType() >= QTextFormat::UserObject;
}

int AnsiCodePage()
{
    const QByteArray name = LanguageFileCodePage();
    QByteArray digits;
    for (const char c : name)
        if (c >= '0' && c <= '9') digits += c;
    const int page = digits.toInt();
    return page > 0 ? page : 1252;
}

} // namespace

QString WithExtension(const QString& fileName, const QString& extension)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (QLatin1Char('.') + suffix == extension) return fileName;
    if (suffix.isEmpty()) return fileName + extension;
    return fileName.left(fileName.size() - suffix.size() - 1) + extension;
}

TRichTextActionsDM::TRichTextActionsDM(QObject* parent) : QObject(parent), m_global(RichTextActionsDM, this)
{
    setObjectName(QStringLiteral("RichTextActionsDM"));
    CreateActions();
    DataModuleCreate();
}

TRichTextActionsDM::~TRichTextActionsDM()
{
    DataModuleDestroy();
    // The savers read this module's checker: once it is gone they have nothing to save.
    RegisterSettingsSaver(TSettingsSaver::Dictionaries, nullptr);
    RegisterSettingsSaver(TSettingsSaver::SpellingOptions, nullptr);
    for (TModuleSettingsSaver which : {TModuleSettingsSaver::AutoSpellCheck, TModuleSettingsSaver::Search,
                                       TModuleSettingsSaver::Print})
        RegisterModuleSettingsSaver(which, nullptr);
}

void TRichTextActionsDM::DataModuleCreate()
{
    LastFontColor = clWindowText;
    LastHighlightColor = 0xFF6633;
    LastCellColor = 0xFF6633;
    SearchSettings.SearchStrings.clear();
    SearchSettings.ReplaceStrings.clear();
    Localize();
    m_localize = std::make_unique<LocalizeRegistration>(TLocalizeSlot::RichTextActions, [this] { Localize(); });

    // Header and footer start as the main window's font; the stored print
    // settings replace what they hold.
    QFont mainFont = QApplication::font();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MainFrm")) mainFont = w->font();
    PrintSettings = TPrintSettings();

    AutomaticSpellChecking = LoadAutoSpellCheck(spellChecker);
    try {
        const QStringList failures = LoadDictionaries(spellChecker);
        // A dictionary that cannot be loaded is left out of the list; say which and why.
        if (!failures.isEmpty()) ShowMessage(failures.join(QStringLiteral("\n")), QString(), TMsgIcon::Warning);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    LoadSpellingOptions(spellChecker);
    try {
        LoadSearchSettings(SearchSettings);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    try {
        LoadPrintSettings(PrintSettings, TFont::FromQFont(mainFont));
    } catch (const std::exception& e) {
        ShowException(e);
    }
    try {
        LoadCustomColors(CustomColors);
        ApplyCustomColorLinesToDialog(CustomColors);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    RegisterSettingsSaver(TSettingsSaver::Dictionaries, [this] { SaveDictionaries(spellChecker); });
    RegisterSettingsSaver(TSettingsSaver::SpellingOptions, [this] { SaveSpellingOptions(spellChecker); });
    // The options dialog's OK writes the switch as it stands, without applying it again.
    RegisterModuleSettingsSaver(TModuleSettingsSaver::AutoSpellCheck, [this] { SaveAutoSpellCheck(spellChecker); });
    RegisterModuleSettingsSaver(TModuleSettingsSaver::Search, [this] { SaveSearchSettings(SearchSettings); });
    RegisterModuleSettingsSaver(TModuleSettingsSaver::Print, [this] { SavePrintSettings(PrintSettings); });

    connect(qApp, &QApplication::focusChanged, this, &TRichTextActionsDM::OnFocusChanged);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TRichTextActionsDM::UpdateActions);
}

void TRichTextActionsDM::DataModuleDestroy()
{
    m_localize.reset();
    // What the dialogs changed in this run is kept for the next; each write
    // stands alone, so one that fails does not stop the others.
    const auto save = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const std::exception& e) {
            ShowException(e);
        }
    };
    save([this] {
        CustomColors = CustomColorLinesFromDialog();
        SaveCustomColors(CustomColors);
    });
    save([this] { SaveSearchSettings(SearchSettings); });
    save([this] { SavePrintSettings(PrintSettings); });
}

QAction* TRichTextActionsDM::Action(const QString& name) const
{
    return m_actions.value(name);
}

QList<QAction*> TRichTextActionsDM::Actions() const
{
    return m_order;
}

void TRichTextActionsDM::SetDialogLauncher(const QString& name, std::function<void(TNoteEditor*)> launcher)
{
    if (launcher)
        m_launchers.insert(name, std::move(launcher));
    else
        m_launchers.remove(name);
    UpdateActions();
}

bool TRichTextActionsDM::HasDialogLauncher(const QString& name) const
{
    return bool(m_launchers.value(name));
}

void TRichTextActionsDM::RunLauncher(const QString& name)
{
    TNoteEditor* editor = FocusedEditor();
    const auto launcher = m_launchers.value(name);
    if (!editor || !launcher) return;
    // The dialog sets ModalActive while it is up; the guard keeps a flag set
    // by someone else (a message box) set afterwards.
    GuardedModal modal;
    launcher(editor);
}

TNoteEditor* TRichTextActionsDM::FocusedEditor() const
{
    if (TNoteEditor* editor = EditorOf(QApplication::focusWidget())) return editor;
    // A click on a bar button may take the focus from the editor; the editor
    // that had it last in the active window stays the one the commands act on.
    // While no window is active (a modal window has just closed and the
    // window manager has not given the activation back yet) it stays too.
    QWidget* active = QApplication::activeWindow();
    if (m_lastEditor && m_lastEditor->isVisible() && (!active || m_lastEditor->window() == active))
        return m_lastEditor;
    return nullptr;
}

TNoteEditor* TRichTextActionsDM::FindFocusedEditor()
{
    CurrentEditor = nullptr;
    CurrentEditor = FocusedEditor();
    return CurrentEditor;
}

void TRichTextActionsDM::ForgetEditor(TNoteEditor* editor)
{
    if (m_connected == editor) ConnectEditor(nullptr);
    if (m_lastEditor == editor) m_lastEditor = nullptr;
    if (CurrentEditor == editor) CurrentEditor = nullptr;
}

void TRichTextActionsDM::OnFocusChanged(QWidget*, QWidget* now)
{
    if (TNoteEditor* editor = EditorOf(now)) {
        m_lastEditor = editor;
        ConnectEditor(editor);
    }
    UpdateActions();
}

void TRichTextActionsDM::ConnectEditor(TNoteEditor* editor)
{
    if (m_connected == editor) return;
    for (const auto& c : m_editorConnections) disconnect(c);
    m_editorConnections.clear();
    m_connected = editor;
    if (!editor) return;
    const auto update = [this] { UpdateActions(); };
    // Qt tells of Undo and Redo coming or going from inside the change that
    // adds the undo step: the table is half changed then and the editor's
    // selection not yet moved with it, so asking for its cells reads cells
    // that are gone, and reading a table makes Qt count its cells again under
    // the running change's feet (rows removed are the wrong ones). Only those
    // two commands follow there; the rest follows once the change is done
    // (textChanged).
    const auto undoRedo = [this] { UpdateUndoRedoActions(); };
    m_editorConnections << connect(editor, &QTextEdit::cursorPositionChanged, this, update)
                        << connect(editor, &QTextEdit::selectionChanged, this, update)
                        << connect(editor, &QTextEdit::currentCharFormatChanged, this, update)
                        << connect(editor, &QTextEdit::undoAvailable, this, undoRedo)
                        << connect(editor, &QTextEdit::redoAvailable, this, undoRedo)
                        << connect(editor, &QTextEdit::copyAvailable, this, update)
                        << connect(editor, &QTextEdit::textChanged, this, update);
}

void TRichTextActionsDM::Connect(const char* name, std::function<void()> handler)
{
    QAction* action = Action(QString::fromLatin1(name));
    Q_ASSERT(action);
    // The command acts in the window of the editor it would work on.
    const auto window = [this]() -> QWidget* {
        TNoteEditor* editor = FocusedEditor();
        if (!editor) editor = m_lastEditor;
        return editor ? editor->window() : nullptr;
    };
    if (action) OnCommand(action, this, window, [handler = std::move(handler)] { handler(); });
}

void TRichTextActionsDM::CreateActions()
{
    for (const TActionRow& row : kActions) {
        auto* action = new QAction(this);
        const QString name = QString::fromLatin1(row.name);
        action->setObjectName(name);
        action->setText(QString::fromLatin1(row.caption));
        if (!(row.flags & NoHint)) {
            action->setToolTip(HintOf(action->text()));
            action->setStatusTip(HintOf(action->text()));
        }
        if (row.shortcut[0]) action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        action->setCheckable(row.flags & Checkable);
        action->setChecked(row.flags & Checked);
        action->setEnabled(!(row.flags & Disabled));
        if (const QIcon icon = FormattingIcon(name); !icon.isNull()) action->setIcon(icon);
        m_actions.insert(name, action);
        m_order << action;
    }
    for (const char* name : kLauncherActions) Action(QString::fromLatin1(name))->setEnabled(false);

    // Every handler acts on the focused editor and does nothing without one.
    const auto on = [this](const char* name, std::function<void(TNoteEditor*)> handler) {
        Connect(name, [this, handler = std::move(handler)] {
            if (TNoteEditor* editor = FocusedEditor()) handler(editor);
            UpdateActions();
        });
    };
    on("rvActionCut1", [](TNoteEditor* e) { e->cut(); });
    on("rvActionCopy1", [](TNoteEditor* e) { e->copy(); });
    on("rvActionPaste1", [](TNoteEditor* e) { e->paste(); });
    on("rvActionSelectAll1", [](TNoteEditor* e) { e->selectAll(); });
    on("rvActionUndo1", [](TNoteEditor* e) { e->undo(); });
    on("rvActionRedo1", [](TNoteEditor* e) { e->redo(); });
    on("rvActionCharCase1", [](TNoteEditor* e) { ChangeCharCase(e); });
    on("rvActionFontBold1", [](TNoteEditor* e) { ToggleChar(e, TCharToggle::Bold); });
    on("rvActionFontItalic1", [](TNoteEditor* e) { ToggleChar(e, TCharToggle::Italic); });
    on("rvActionFontUnderline1", [](TNoteEditor* e) { ToggleChar(e, TCharToggle::Underline); });
    on("rvActionFontStrikeout1", [](TNoteEditor* e) { ToggleChar(e, TCharToggle::StrikeOut); });
    on("rvActionSubscript1", [](TNoteEditor* e) { ToggleChar(e, TCharToggle::Subscript); });
    on("rvActionSuperscript1", [](TNoteEditor* e) { ToggleChar(e, TCharToggle::Superscript); });
    on("rvActionFontGrowOnePoint1", [](TNoteEditor* e) { ChangeFontSize(e, 1); });
    on("rvActionFontShrinkOnePoint1", [](TNoteEditor* e) { ChangeFontSize(e, -1); });
    on("rvActionAlignLeft1", [](TNoteEditor* e) { SetParagraphAlignment(e, Qt::AlignLeft); });
    on("rvActionAlignRight1", [](TNoteEditor* e) { SetParagraphAlignment(e, Qt::AlignRight); });
    on("rvActionAlignCenter1", [](TNoteEditor* e) { SetParagraphAlignment(e, Qt::AlignHCenter); });
    on("rvActionAlignJustify1", [](TNoteEditor* e) { SetParagraphAlignment(e, Qt::AlignJustify); });
    on("rvActionIndentInc1", [](TNoteEditor* e) { ChangeIndent(e, kIndentStep); });
    on("rvActionIndentDec1", [](TNoteEditor* e) { ChangeIndent(e, -kIndentStep); });
    on("rvActionLineSpacing100Main", [](TNoteEditor* e) { SetLineSpacing(e, 100); });
    on("rvActionLineSpacing100", [](TNoteEditor* e) { SetLineSpacing(e, 100); });
    on("rvActionLineSpacing150", [](TNoteEditor* e) { SetLineSpacing(e, 150); });
    on("rvActionLineSpacing200", [](TNoteEditor* e) { SetLineSpacing(e, 200); });
    on("rvActionParaBullets1", [](TNoteEditor* e) { ToggleList(e, false); });
    on("rvActionParaNumbering1", [](TNoteEditor* e) { ToggleList(e, true); });
    on("rvActionInsertDateTime1", [](TNoteEditor* e) { InsertText(e, DateTimeText(QDateTime::currentDateTime())); });
    on("rvActionInsertDate1", [](TNoteEditor* e) { InsertText(e, DateText(QDateTime::currentDateTime())); });
    on("rvActionInsertTime1", [](TNoteEditor* e) { InsertText(e, TimeText(QDateTime::currentDateTime())); });
    on("rvActionInsertPicture1", [](TNoteEditor* e) {
        GuardedModal modal;
        const QString file = PromptOpenFileName(
            e->window(), QString(), QString(),
            FilterText("Pictures") + QStringLiteral(" (*.bmp *.png *.jpg *.jpeg *.gif);;") + FilterText("All files")
                + QStringLiteral(" (*)"));
        QString error;
        if (!file.isEmpty() && !InsertPictureFile(e, file, &error))
            ShowException(std::runtime_error((file + QStringLiteral(": ") + error).toStdString()));
    });
    on("rvActionInsertFile1", [](TNoteEditor* e) {
        GuardedModal modal;
        const QString file = PromptOpenFileName(
            e->window(), QString(), QString(),
            FilterText("RTF Files") + QStringLiteral(" (*.rtf);;") + FilterText("Text Files") + QStringLiteral(" (*.txt);;")
                + FilterText("HTML Files") + QStringLiteral(" (*.htm *.html);;") + FilterText("All files")
                + QStringLiteral(" (*)"));
        QString error;
        if (!file.isEmpty() && !InsertTextFile(e, file, &error))
            ShowException(std::runtime_error((file + QStringLiteral(": ") + error).toStdString()));
    });
    on("rvActionTableInsertRowsBelow1", [](TNoteEditor* e) { InsertRowBelow(e); });
    on("rvActionTableInsertColRight1", [](TNoteEditor* e) { InsertColumnRight(e); });
    on("rvActionTableDeleteRows1", [](TNoteEditor* e) { DeleteSelectedRows(e); });
    on("rvActionTableDeleteCols1", [](TNoteEditor* e) { DeleteSelectedColumns(e); });
    on("rvActionTableMergeCells1", [](TNoteEditor* e) { MergeSelectedCells(e); });
    on("rvActionTableCellVAlignTop1", [](TNoteEditor* e) { SetCellsVerticalAlignment(e, Qt::AlignTop); });
    on("rvActionTableCellVAlignMiddle1", [](TNoteEditor* e) { SetCellsVerticalAlignment(e, Qt::AlignVCenter); });
    on("rvActionTableCellVAlignBottom1", [](TNoteEditor* e) { SetCellsVerticalAlignment(e, Qt::AlignBottom); });
    on("rvActionTableCellLeftBorder1", [](TNoteEditor* e) { ToggleCellsBorder(e, CellLeft); });
    on("rvActionTableCellTopBorder1", [](TNoteEditor* e) { ToggleCellsBorder(e, CellTop); });
    on("rvActionTableCellRightBorder1", [](TNoteEditor* e) { ToggleCellsBorder(e, CellRight); });
    on("rvActionTableCellBottomBorder1", [](TNoteEditor* e) { ToggleCellsBorder(e, CellBottom); });
    on("rvActionTableCellAllBorders1", [](TNoteEditor* e) { SetCellsBorder(e, CellAllBorders); });
    on("rvActionTableCellNoBorders1", [](TNoteEditor* e) { SetCellsBorder(e, 0); });
    on("rvActionTableGrid1", [this](TNoteEditor* e) { e->SetShowGridLines(Action(QStringLiteral("rvActionTableGrid1"))->isChecked()); });
    on("rvActionInsertPageBreak1", [](TNoteEditor* e) { InsertPageBreak(e); });
    on("rvActionRemovePageBreak1", [](TNoteEditor* e) { RemovePageBreak(e); });
    on("rvActionShowSpecialCharacters1", [](TNoteEditor* e) { SetShowSpecialCharacters(e, !ShowsSpecialCharacters(*e)); });
    on("rvActionFonts1", [](TNoteEditor* e) {
        GuardedModal modal;
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, e->currentCharFormat().font(), e->window());
        if (!ok) return;
        QTextCharFormat f;
        f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        e->mergeCurrentCharFormat(f);
    });
    Connect("rvActionPrint1", [this] {
        if (!m_printWindow) return;
        GuardedModal modal;
        m_printWindow->PrintDocument();
    });
    for (const char* name : kLauncherActions) {
        if (QByteArrayView(name) == "rvActionFind1" || QByteArrayView(name) == "rvActionReplace1") continue;
        Connect(name, [this, name] { RunLauncher(QString::fromLatin1(name)); });
    }
    Connect("rvActionFind1", [this] { RunLauncher(QStringLiteral("rvActionFind1")); });
    Connect("rvActionReplace1", [this] { RunLauncher(QStringLiteral("rvActionReplace1")); });
    on("rvActionSplitVertically1", [](TNoteEditor* e) { SplitSelectedCells(e, true); });
    on("rvActionSplitHorizontally1", [](TNoteEditor* e) { SplitSelectedCells(e, false); });
    on("rvActionFindNext1", [this](TNoteEditor* e) {
        if (SearchSettings.LastFindText.isEmpty())
            RunLauncher(QStringLiteral("rvActionFind1"));
        else
            SearchNext(e, SearchSettings.LastFindText);
    });
    on("rvActionSpellChecking1", [this](TNoteEditor* e) {
        GuardedModal modal;
        RunSpellCheck(spellChecker, e, e->window());
    });
    // The main window's own command opens the add-dictionary dialog.
    Connect("rvActionAddDictionary1", [] {});
    on("rvActionPrintDescription1", [this](TNoteEditor* e) {
        if (m_printWindow) {
            {
                GuardedModal modal;
                ShowMessage(MessageText(QStringLiteral("Application message1"),
                                        QStringLiteral("Please close the print preview window.")),
                            ProductName, TMsgIcon::Warning);
            }
            if (QWidget* w = m_printWindow->DocumentWindow()) {
                w->showNormal();
                w->raise();
                w->activateWindow();
            }
            return;
        }
        if (!m_printWindowFactory) return;
        IPrintDocumentWindow* window = m_printWindowFactory();
        if (!window) return;
        SetPrintDocumentWindow(window);
        if (TNoteEditor* target = window->DocumentEditor()) {
            target->clear();
            QString error;
            if (!ReadNoteStream(WriteNoteStream(*e->document()), *target->document(), &error))
                ShowMessage(error, ProductName, TMsgIcon::Error);
            RegisterNoteObjects(*target->document());
            target->document()->clearUndoRedoStacks();
            target->document()->setModified(false);
        }
        window->SetStatusText(ReadyText);
        UpdatePrintDocumentState();
        if (QWidget* w = window->DocumentWindow()) w->show();
    });
    on("rvActionFontColor1", [this](TNoteEditor*) { ApplyFontColor(LastFontColor); });
    on("rvActionHighlight1", [this](TNoteEditor*) { ApplyHighlightColor(LastHighlightColor); });
    on("rvActionCellColor1", [this](TNoteEditor*) {
        // The button that triggered it may carry its colour.
        const QVariant data = Action(QStringLiteral("rvActionCellColor1"))->data();
        ApplyCellColor(data.isValid() ? TColor(data.toInt()) : LastCellColor);
    });
    Connect("rvActionPPSave1", [this] { SaveDocument(); });
    Connect("rvActionPPSaveAs1", [this] { SaveDocumentAs(); });
    Connect("rvActionEventToGetRVE1", [this] { FindFocusedEditor(); });
    on("rvActionCheckBox1", [](TNoteEditor* e) { InsertCheckBox(e); });
    // The ruler commands act on the tab last right-clicked on the first ruler
    // of the focused editor's window; without a ruler nothing happens.
    const auto onRuler = [&on](const char* name, std::function<void(TNoteEditor*, int)> handler) {
        on(name, [handler = std::move(handler)](TNoteEditor* e) {
            TNoteRuler* ruler = FindRuler(e->window());
            if (ruler && ruler->Editor()) handler(ruler->Editor(), ruler->TabUnderMouse());
        });
    };
    onRuler("ActionRulerLeft1", [](TNoteEditor* e, int tab) { SetRulerTabType(e, tab, QTextOption::LeftTab); });
    onRuler("ActionRulerCenter1", [](TNoteEditor* e, int tab) { SetRulerTabType(e, tab, QTextOption::CenterTab); });
    onRuler("ActionRulerRight1", [](TNoteEditor* e, int tab) { SetRulerTabType(e, tab, QTextOption::RightTab); });
    onRuler("ActionRulerDecimal1", [](TNoteEditor* e, int tab) { SetRulerTabType(e, tab, QTextOption::DelimiterTab); });
    onRuler("ActionRulerDelete1", [](TNoteEditor* e, int tab) { RemoveRulerTab(e, tab); });
    Connect("ActionPageSetup1", [this] {
        if (!m_printWindow) return;
        GuardedModal modal;
        m_printWindow->ShowPageSetup();
    });
    Connect("ActionPrintPreview1", [this] {
        if (!m_printWindow) return;
        GuardedModal modal;
        m_printWindow->ShowPrintPreview();
    });
}

void TRichTextActionsDM::UpdateActions()
{
    TNoteEditor* e = FocusedEditor();
    if (e) ConnectEditor(e);
    // The editor may hear of a change after this module does.
    if (e) e->KeepSelectionWhole();
    const bool has = e != nullptr;
    const bool writable = has && !e->isReadOnly();
    const bool selection = has && e->textCursor().hasSelection();
    const bool inTable = writable && TableAtCaret(*e);
    const bool canPaste = writable && e->canPaste();
    const auto set = [this](const char* name, bool enabled, int checked = -1) {
        QAction* a = Action(QString::fromLatin1(name));
        a->setEnabled(enabled);
        if (checked >= 0) a->setChecked(checked);
    };
    const auto launcher = [this](const char* name) { return HasDialogLauncher(QString::fromLatin1(name)); };

    set("rvActionCut1", writable && selection);
    set("rvActionCopy1", selection);
    set("rvActionPaste1", canPaste);
    set("rvActionSelectAll1", has);
    UpdateUndoRedoActions();
    set("rvActionCharCase1", writable);
    set("rvActionFontBold1", writable, has && CharToggleState(*e, TCharToggle::Bold));
    set("rvActionFontItalic1", writable, has && CharToggleState(*e, TCharToggle::Italic));
    set("rvActionFontUnderline1", writable, has && CharToggleState(*e, TCharToggle::Underline));
    set("rvActionFontStrikeout1", writable, has && CharToggleState(*e, TCharToggle::StrikeOut));
    set("rvActionSubscript1", writable, has && CharToggleState(*e, TCharToggle::Subscript));
    set("rvActionSuperscript1", writable, has && CharToggleState(*e, TCharToggle::Superscript));
    set("rvActionFontGrowOnePoint1", writable);
    set("rvActionFontShrinkOnePoint1", writable);
    const Qt::Alignment align = has ? ParagraphAlignment(*e) : Qt::AlignLeft;
    set("rvActionAlignLeft1", writable, align == Qt::AlignLeft);
    set("rvActionAlignRight1", writable, align == Qt::AlignRight);
    set("rvActionAlignCenter1", writable, align == Qt::AlignHCenter);
    set("rvActionAlignJustify1", writable, align == Qt::AlignJustify);
    set("rvActionIndentInc1", writable);
    set("rvActionIndentDec1", writable);
    const int spacing = has ? LineSpacingPercent(*e) : 100;
    set("rvActionLineSpacing100Main", writable, spacing == 100);
    set("rvActionLineSpacing100", writable, spacing == 100);
    set("rvActionLineSpacing150", writable, spacing == 150);
    set("rvActionLineSpacing200", writable, spacing == 200);
    set("rvActionParaBullets1", writable, has && InListOfStyle(*e, false));
    set("rvActionParaNumbering1", writable, has && InListOfStyle(*e, true));
    for (const char* name : {"rvActionInsertDateTime1", "rvActionInsertDate1", "rvActionInsertTime1",
                             "rvActionInsertPicture1", "rvActionInsertFile1", "rvActionInsertPageBreak1",
                             "rvActionFonts1", "rvActionCheckBox1", "rvActionFontColor1", "rvActionHighlight1"})
        set(name, writable);
    set("rvActionInsertHyperlink2", writable);
    for (const char* name : {"rvActionTableInsertRowsBelow1", "rvActionTableInsertColRight1",
                             "rvActionTableDeleteRows1", "rvActionTableDeleteCols1", "rvActionTableCellAllBorders1",
                             "rvActionTableCellNoBorders1", "rvActionSplitVertically1", "rvActionSplitHorizontally1",
                             "rvActionCellColor1"})
        set(name, inTable);
    set("rvActionTableMergeCells1", inTable && CanMergeCells(*e));
    const Qt::Alignment valign = inTable ? CellVerticalAlignment(*e) : Qt::AlignTop;
    set("rvActionTableCellVAlignTop1", inTable, inTable && valign == Qt::AlignTop);
    set("rvActionTableCellVAlignMiddle1", inTable, inTable && valign == Qt::AlignVCenter);
    set("rvActionTableCellVAlignBottom1", inTable, inTable && valign == Qt::AlignBottom);
    set("rvActionTableCellLeftBorder1", inTable, inTable && CellsHaveBorder(*e, CellLeft));
    set("rvActionTableCellTopBorder1", inTable, inTable && CellsHaveBorder(*e, CellTop));
    set("rvActionTableCellRightBorder1", inTable, inTable && CellsHaveBorder(*e, CellRight));
    set("rvActionTableCellBottomBorder1", inTable, inTable && CellsHaveBorder(*e, CellBottom));
    set("rvActionTableGrid1", has, has ? int(e->ShowGridLines()) : -1);
    set("rvActionRemovePageBreak1", writable && HasPageBreakAtCaret(*e));
    set("rvActionShowSpecialCharacters1", has, has && ShowsSpecialCharacters(*e));
    set("rvActionVAlign1", writable && launcher("rvActionVAlign1") && SingleObjectAtCaret(*e));

    for (const char* name : {"rvActionInsertHyperlink1", "rvActionHorizontalLine1", "rvActionInsertTable1",
                             "rvActionSymbol1", "rvActionParagraph1", "rvActionBackground1"})
        set(name, writable && launcher(name));
    set("rvActionTableProperties1", inTable && launcher("rvActionTableProperties1"));
    set("rvActionPasteSpecial1", canPaste && launcher("rvActionPasteSpecial1"));
    set("rvActionFind1", has && launcher("rvActionFind1"));
    set("rvActionReplace1", writable && launcher("rvActionReplace1"));
    set("rvActionFindNext1", has);
    set("rvActionSpellChecking1", writable);
    set("rvActionPrintDescription1", has && (m_printWindow || m_printWindowFactory));
    for (const char* name : {"ActionRulerLeft1", "ActionRulerCenter1", "ActionRulerRight1", "ActionRulerDecimal1",
                             "ActionRulerDelete1"})
        set(name, writable && e->RulerTabIndex >= 0 &&
                      e->RulerTabIndex < e->textCursor().blockFormat().tabPositions().size());
    // Qt's paragraphs have no bar tabs.
    set("ActionRulerWordBar1", false);
    UpdatePrintDocumentState();
}

void TRichTextActionsDM::UpdateUndoRedoActions()
{
    const TNoteEditor* e = FocusedEditor();
    const bool writable = e && !e->isReadOnly();
    Action(QStringLiteral("rvActionUndo1"))->setEnabled(writable && e->document()->isUndoAvailable());
    Action(QStringLiteral("rvActionRedo1"))->setEnabled(writable && e->document()->isRedoAvailable());
}

void TRichTextActionsDM::UpdatePrintDocumentState()
{
    TNoteEditor* doc = m_printWindow ? m_printWindow->DocumentEditor() : nullptr;
    const bool modified = doc && doc->document()->isModified();
    Action(QStringLiteral("rvActionPPSave1"))->setEnabled(doc && (m_printWindow->DocumentFileName.isEmpty() || modified));
    Action(QStringLiteral("rvActionPPSaveAs1"))->setEnabled(doc != nullptr);
    Action(QStringLiteral("rvActionPrint1"))->setEnabled(doc != nullptr);
    Action(QStringLiteral("ActionPageSetup1"))->setEnabled(m_printWindow != nullptr);
    Action(QStringLiteral("ActionPrintPreview1"))->setEnabled(doc != nullptr);
    if (m_printWindow) m_printWindow->SetStatusText(modified ? ModifiedText : ReadyText);
}

void TRichTextActionsDM::SetPrintDocumentWindow(IPrintDocumentWindow* window)
{
    if (m_printWindow == window) return;
    disconnect(m_printDocumentConnection);
    m_printWindow = window;
    if (window && window->DocumentEditor())
        m_printDocumentConnection = connect(window->DocumentEditor()->document(), &QTextDocument::modificationChanged,
                                            this, [this] { UpdatePrintDocumentState(); });
    UpdateActions();
}

void TRichTextActionsDM::SetPrintDocumentWindowFactory(std::function<IPrintDocumentWindow*()> create)
{
    m_printWindowFactory = std::move(create);
    UpdateActions();
}

TNotePageSetup TRichTextActionsDM::NotePageSetup() const
{
    TNotePageSetup setup;
    const TPrintSettings& p = PrintSettings;
    setup.Page.setMargins(QMarginsF(p.LeftMarginMM, p.TopMarginMM, p.RightMarginMM, p.BottomMarginMM));
    setup.HeaderOffset = 10;
    setup.Header = {p.HeaderText, p.HeaderFont.ToQFont(), p.HeaderAlignment, p.PrintHeader};
    setup.Footer = {p.FooterText, p.FooterFont.ToQFont(), p.FooterAlignment, p.PrintFooter};
    return setup;
}

bool TRichTextActionsDM::PrintNote(const QTextDocument& doc, QPrinter& printer, QString* error) const
{
    printer.setDocName(ProductName);
    return TNotePaginator(doc, NotePageSetup()).Print(printer, error);
}

void TRichTextActionsDM::Localize()
{
    UntitledText = QStringLiteral("Untitled");
    ReadyText = QStringLiteral("Ready");
    ModifiedText = QStringLiteral("Modified");
    PrintPreviewText = QStringLiteral("Print Preview");
    LinkHintText = QStringLiteral("CTRL + Click to follow link");
    if (!LanguageFile()) return;
    UntitledText = TranslateRaw(QStringLiteral("Common"), QStringLiteral("Untitled"), UntitledText);
    ReadyText = TranslateRaw(QStringLiteral("Common"), QStringLiteral("Ready"), ReadyText);
    ModifiedText = TranslateRaw(QStringLiteral("Common"), QStringLiteral("Modified"), ModifiedText);
    PrintPreviewText = TranslateRaw(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Print Preview"), PrintPreviewText);
    LinkHintText = TranslateRaw(QStringLiteral("Hyperlinks"), QStringLiteral("Text Editor Hint"), LinkHintText);
    for (const TTextRow& row : kActionTexts) {
        QAction* action = Action(QString::fromLatin1(row.action));
        if (!action) continue;
        const QString key = QString::fromLatin1(row.key);
        const QString text = TranslateRaw(QString::fromLatin1(row.section), key, key);
        if (row.mode == TextMode::CaptionOnly) {
            action->setText(text);
            continue;
        }
        action->setToolTip(text);
        action->setStatusTip(text);
        action->setText(row.mode == TextMode::Ellipsis ? EnsureEllipsis(text) : text);
    }
}

bool TRichTextActionsDM::SearchNext(QTextEdit* editor, const QString& text)
{
    if (!editor || text.isEmpty()) return false;
    QTextDocument::FindFlags flags;
    if (SearchSettings.CaseSensitive) flags |= QTextDocument::FindCaseSensitively;
    if (SearchSettings.WholeWords) flags |= QTextDocument::FindWholeWords;
    QTextCursor from = editor->textCursor();
    from.setPosition(from.selectionEnd());
    const QTextCursor found = editor->document()->find(text, from, flags);
    if (!found.isNull()) {
        editor->setTextCursor(found);
        return true;
    }
    GuardedModal modal;
    ShowMessage(MessageText(QStringLiteral("Application message3"), QStringLiteral("The search text was not found.")),
                ProductName, TMsgIcon::Information, mbOK, editor->window());
    return false;
}

bool TRichTextActionsDM::SaveDocument()
{
    if (!m_printWindow || !m_printWindow->DocumentEditor()) return false;
    if (m_printWindow->DocumentFileName.isEmpty()) return SaveDocumentAs();
    QTextDocument* doc = m_printWindow->DocumentEditor()->document();
    const int format = m_printWindow->DocumentFormat;
    if (format < 1 || format > 4) return SaveDocumentAs();
    NoteSaveOptions options;
    options.codePage = AnsiCodePage();
    QString error;
    if (!SaveNote(*doc, m_printWindow->DocumentFileName, NoteFileFormat(format), options, &error)) {
        // The document keeps its changes, so nothing is lost by a failed write.
        GuardedModal modal;
        ShowException(std::runtime_error((m_printWindow->DocumentFileName + QStringLiteral(": ") + error).toStdString()));
        UpdatePrintDocumentState();
        return false;
    }
    doc->setModified(false);
    UpdatePrintDocumentState();
    emit DocumentSaveStateChanged();
    return true;
}

bool TRichTextActionsDM::SaveDocumentAs()
{
    if (!m_printWindow || !m_printWindow->DocumentEditor()) return false;
    QString fileName;
    int filterIndex = 1;
    {
        GuardedModal modal;
        const QString filter = QStringLiteral(
            "RTF Files (*.rtf);;HTML Files (*.htm);;Text Files (*.txt);;Text Files - Unicode (*.txt)");
        const QString chosen =
            PromptSaveFileName(m_printWindow->DocumentWindow(), QString(), UntitledText, filter, &filterIndex);
        if (!chosen.isEmpty()) {
            if (filterIndex < 1 || filterIndex > 4) filterIndex = 1;
            const QString extension = filterIndex == 1   ? QStringLiteral(".rtf")
                                      : filterIndex == 2 ? QStringLiteral(".htm")
                                                         : QStringLiteral(".txt");
            fileName = WithExtension(chosen, extension);
        }
    }
    if (fileName.isEmpty()) return false;
    m_printWindow->DocumentFileName = fileName;
    m_printWindow->DocumentFormat = filterIndex;
    if (QWidget* w = m_printWindow->DocumentWindow())
        w->setWindowTitle(QFileInfo(fileName).fileName() + QStringLiteral(" - ") + PrintPreviewText);
    return SaveDocument();
}

void TRichTextActionsDM::ApplyFontColor(TColor color)
{
    if (TNoteEditor* e = FocusedEditor()) ::ApplyFontColor(e, color);
}

void TRichTextActionsDM::ApplyHighlightColor(TColor color)
{
    if (TNoteEditor* e = FocusedEditor()) ::ApplyHighlightColor(e, color);
}

void TRichTextActionsDM::ApplyCellColor(TColor color)
{
    if (TNoteEditor* e = FocusedEditor()) SetSelectedCellsColor(e, color);
}
