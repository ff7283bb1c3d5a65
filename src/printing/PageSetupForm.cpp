/*
 * Edits how printed documents are laid out and gives printing code one shared set of page settings
 * and one shared printer. The dialog copies the settings into its controls and working fonts when
 * it is built, and writes them back, saves them and repaginates only on OK. Paper goes another
 * way: the printer dialog changes the shared printer directly. NotePageSetupFrom joins the two
 * into the paginator's page values. ShowPageSetupDialog runs one dialog at a time, deletes it
 * afterwards and then refreshes an open page preview. The constructor must load the values and
 * translate the texts before it sizes the window.
 */
#include "printing/PageSetupForm.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/DialogRows.h"
#include "app/helpers/SharedFunctions.h"
#include "app/helpers/WindowPlacement.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/ui/CommandGuard.h"
#include "printing/PagePreviewForm.h"
#include "printing/PrintDocumentWindow.h"
#include "richtext/FormattingIcons.h"
#include "richtext/RichTextActions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The one dialog in existence, or null. The constructor sets it and the destructor clears it;
// ShowPageSetupDialog reads it to find a dialog that is already there.
TPageSetupFrm* PageSetupFrm = nullptr;
std::function<std::optional<QFont>(QWidget*, const QFont&)> TPageSetupFrm::FontDialogHook;
std::function<bool(QWidget*, QPrinter&)> TPageSetupFrm::PaperDialogHook;

namespace {

// Fallback store for the time when there is no rich-text module. It starts empty, which is how
// SharedPrintSettings knows that nothing has been loaded yet.
std::optional<TPrintSettings>& sharedSettings()
{
    static std::optional<TPrintSettings> settings;
    return settings;
}

// These strings are the values kept in the settings, and they also form part of the buttons'
// object names. Their order is the second index of m_align, so changing a word or its place
// affects stored settings as well as the look.
const char* const AlignmentNames[3] = {"Left", "Center", "Right"};

} // namespace

// Fetch the reference anew for each use instead of keeping it: once the rich-text module exists
// the settings come from there, and a reference to the fallback store would no longer be the one
// in force.
TPrintSettings& SharedPrintSettings()
{
    // The rich-text module holds them while it exists (it loads them at start).
    if (RichTextActionsDM) return RichTextActionsDM->PrintSettings;
    // The module is null at this point, so the reload fills the fallback store and the dereference
    // below always finds a value.
    if (!sharedSettings()) ReloadSharedPrintSettings();
    return *sharedSettings();
}

// Loads into a fresh local first and then assigns the whole, so no field of the previous settings
// survives. The assignment writes into the existing object, so references to it that callers hold
// see the new values.
void ReloadSharedPrintSettings()
{
    TPrintSettings s;
    LoadPrintSettings(s, TFont::FromQFont(QApplication::font()));
    if (RichTextActionsDM)
        RichTextActionsDM->PrintSettings = s;
    else
        sharedSettings() = s;
}

// Built on the first call and kept until the program ends; callers get a reference and must not
// delete it. Paper starts as A4 portrait and changes when the paper dialog alters this same
// object.
QPrinter& SharedPrinter()
{
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageOrientation(QPageLayout::Portrait);
        return p;
    }();
    return *printer;
}

// Takes only the paper size and orientation from the printer; the printer's own margins are
// dropped in favour of those in the settings.
TNotePageSetup NotePageSetupFrom(const TPrintSettings& s)
{
    TNotePageSetup setup;
    const QPageLayout paper = SharedPrinter().pageLayout();
    // QMarginsF wants left, top, right, bottom, while the dialog's arrays run top, bottom, left,
    // right. Mixing up the two orders compiles without complaint and swaps margins.
    setup.Page = QPageLayout(paper.pageSize(), paper.orientation(),
                             QMarginsF(s.LeftMarginMM, s.TopMarginMM, s.RightMarginMM, s.BottomMarginMM),
                             QPageLayout::Millimeter);
    setup.Header = {s.HeaderText, s.HeaderFont.ToQFont(), s.HeaderAlignment, s.PrintHeader};
    setup.Footer = {s.FooterText, s.FooterFont.ToQFont(), s.FooterAlignment, s.PrintFooter};
    return setup;
}

