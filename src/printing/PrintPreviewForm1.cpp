/*
 * Holds a note document in an editor window where it can be changed, saved in one of four formats,
 * previewed and printed. A caller creates the window, fills its document and then calls
 * FinishFilling, which marks the content as unmodified and shows it. From there the document's
 * modified flag drives the status text, the Save command and the question on closing. Save and
 * SaveAs call each other: a missing name or format leads to SaveAs, which sets both and returns to
 * Save. Page count, preview and printing each take the page setup afresh from the shared print
 * settings.
 */
#include "printing/PrintPreviewForm1.h"

#include "app/frame/ModalActive.h"
#include "app/frame/StandardException.h"
#include "app/helpers/Shared_functions.h"
#include "app/language/Localization_functions.h"
#include "platform/notes/NoteStream.h"
#include "platform/ui/MessageBox.h"
#include "printing/PageSetupForm.h"
#include "printing/PagePreviewForm.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "store/EntryStoreContext.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QToolBar>

// Set by the constructor and cleared when the window closes or is destroyed, so it is non-null
// even while a new window is still being filled and not yet shown.
TPrintPreviewFrm1* PrintPreviewFrm1 = nullptr;
// When set, SaveAs calls this in place of the file dialog. It gets the window and the suggested
// name and returns the chosen name with the kind counted from 1; an empty name means cancelled.
std::function<std::pair<QString, int>(QWidget*, const QString&)> TPrintPreviewFrm1::SaveDialogHook;

namespace {

QString printPreviewText()
{
    return TranslateRaw(QStringLiteral("Text Editor Toolbars"), QStringLiteral("Print Preview"),
                        QStringLiteral("Print Preview"));
}
QString readyText() { return TranslateRaw(QStringLiteral("Common"), QStringLiteral("Ready"), QStringLiteral("Ready")); }
QString modifiedText()
{
    return TranslateRaw(QStringLiteral("Common"), QStringLiteral("Modified"), QStringLiteral("Modified"));
}

// The position plus one is kept as DocumentFormat and cast to NoteFileFormat, so another order
// here would write another format than the one the user picked.
const char* const SaveFilters[4] = {"RTF Files (*.rtf)", "HTML Files (*.htm)", "Text Files (*.txt)",
                                    "Text Files - Unicode (*.txt)"};
// Runs parallel to SaveFilters. Two kinds share ".txt", so the format cannot be told from a file
// name and has to be remembered in DocumentFormat.
const char* const SaveExtensions[4] = {".rtf", ".htm", ".txt", ".txt"};

// The shared editing commands of the rich-text module, by menu; names the
// module does not have (yet) are left out.
struct TMenuPlan
{
    const char* title;
    std::initializer_list<const char*> actions; // "-" is a separator
};
// The order of the menus matters: Localize sets their captions by position, with File at 0 and
// these five at 1 to 5.
const TMenuPlan MenuPlan[] = {
    {"&Edit",
     {"rvActionUndo1", "rvActionRedo1", "-", "rvActionCut1", "rvActionCopy1", "rvActionPaste1",
      "rvActionPasteSpecial1", "-", "rvActionSelectAll1"}},
    {"&Insert",
     {"rvActionInsertFile1", "rvActionInsertHyperlink1", "rvActionInsertPicture1", "rvActionSymbol1",
      "rvActionHorizontalLine1", "-", "rvActionInsertDateTime1", "rvActionInsertDate1", "rvActionInsertTime1", "-",
      "rvActionInsertPageBreak1", "rvActionRemovePageBreak1"}},
    {"F&ormat",
     {"rvActionParagraph1", "rvActionTextWrapping1", "rvActionFonts1", "rvActionFontGrowOnePoint1",
      "rvActionFontShrinkOnePoint1", "rvActionCharCase1", "rvActionSuperscript1", "rvActionSubscript1", "-",
      "rvActionFontBold1", "rvActionFontItalic1", "rvActionFontUnderline1", "rvActionFontStrikeout1", "-",
      "rvActionAlignLeft1", "rvActionAlignCenter1", "rvActionAlignRight1", "rvActionAlignJustify1", "-",
      "rvActionParaBullets1", "rvActionParaNumbering1", "rvActionIndentDec1", "rvActionIndentInc1",
      "rvActionLineSpacing100", "rvActionLineSpacing150", "rvActionLineSpacing200", "-", "rvActionBackground1",
      "rvActionShowSpecialCharacters1"}},
    {"T&able",
     {"rvActionInsertTable1", "rvActionTableInsertRowsBelow1", "rvActionTableInsertColRight1",
      "rvActionTableDeleteRows1", "rvActionTableDeleteCols1", "rvActionTableMergeCells1",
      "rvActionSplitVertically1", "rvActionSplitHorizontally1", "rvActionTableCellVAlignTop1",
      "rvActionTableCellVAlignMiddle1", "rvActionTableCellVAlignBottom1", "rvActionTableCellLeftBorder1",
      "rvActionTableCellTopBorder1", "rvActionTableCellRightBorder1", "rvActionTableCellBottomBorder1",
      "rvActionTableCellAllBorders1", "rvActionTableCellNoBorders1", "rvActionCellColor1", "rvActionTableGrid1",
      "rvActionTableProperties1"}},
    {"&Tools", {"rvActionSpellChecking1", "-", "rvActionFind1", "rvActionFindNext1", "rvActionReplace1"}},
};

} // namespace