TPageSetupFrm::TPageSetupFrm(QWidget* parent) : QDialog(parent)
{
    PageSetupFrm = this;
    setObjectName(QStringLiteral("PageSetupFrm"));
    setWindowTitle(QStringLiteral("Page Setup"));

    auto* tabs = new QTabWidget(this);
    auto* general = new QWidget;
    // The page scrolls on a screen lower than the dialog; the tab and the
    // buttons stay on it.
    m_scroll = MakeScrollingContents(this, general);
    tabs->addTab(m_scroll, QStringLiteral("General"));
    auto* page = new QVBoxLayout(general);

    auto* margins = new QGroupBox(QStringLiteral("Margins (millimeters)"));
    margins->setObjectName(QStringLiteral("cxGroupBox1"));
    auto* mg = new QGridLayout(margins);
    // The index order top, bottom, left, right is shared by m_margins, the loading and storing
    // code and the keys in Localize, so all of them must change together.
    const char* labels[4] = {"Top:", "Bottom:", "Left:", "Right:"};
    const char* names[4] = {"topMarginSpin", "bottomMarginSpin", "leftMarginSpin", "rightMarginSpin"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QSpinBox;
        m_margins[i]->setObjectName(QLatin1String(names[i]));
        m_margins[i]->setRange(0, 100);
        auto* label = new QLabel(QLatin1String(labels[i]));
        // Besides giving the label its shortcut, the buddy is how Localize tells which margin a
        // label belongs to, as the labels have no object names.
        label->setBuddy(m_margins[i]);
        // Top and Bottom in the left column, Left and Right in the right one.
        mg->addWidget(label, i % 2, (i / 2) * 2);
        // For Left, i is 2: row 2 % 2 = 0, label in column (2 / 2) * 2 = 2 and box in column 3.
        // Bottom, with i = 1, lands in row 1, columns 0 and 1.
        mg->addWidget(m_margins[i], i % 2, (i / 2) * 2 + 1);
    }
    page->addWidget(margins);
    SetTabChain({m_margins[0], m_margins[2], m_margins[1], m_margins[3]}); // row by row, as the boxes read

    const char* groupTitles[2] = {"Header", "Footer"};
    // The pictures of the editors' paragraph alignments.
    const QIcon alignIcons[3] = {FormattingIcon(QStringLiteral("rvActionAlignLeft1")),
                                 FormattingIcon(QStringLiteral("rvActionAlignCenter1")),
                                 FormattingIcon(QStringLiteral("rvActionAlignRight1"))};
    const char* hints[3] = {"Align Left", "Center", "Align Right"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(QLatin1String(groupTitles[g]));
        box->setObjectName(g == 0 ? QStringLiteral("cxGroupBox2") : QStringLiteral("cxGroupBox3"));
        auto* grid = new QGridLayout(box);
        m_text[g] = new QLineEdit;
        m_text[g]->setObjectName(g == 0 ? QStringLiteral("headerTextEdit") : QStringLiteral("footerTextEdit"));
        auto* textLabel = new QLabel(QStringLiteral("Text:"));
        textLabel->setBuddy(m_text[g]);
        grid->addWidget(textLabel, 0, 0);
        // Spans columns 1 to 5 to reach the end of the row below, where the check box takes
        // columns 0 and 1, the Font button 2 and the three alignment buttons 3 to 5.
        grid->addWidget(m_text[g], 0, 1, 1, 5);
        m_first[g] = new QCheckBox(QStringLiteral("Print on the first page"));
        m_first[g]->setObjectName(g == 0 ? QStringLiteral("headerFirstPageCheck")
                                         : QStringLiteral("footerFirstPageCheck"));
        m_first[g]->setChecked(true);
        grid->addWidget(m_first[g], 1, 0, 1, 2);
        auto* font = new QPushButton(QStringLiteral("Font"));
        font->setObjectName(g == 0 ? QStringLiteral("cxButton1") : QStringLiteral("cxButton2"));
        connect(font, &QPushButton::clicked, this, [this, g] { chooseFont(g); });
        grid->addWidget(font, 1, 2);
        // Each box has its own exclusive group, so pressing a header alignment releases only the
        // other header buttons and leaves the footer's alone.
        auto* group = new QButtonGroup(box);
        group->setExclusive(true);
        for (int a = 0; a < 3; ++a) {
            auto* b = new QToolButton;
            b->setCheckable(true);
            b->setIcon(alignIcons[a]);
            b->setToolTip(QLatin1String(hints[a]));
            b->setObjectName(QStringLiteral("%1Align%2Button")
                                 .arg(g == 0 ? QStringLiteral("header") : QStringLiteral("footer"),
                                      QLatin1String(AlignmentNames[a])));
            group->addButton(b, a);
            m_align[g][a] = b;
            grid->addWidget(b, 1, 3 + a);
        }
        m_align[g][0]->setChecked(true); // the layout's state
        page->addWidget(box);
    }

    auto* hintBox = new QFrame;
    hintBox->setObjectName(QStringLiteral("specialCharactersFrame"));
    hintBox->setFrameShape(QFrame::Box);
    auto* hl = new QVBoxLayout(hintBox);
    auto* hintTitle = new QLabel(QStringLiteral("Special character combinations:"));
    hintTitle->setObjectName(QStringLiteral("Label3"));
    auto* hintText = new QLabel(
        QStringLiteral("&p - page number, &P - count of pages, &d - current date, &t - current time "));
    hintText->setObjectName(QStringLiteral("Label4"));
    // Forced to plain text so that the ampersand codes are shown as typed and are never taken for
    // markup.
    hintText->setTextFormat(Qt::PlainText);
    hintText->setWordWrap(true);
    hl->addWidget(hintTitle);
    hl->addWidget(hintText);
    page->addWidget(hintBox);

    auto* paper = new QPushButton(QStringLiteral("Paper..."));
    paper->setObjectName(QStringLiteral("cxButton5"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cxButton3"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cxButton4"));
    connect(paper, &QPushButton::clicked, this, &TPageSetupFrm::choosePaper);
    connect(ok, &QPushButton::clicked, this, &TPageSetupFrm::acceptPageSetup);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(paper);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* root = new QVBoxLayout(this);
    root->addWidget(tabs, 1);
    root->addLayout(buttons);

    LoadPageSetupValues();
    // Without a language file the English texts set above stay as they are.
    if (LanguageFile()) Localize();
    // A fixed size, taken from the texts of the language shown (or the
    // screen, where it is lower); set now, so that the dialog can be centred
    // before it shows.
    SizeScrollingWindow(this, m_scroll);
    m_margins[0]->setFocus();
}

TPageSetupFrm::~TPageSetupFrm()
{
    // Cleared only if it still points here, so that destroying an older dialog can't wipe the
    // pointer to a newer one.
    if (PageSetupFrm == this) PageSetupFrm = nullptr;
}

void TPageSetupFrm::showWorkFont(int group)
{
    // A big font is shown at 10 points; the working font keeps its size.
    QFont shown = m_workFont[group];
    // A font sized in pixels reports -1 points, so it passes this test and is shown at its own
    // size.
    if (shown.pointSizeF() > 10) shown.setPointSizeF(10);
    m_text[group]->setFont(shown);
}

void TPageSetupFrm::LoadPageSetupValues()
{
    const TPrintSettings& s = SharedPrintSettings();
    const int values[4] = {s.TopMarginMM, s.BottomMarginMM, s.LeftMarginMM, s.RightMarginMM};
    // A stored margin of 150 appears as 100, and OK then writes 100 back to the settings.
    for (int i = 0; i < 4; ++i) m_margins[i]->setValue(values[i]); // held to 0..100 by the box
    m_workFont[0] = s.HeaderFont.ToQFont();
    m_workFont[1] = s.FooterFont.ToQFont();
    m_text[0]->setText(s.HeaderText);
    m_text[1]->setText(s.FooterText);
    m_first[0]->setChecked(s.PrintHeader);
    m_first[1]->setChecked(s.PrintFooter);
    const QString alignments[2] = {s.HeaderAlignment, s.FooterAlignment};
    // The match is exact, including case. A stored alignment that equals none of the three names
    // presses nothing, so the Left button checked by the constructor stays down.
    for (int g = 0; g < 2; ++g) {
        showWorkFont(g);
        for (int a = 0; a < 3; ++a)
            if (alignments[g] == QLatin1String(AlignmentNames[a])) m_align[g][a]->setChecked(true);
    }
}