// The module is told of the window only after FormCreate, when the editor and menus exist.
TPrintPreviewFrm1::TPrintPreviewFrm1(QWidget* parent) : QMainWindow(parent)
{
    PrintPreviewFrm1 = this;
    FormCreate();
    if (RichTextActionsDM) RichTextActionsDM->SetPrintDocumentWindow(this);
}

// Each pointer is cleared only if it still names this window. A closed window is deleted later,
// and a new one may have registered itself in the meantime.
TPrintPreviewFrm1::~TPrintPreviewFrm1()
{
    if (RichTextActionsDM && RichTextActionsDM->PrintDocumentWindow() == this)
        RichTextActionsDM->SetPrintDocumentWindow(nullptr);
    if (PrintPreviewFrm1 == this) PrintPreviewFrm1 = nullptr;
}

// The text stays only until the next change of the modified flag, save, Localize or FinishFilling
// writes its own.
void TPrintPreviewFrm1::SetStatusText(const QString& text) { m_stateLabel->setText(text); }

// The order counts: the editor and the status label must exist before Localize, which reads the
// document's state and writes menus and label, and so comes last.
void TPrintPreviewFrm1::FormCreate()
{
    setObjectName(QStringLiteral("PrintPreviewFrm1"));
    // An accepted close also deletes the window, so it must be created with new, and pointers to
    // it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(600, 400);
    resize(800, 600);

    m_editor = new TNoteEditor(this);
    m_editor->setObjectName(QStringLiteral("cxRichViewEdit1"));
    m_editor->setLineWrapMode(QTextEdit::WidgetWidth);
    m_editor->document()->setDocumentMargin(5);
    setCentralWidget(m_editor);
    // The handler uses m_save and m_stateLabel, which are created further down, so nothing before
    // the end of buildMenus may change the document's modified flag.
    connect(m_editor->document(), &QTextDocument::modificationChanged, this,
            [this](bool) { RichViewEdit1Change(); });

    m_stateLabel = new QLabel;
    m_stateLabel->setObjectName(QStringLiteral("dxStatusBar1Panel0"));
    m_keysLabel = new QLabel;
    statusBar()->setObjectName(QStringLiteral("dxStatusBar1"));
    statusBar()->addWidget(m_stateLabel, 1);
    statusBar()->addPermanentWidget(m_keysLabel);

    buildMenus();
    // Centres within the area left free by task bars. With a free area of 1920 x 1040 at 0,0 the
    // 800 x 600 window goes to (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220; the area's own
    // left and top are added for screens where it does not start at 0,0.
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    Localize();
}