// Writes straight into the shared settings, so there is no way back once it has run; Cancel works
// because it never gets here. The fonts come from m_workFont and not from the text boxes, whose
// fonts may have been reduced to 10 points for display.
void TPageSetupFrm::StorePageSetupValues()
{
    TPrintSettings& s = SharedPrintSettings();
    s.TopMarginMM = m_margins[0]->value();
    s.BottomMarginMM = m_margins[1]->value();
    s.LeftMarginMM = m_margins[2]->value();
    s.RightMarginMM = m_margins[3]->value();
    // A QFont carries no colour, so the colour already in the settings is handed on; otherwise
    // choosing a font would lose it.
    const TFont headerFont = TFont::FromQFont(m_workFont[0], s.HeaderFont.Color);
    const TFont footerFont = TFont::FromQFont(m_workFont[1], s.FooterFont.Color);
    s.HeaderFont = headerFont;
    s.FooterFont = footerFont;
    s.HeaderText = m_text[0]->text();
    s.FooterText = m_text[1]->text();
    s.PrintHeader = m_first[0]->isChecked();
    s.PrintFooter = m_first[1]->isChecked();
    // Pointers into the settings let one loop write both the header's and the footer's alignment.
    QString* alignments[2] = {&s.HeaderAlignment, &s.FooterAlignment};
    for (int g = 0; g < 2; ++g)
        for (int a = 0; a < 3; ++a)
            if (m_align[g][a]->isChecked()) {
                *alignments[g] = QLatin1String(AlignmentNames[a]);
                break;
            }
    // Runs after all the fields are written, so the new layout can't see a mixture of old and new
    // values. The pointer is null when there is no such window.
    if (PrintPreviewFrm1) PrintPreviewFrm1->Repaginate();
}

// Stores, then saves, then closes: by the time exec() returns to ShowPageSetupDialog, the shared
// settings and the saved ones agree.
void TPageSetupFrm::acceptPageSetup()
{
    StorePageSetupValues();
    SavePrintSettings(SharedPrintSettings());
    accept();
}

// Works on the shared printer itself, not on a copy. A confirmed paper therefore takes effect at
// once and stays even if the page setup is then cancelled.
void TPageSetupFrm::choosePaper()
{
    bool confirmed = false;
    if (PaperDialogHook) {
        confirmed = PaperDialogHook(this, SharedPrinter());
    } else {
        QPageSetupDialog dialog(&SharedPrinter(), this);
        KeepOnScreen(&dialog);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (confirmed && PrintPreviewFrm1) PrintPreviewFrm1->Repaginate();
}

// Changes only the working font of the group; the shared settings keep the old one until OK. An
// empty optional means cancelled, both from the hook and from the real dialog.
void TPageSetupFrm::chooseFont(int group)
{
    std::optional<QFont> chosen;
    if (FontDialogHook) {
        chosen = FontDialogHook(this, m_workFont[group]);
    } else {
        bool ok = false;
        // On Cancel getFont still returns a font, the initial one, so only the flag tells whether
        // the user chose.
        const QFont font = QFontDialog::getFont(&ok, m_workFont[group], this);
        if (ok) chosen = font;
    }
    if (!chosen) return;
    m_workFont[group] = *chosen;
    showWorkFont(group);
}

void TPageSetupFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; refitting then would undo nothing useful and could move the window.
    if (event->spontaneous()) return;
    // The window frame, once the window manager has put it on, must fit on
    // the screen too.
    const auto fit = [this] {
        SizeScrollingWindow(this, m_scroll);
        FitWindowToScreen(this);
    };
    fit();
    RefitWhenFramed(this, fit);
}

void TPageSetupFrm::keyPressEvent(QKeyEvent* event)
{
    // F1 is handled here and goes no further; other keys reach QDialog, which gives Escape and
    // Enter their usual meaning.
    if (event->key() == Qt::Key_F1) {
        OpenHelp(13);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPageSetupFrm::Localize()
{
    auto raw = [](const char* section, const char* key) {
        return TranslateRaw(QLatin1String(section), QLatin1String(key), QLatin1String(key));
    };
    setWindowTitle(raw("Text Editor Toolbars", "Page Setup"));
    if (auto* tabs = findChild<QTabWidget*>()) tabs->setTabText(0, raw("Toolbars", "General"));
    // These lookups use the object names given in the constructor and dereference the result
    // unchecked, so renaming a control there means renaming it here too.
    findChild<QPushButton*>(QStringLiteral("cxButton3"))->setText(raw("Buttons", "OK"));
    findChild<QPushButton*>(QStringLiteral("cxButton4"))->setText(raw("Buttons", "Cancel"));
    findChild<QPushButton*>(QStringLiteral("cxButton5"))->setText(EnsureEllipsis(raw("Buttons", "Paper")));
    findChild<QPushButton*>(QStringLiteral("cxButton1"))->setText(raw("Text Editor Toolbars", "Font"));
    findChild<QPushButton*>(QStringLiteral("cxButton2"))->setText(raw("Text Editor Toolbars", "Font"));
    const char* hintKeys[3] = {"Align Left", "Align Center", "Align Right"};
    for (int g = 0; g < 2; ++g)
        for (int a = 0; a < 3; ++a) m_align[g][a]->setToolTip(raw("Text Editor Toolbars", hintKeys[a]));
    findChild<QGroupBox*>(QStringLiteral("cxGroupBox1"))->setTitle(raw("Page Setup", "Margins (millimeters)"));
    findChild<QGroupBox*>(QStringLiteral("cxGroupBox2"))->setTitle(raw("Page Setup", "Header"));
    findChild<QGroupBox*>(QStringLiteral("cxGroupBox3"))->setTitle(raw("Page Setup", "Footer"));
    const char* marginKeys[4] = {"Top", "Bottom", "Left", "Right"};
    for (int i = 0; i < 4; ++i)
        for (QLabel* l : findChildren<QLabel*>())
            if (l->buddy() == m_margins[i]) l->setText(EnsureColon(raw("Options", marginKeys[i])));
    for (int g = 0; g < 2; ++g) m_first[g]->setText(raw("Page Setup", "Print on the first page"));
    // Finds the header's and the footer's label by the English text the constructor gave them, so
    // this must run while they still carry it.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QLatin1String("Text:")) l->setText(EnsureColon(raw("Page Setup", "Text")));
    findChild<QLabel*>(QStringLiteral("Label3"))
        ->setText(EnsureColon(raw("Page Setup", "Special character combinations")));
    findChild<QLabel*>(QStringLiteral("Label4"))
        ->setText(Translate(QStringLiteral("Page Setup"), QStringLiteral("Character combinations text"),
                            QStringLiteral("&p - page number, &P - count of pages, &d - current date, "
                                           "&t - current time")));
}

bool ShowPageSetupDialog(QWidget* over)
{
    if (RaiseIfShown(PageSetupFrm)) return false; // already open: it comes forward
    // Takes over a dialog that exists but isn't shown. The QPointer turns null if the parent
    // window destroys the dialog while it is open, and deleting null does nothing.
    const QPointer<TPageSetupFrm> dialog = PageSetupFrm ? PageSetupFrm : new TPageSetupFrm(over);
    CentreWindowOver(dialog, over);
    dialog->HeaderOnFirstPage()->setVisible(true);
    dialog->FooterOnFirstPage()->setVisible(true);
    bool ok = false;
    {
        // The braces end the guard as soon as exec() returns, before the dialog is deleted and the
        // preview refreshed.
        GuardedModal modal;
        ok = dialog->exec() == QDialog::Accepted;
    }
    delete dialog; // every opening starts afresh
    if (PrintPreviewFrm2) {
        PrintPreviewFrm2->ApplyZoom();
        PrintPreviewFrm2->UpdatePageInfo();
    }
    return ok;
}