// The File commands belong to this window; the other menus show the module's own action objects,
// so their state is shared with every place that shows them. buildRibbon looks the File commands
// up by object name, so those names must not change on one side only.
void TPrintPreviewFrm1::buildMenus()
{
    const QStyle* st = style();
    auto* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_save = file->addAction(st->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&Save"));
    m_save->setObjectName(QStringLiteral("rvActionPPSave1"));
    m_save->setShortcut(QKeySequence::Save);
    auto* saveAs = file->addAction(QStringLiteral("Save &As..."));
    saveAs->setObjectName(QStringLiteral("rvActionPPSaveAs1"));
    file->addSeparator();
    auto* pageSetup = file->addAction(st->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Pa&ge Setup..."));
    pageSetup->setObjectName(QStringLiteral("ActionPageSetup1"));
    auto* preview = file->addAction(st->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Print Pre&view..."));
    preview->setObjectName(QStringLiteral("ActionPrintPreview1"));
    auto* print = file->addAction(st->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&Print..."));
    print->setObjectName(QStringLiteral("dxBarButtonPrint"));
    print->setShortcut(QKeySequence::Print);
    file->addSeparator();
    auto* close = file->addAction(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("dxBarButtonClose"));

    connect(m_save, &QAction::triggered, this, [this] { Save(); });
    connect(saveAs, &QAction::triggered, this, [this] { SaveAs(); });
    connect(pageSetup, &QAction::triggered, this, &TPrintPreviewFrm1::ShowPageSetup);
    connect(preview, &QAction::triggered, this, &TPrintPreviewFrm1::ShowPrintPreview);
    connect(print, &QAction::triggered, this, [this] { PrintWithDialog(); });
    // Goes through closeEvent, so the question about unsaved changes is asked here too.
    connect(close, &QAction::triggered, this, &QWidget::close);

    auto* standard = addToolBar(QStringLiteral("Standard"));
    standard->setObjectName(QStringLiteral("dxBarManagerRTFBar1"));
    standard->addActions({m_save, pageSetup, preview, print});

    for (const TMenuPlan& plan : MenuPlan) {
        QMenu* menu = menuBar()->addMenu(QLatin1String(plan.title));
        bool separatorPending = false;
        for (const char* name : plan.actions) {
            if (QLatin1String(name) == QLatin1String("-")) {
                // A separator is only noted here and added before the next action that is found.
                // If Undo and Redo are both missing, the Edit menu is still empty at the first "-"
                // and starts with Cut; a separator with nothing after it is never added.
                separatorPending = !menu->isEmpty();
                continue;
            }
            QAction* action = RichTextActionsDM ? RichTextActionsDM->Action(QLatin1String(name)) : nullptr;
            if (!action) continue;
            if (separatorPending) menu->addSeparator();
            separatorPending = false;
            menu->addAction(action);
        }
        // Hidden rather than removed, so that the later menus keep the positions Localize counts
        // on.
        if (menu->isEmpty()) menu->menuAction()->setVisible(false);
    }
}

TNoteDocument* TPrintPreviewFrm1::Document() const { return m_editor->NoteDocument(); }

// Call this last, after the document is filled. Label and Save are set directly because clearing
// the modified flag sends no signal when it was already clear.
void TPrintPreviewFrm1::FinishFilling()
{
    Document()->setModified(false);
    m_stateLabel->setText(readyText());
    m_save->setEnabled(true); // never saved: Save asks for a name
    m_editor->moveCursor(QTextCursor::Start);
    show();
}

QString TPrintPreviewFrm1::StatusText() const { return m_stateLabel->text(); }

// Save is disabled only for a document that has a name and no changes; one without a name can be
// saved at any time.
void TPrintPreviewFrm1::RichViewEdit1Change()
{
    const bool modified = Document()->isModified();
    m_save->setEnabled(DocumentFileName.isEmpty() || modified);
    m_stateLabel->setText(modified ? modifiedText() : readyText());
}

// A document saved as "List.rtf" gives "List.rtf - Print Preview", without the folder; an unnamed
// one gives the second part alone.
void TPrintPreviewFrm1::updateCaption()
{
    if (DocumentFileName.isEmpty())
        setWindowTitle(printPreviewText());
    else
        setWindowTitle(QFileInfo(DocumentFileName).fileName() + QStringLiteral(" - ") + printPreviewText());
}

// Without a language file the built-in menu titles stay. It may run again later, and then replaces
// the status text with the one that fits the modified flag.
void TPrintPreviewFrm1::Localize()
{
    updateCaption();
    if (!LanguageFile()) return;
    auto raw = [](const char* section, const char* key) {
        return TranslateRaw(QLatin1String(section), QLatin1String(key), QLatin1String(key));
    };
    const QList<QAction*> menus = menuBar()->actions();
    const char* keys[] = {"File", "Edit", "Insert", "Format", "Table", "Tools"};
    for (int i = 0; i < menus.size() && i < 6; ++i) menus[i]->setText(raw("Text Editor Toolbars", keys[i]));
    m_stateLabel->setText(Document()->isModified() ? modifiedText() : readyText());
}

TNotePageSetup TPrintPreviewFrm1::PageSetup() const { return NotePageSetupFrom(SharedPrintSettings()); }

// Paginates the whole document again on each call and does not read m_pageCount.
int TPrintPreviewFrm1::PageCount() const
{
    const TNotePaginator pages(*Document(), PageSetup());
    return pages.PageCount();
}

// Stores a snapshot: later edits or another page setup do not change m_pageCount until this is
// called again.
void TPrintPreviewFrm1::Repaginate() { m_pageCount = PageCount(); }

// When writing fails, the error is shown and the modified flag stays as it was, so changes not yet
// saved still raise the question on closing.
bool TPrintPreviewFrm1::SaveTo(const QString& fileName, NoteFileFormat format)
{
    QString error;
    if (!SaveNote(*Document(), fileName, format, {}, &error)) {
        ShowException(std::runtime_error(error.toStdString()));
        return false;
    }
    Document()->setModified(false);
    // Called directly because an unmodified document sends no signal above. After a first SaveAs
    // without edits, Save would otherwise stay enabled although the document now has a name.
    RichViewEdit1Change();
    return true;
}

// The round trip with SaveAs ends, since SaveAs comes back only with a name that is not empty and
// a format from 1 to 4.
bool TPrintPreviewFrm1::Save()
{
    if (DocumentFileName.isEmpty() || DocumentFormat < 1 || DocumentFormat > 4) return SaveAs();
    return SaveTo(DocumentFileName, NoteFileFormat(DocumentFormat));
}

bool TPrintPreviewFrm1::SaveAs()
{
    const QString suggested = EntryUntitledText();
    std::pair<QString, int> answer;
    {
        // The guard covers the dialog alone and is gone before the file is written or an error is
        // shown.
        GuardedModal modal;
        if (SaveDialogHook) {
            answer = SaveDialogHook(this, suggested);
        } else {
            QStringList filters;
            for (const char* f : SaveFilters) filters << QLatin1String(f);
            QString selected = filters.first();
            const QString name =
                QFileDialog::getSaveFileName(this, QString(), suggested, filters.join(QStringLiteral(";;")), &selected);
            // Turns the list position into the kind counted from 1: HTML at position 1 becomes 2.
            // A filter that is not found gives -1 + 1 = 0, which the clamp below turns into 1,
            // RTF.
            answer = {name, int(filters.indexOf(selected)) + 1};
        }
    }
    if (answer.first.isEmpty()) return false;
    // Keeps the array index below and the later cast in range, whatever the hook returns.
    const int index = std::clamp(answer.second, 1, 4);
    QString name = answer.first;
    // An extension that does not fit the chosen kind is replaced.
    const QString wanted = QLatin1String(SaveExtensions[index - 1]);
    // With kind 2, "report.html" does not end in ".htm", so its suffix and dot, five characters,
    // are cut and it becomes "report.htm". A name without a suffix just gets the extension, and
    // "LIST.RTF" passes as RTF unchanged because case is ignored.
    if (!name.endsWith(wanted, Qt::CaseInsensitive)) {
        const QFileInfo info(name);
        const QString suffix = info.suffix();
        if (!suffix.isEmpty()) name.chop(suffix.size() + 1);
        name += wanted;
    }
    // Name and format must be set before Save is called, as Save reads both and would otherwise
    // come back here.
    DocumentFileName = name;
    DocumentFormat = index;
    updateCaption();
    return Save();
}

void TPrintPreviewFrm1::ShowPageSetup() { ShowPageSetupDialog(this); }

// The leading :: is needed: inside the class the plain name means this method, not the free
// function.
void TPrintPreviewFrm1::ShowPrintPreview() { ::ShowPrintPreview(this, *Document(), PageSetup()); }

// Prints without asking, on the printer as the caller has set it up.
bool TPrintPreviewFrm1::PrintOn(QPrinter& printer, QString* error)
{
    printer.setDocName(ProductName);
    const TNotePaginator pages(*Document(), PageSetup());
    return pages.Print(printer, error);
}

// False means cancelled or failed; only a failure shows a message. The dialog works on the shared
// printer itself, so the choices made there stay with it.
bool TPrintPreviewFrm1::PrintWithDialog()
{
    QPrinter& printer = SharedPrinter();
    {
        GuardedModal modal;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    QString error;
    if (!PrintOn(printer, &error)) {
        ShowException(std::runtime_error(error.toStdString()));
        return false;
    }
    return true;
}

void TPrintPreviewFrm1::closeEvent(QCloseEvent* event)
{
    // A document never saved closes without a question: it was made by the
    // program and can be made again.
    if (Document()->isModified() && !DocumentFileName.isEmpty()) {
        const int answer =
            ShowMessage(MessageText(QStringLiteral("Print message2"),
                                    QStringLiteral("The document was modified. Save changes?")),
                        ProductName, TMsgIcon::Question, mbYesNoCancel, this);
        // Yes lets the window close only if the save succeeded and left the document unmodified; a
        // failed save keeps it open with its content. No falls through and drops the changes.
        if (answer == mrCancel || (answer == mrYes && (!Save() || Document()->isModified()))) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Cleared here and not only in the destructor, which runs later: until then
    // RefuseWhilePrintWindowOpen would still take the closed window for an open one.
    if (PrintPreviewFrm1 == this) PrintPreviewFrm1 = nullptr;
}

void TPrintPreviewFrm1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        OpenHelp(13);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// True tells the caller to stop, after the user has been told and the window brought back into
// view.
bool RefuseWhilePrintWindowOpen()
{
    if (!PrintPreviewFrm1) return false;
    {
        PlainModal modal;
        ShowMessage(MessageText(QStringLiteral("Application message1"),
                                QStringLiteral("Please close the print preview window.")),
                    ProductName, TMsgIcon::Warning, mbOK);
    }
    PrintPreviewFrm1->setWindowState(PrintPreviewFrm1->windowState() & ~Qt::WindowMinimized);
    // Also takes a maximized window back to its normal size.
    PrintPreviewFrm1->showNormal();
    return true;
}

// The window deletes itself once it is closed; a caller that gives up before showing it must
// delete it, as PrintRecordsList does.
TPrintPreviewFrm1* CreatePrintPreviewWindow() { return new TPrintPreviewFrm1(nullptr); }

// Returns false, with nothing created, when a print window is already open. The window gets a
// copy, so edits made there do not reach the given document.
bool ShowDocumentInPrintWindow(const QTextDocument& doc)
{
    if (RefuseWhilePrintWindowOpen()) return false;
    TPrintPreviewFrm1* window = CreatePrintPreviewWindow();
    // Through the stored form, so pictures, check boxes and every format the
    // note carries arrive whole.
    QString error;
    // If the stored form cannot be read back, the window still opens with the bare text, without
    // formats or pictures, and the error is not shown.
    if (!ReadNoteStream(WriteNoteStream(doc), *window->Document(), &error)) {
        window->Document()->setPlainText(doc.toPlainText());
    }
    RegisterNoteObjects(*window->Document());
    window->FinishFilling();
    return true;
}
